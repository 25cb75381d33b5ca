// Files: the whole-file reads and writes tests do around the code they check (fixtures in, results
// out), in one place. Reads answer empty for a missing file so a test's expectation states what it
// wanted; writes replace the file, make its parent folders and throw, naming the path, when they
// cannot, so a fixture never fails silently.
// Thread rule: any thread; nothing is shared.
// Does not write atomically or flush to the device (the system's own writers do; tests check them),
// and does not list folders. Header-only (see TempDir.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace angler::test {

// The bytes of a file as a string; empty when it is missing or cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a file; empty when it is missing or cannot be read.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Writes the bytes as the whole file (parent folders made); throws std::runtime_error when it cannot.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace angler::test
