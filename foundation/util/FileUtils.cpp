// Vmx::FileUtils: whole-file reads and writes.
#include "foundation/util/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace angler::Vmx {

namespace fs = std::filesystem;

namespace {
[[noreturn]] void Fail(const char* what, std::string_view path) {
    throw fs::filesystem_error(what, fs::path(std::string(path)), std::make_error_code(std::errc::io_error));
}

void WriteAll(std::string_view path, const char* data, size_t size, std::ios::openmode mode) {
    std::ofstream out(std::string(path), std::ios::binary | mode);
    if (!out) Fail("cannot open file for writing", path);
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    if (!out) Fail("cannot write file", path);
}
}  // namespace

bool FileUtils::IsFileExists(std::string_view path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(std::string(path)), ec);
}

std::string FileUtils::ReadFromFile(std::string_view path) {
    if (!IsFileExists(path)) return {};
    std::ifstream in(std::string(path), std::ios::binary);
    if (!in) Fail("cannot open file", path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void FileUtils::WriteToFile(std::string_view path, std::string_view text) {
    WriteAll(path, text.data(), text.size(), std::ios::trunc);
}

void FileUtils::WriteToFile(std::string_view path, std::span<const uint8_t> bytes) {
    WriteAll(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), std::ios::trunc);
}

void FileUtils::AddToFile(std::string_view path, std::span<const uint8_t> bytes) {
    WriteAll(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), std::ios::app);
}

std::string FileUtils::GetFileNameByPath(std::string_view path) {
    if (path.empty()) return {};
    std::string s(path);
    for (auto& c : s) {
        if (c == '\\') c = '/';
    }
    size_t slash = s.rfind('/');
    if (slash == std::string::npos) return {};
    std::string name = s.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return name.substr(0, dot);
}

}  // namespace angler::Vmx
