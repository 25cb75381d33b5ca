// Vmx::FileUtils: whole-file text and byte reads, writes and appends (UTF-8, no byte-order mark
// written; one honoured on read), and the bare file name of a path. Failures other than a missing
// file on read are raised (std::filesystem::filesystem_error / std::runtime_error).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace angler::Vmx {

class FileUtils {
public:
    static bool IsFileExists(std::string_view path);
    static std::string ReadFromFile(std::string_view path);  // empty when missing
    static void WriteToFile(std::string_view path, std::string_view text);
    static void WriteToFile(std::string_view path, std::span<const uint8_t> bytes);
    static void AddToFile(std::string_view path, std::span<const uint8_t> bytes);
    // "a/b.c.txt" -> "b.c"; empty without a slash or without an extension.
    static std::string GetFileNameByPath(std::string_view path);
};

}  // namespace angler::Vmx
