// FileUtility: the patch system's file helpers.
#include "foundation/util/FileUtility.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace angler {

namespace fs = std::filesystem;

std::string FileUtility::ReadFile(std::string_view path) {
    std::error_code ec;
    fs::path p{std::string(path)};
    if (!fs::is_regular_file(p, ec)) return {};
    std::ifstream in(p, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot open file", p, std::make_error_code(std::errc::io_error));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void FileUtility::CreateFile(std::string_view path, std::string_view text) {
    fs::path p{std::string(path)};
    std::error_code ec;
    if (fs::exists(p, ec)) fs::remove(p);
    CreateFileDirectory(path);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw fs::filesystem_error("cannot create file", p, std::make_error_code(std::errc::io_error));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    out.close();
    if (!out) throw fs::filesystem_error("cannot write file", p, std::make_error_code(std::errc::io_error));
}

void FileUtility::CreateFileDirectory(std::string_view path) {
    fs::path parent = fs::path(std::string(path)).parent_path();
    if (!parent.empty() && !fs::exists(parent)) fs::create_directories(parent);
}

void FileUtility::CreateDirectory(std::string_view folder) {
    fs::path p{std::string(folder)};
    if (!fs::exists(p)) fs::create_directories(p);
}

int64_t FileUtility::GetFileSize(std::string_view path) {
    return static_cast<int64_t>(fs::file_size(fs::path(std::string(path))));
}

}  // namespace angler
