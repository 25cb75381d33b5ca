// Shared pieces of the fuzz targets that read files: a temporary folder the target owns (made once,
// removed at normal exit), whole-file writes into it, and quiet logs (a log line per input would
// cost more than the reader under test).
// One thread: libFuzzer calls a target from one thread. Does not: clean up after a crash (the
// folder then stays in $TMPDIR), nor write anywhere but inside that folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"

namespace fuzz {

class OwnedFolder {
public:
    OwnedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "angler_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~OwnedFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The target's folder, made on first use.
inline const std::filesystem::path& Folder() {
    static OwnedFolder folder;
    return folder.path();
}

// Writes bytes to a path below Folder() (the caller builds it from Folder()); aborts when it cannot,
// since a target that cannot write its input tests nothing.
inline void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}
inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    WriteFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

inline void QuietLogs() {
    static const bool once = (engine::Debug::SetConsoleEnabled(false), true);
    (void)once;
}

}  // namespace fuzz
