// FileUtility: the asset patch system's small file helpers (cache record, download checks).
// Failures are raised, except a missing file for ReadFile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace angler {

class FileUtility {
public:
    static std::string ReadFile(std::string_view path);  // empty when missing
    // Replaces the file with the text (its folder made when missing).
    static void CreateFile(std::string_view path, std::string_view text);
    static void CreateFileDirectory(std::string_view path);
    static void CreateDirectory(std::string_view folder);
    static int64_t GetFileSize(std::string_view path);  // missing: throws
};

}  // namespace angler
