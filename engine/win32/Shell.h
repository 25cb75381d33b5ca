// Windows shell seam: the shell's file operation (SHFileOperation with SHFILEOPSTRUCT), as far as
// the system uses it: deletions to the recycle bin. On this headless engine the "shell" is a
// recording fake: every call is kept for inspection, and a deletion with FOF_ALLOWUNDO moves the
// named files into a recycle-bin folder (settable; by default the system temporary folder's
// "angler_recycle_bin"), without one it deletes them. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::win32 {

inline constexpr uint32_t FO_MOVE = 1;
inline constexpr uint32_t FO_COPY = 2;
inline constexpr uint32_t FO_DELETE = 3;
inline constexpr uint32_t FO_RENAME = 4;
inline constexpr uint16_t FOF_NOCONFIRMATION = 0x10;
inline constexpr uint16_t FOF_ALLOWUNDO = 0x40;

struct SHFILEOPSTRUCT {
    void* hwnd = nullptr;
    uint32_t wFunc = 0;
    // Zero-separated list of paths ended by an extra zero, as the shell reads it.
    std::string pFrom;
    std::string pTo;
    uint16_t fFlags = 0;
    bool fAnyOperationsAborted = false;
    void* hNameMappings = nullptr;
    std::string lpszProgressTitle;
};

// 0 on success, a non-zero shell error code otherwise (2: a file was not found; 0x78: the
// operation is not supported by the fake).
int SHFileOperation(SHFILEOPSTRUCT& op);

class ShellFake {
public:
    struct Call {
        uint32_t wFunc;
        uint16_t fFlags;
        std::vector<std::string> from;  // pFrom split at its zeros
        int result;
    };
    static std::vector<Call> Calls();
    // Paths that went to the recycle bin, in order.
    static std::vector<std::string> Recycled();
    static std::string RecycleBinFolder();
    static void SetRecycleBinFolder(std::string folder);
    static void Reset();
};

}  // namespace engine::win32
