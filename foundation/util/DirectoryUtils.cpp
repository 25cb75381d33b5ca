// Vmx::DirectoryUtils: implementations over std::filesystem.
#include "foundation/util/DirectoryUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/AsciiText.h"
#include "engine/win32/Shell.h"
#include "foundation/log/Log.h"

namespace angler::Vmx {

namespace fs = std::filesystem;

namespace {
std::string Replace(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// Every `other` separator becomes `sep`; with ensureEnd the text ends in exactly one `sep`.
std::string UniformWith(std::string_view path, char other, char sep, bool ensureEnd) {
    std::string s = Replace(std::string(path), other, sep);
    if (ensureEnd) {
        while (!s.empty() && s.back() == sep) s.pop_back();
        s.push_back(sep);
    }
    return s;
}

// Creation time where the file system records one (statx birth time), else the change time.
bool CreationTime(const std::string& path, int64_t& sec, int64_t& nsec) {
#ifdef STATX_BTIME
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0) {
        if (sx.stx_mask & STATX_BTIME) {
            sec = sx.stx_btime.tv_sec;
            nsec = sx.stx_btime.tv_nsec;
        } else {
            sec = sx.stx_ctime.tv_sec;
            nsec = sx.stx_ctime.tv_nsec;
        }
        return true;
    }
#endif
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    sec = st.st_ctim.tv_sec;
    nsec = st.st_ctim.tv_nsec;
    return true;
}

bool IsWindows() {
    auto p = engine::Application::platform();
    return p == engine::RuntimePlatform::WindowsPlayer || p == engine::RuntimePlatform::WindowsEditor;
}

template <class Visit>
void Walk(const fs::path& folder, int option, Visit visit) {
    if (option == DirectoryUtils::kAllDirectories) {
        for (const auto& e : fs::recursive_directory_iterator(folder)) visit(e);
    } else {
        for (const auto& e : fs::directory_iterator(folder)) visit(e);
    }
}

void CheckFolderArgument(std::string_view folder) {
    if (folder.empty()) throw std::invalid_argument("The path is empty.");
}
}  // namespace

bool DirectoryUtils::MatchPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    // Iterative glob with back-tracking on the last '*'.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string DirectoryUtils::UniformPath(std::string_view path, bool ensureEnd) {
    return UniformWith(path, '\\', '/', ensureEnd);
}

std::string DirectoryUtils::UniformPathR(std::string_view path, bool ensureEnd) {
    return UniformWith(path, '/', '\\', ensureEnd);
}

std::string DirectoryUtils::GetFolderPath(std::string_view path) {
    std::string s = UniformPath(path);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(0, slash);
}

std::string DirectoryUtils::GetFolderName(std::string_view path) {
    std::string s = UniformPath(path);
    while (!s.empty() && s.back() == '/') s.pop_back();
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string DirectoryUtils::GetFilePathWithOutExt(std::string_view path) {
    std::string s = UniformPath(path);
    size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

std::string DirectoryUtils::GetExePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return GetFolderPath(exe.string());
}

std::string DirectoryUtils::GetCurProjectPath() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return "/";
    return UniformPath(cwd.string() + "/");
}

std::string DirectoryUtils::GetRelPathToAssets(std::string_view absolutePath) {
    std::string prefix = GetCurProjectPath();
    std::string path(absolutePath);
    std::error_code ec;
    if (fs::is_directory(path, ec)) path += "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return path;
    // Only the leading prefix goes: the same text deeper in the path is part of the name.
    path.erase(0, prefix.size());
    size_t lead = path.find_first_not_of('/');
    return lead == std::string::npos ? std::string() : path.substr(lead);
}

std::vector<std::string> DirectoryUtils::GetAllFilesInAssets(std::string_view pattern) {
    return GetFileListInPath(GetEditorAssetsPath(), pattern, kAllDirectories);
}

std::vector<std::string> DirectoryUtils::GetFileListInPath(std::string_view folder, std::string_view pattern,
                                                           int option) {
    CheckFolderArgument(folder);
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec)) {
        Log::Error("Could not find a part of the path '" + std::string(folder) + "'.");
        return out;
    }
    Walk(fs::path(folder), option, [&](const fs::directory_entry& e) {
        std::error_code ec2;
        if (e.is_regular_file(ec2) && MatchPattern(e.path().filename().string(), pattern)) {
            out.push_back(UniformPath(e.path().string()));
        }
    });
    return out;
}

std::vector<std::string> DirectoryUtils::GetFolderListInPath(std::string_view folder, std::string_view pattern,
                                                             int option, bool containSelf) {
    CheckFolderArgument(folder);
    std::vector<std::string> out;
    Walk(fs::path(folder), option, [&](const fs::directory_entry& e) {
        std::error_code ec;
        if (e.is_directory(ec) && MatchPattern(e.path().filename().string(), pattern)) {
            out.push_back(e.path().string());
        }
    });
    if (containSelf) out.emplace_back(folder);
    return out;
}

std::vector<std::string> DirectoryUtils::GetFolderAndFile(std::string_view folder, std::string_view pattern,
                                                          int option, bool containSelf) {
    auto out = GetFolderListInPath(folder, pattern, option, containSelf);
    auto files = GetFileListInPath(folder, pattern, option);
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::string DirectoryUtils::GetNewFolderInPath(std::string_view folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::path(folder), ec)) {
        Log::Warn("读取的目录不存在,请检查目录: " + std::string(folder));
        return {};
    }
    auto folders = GetFolderListInPath(folder, "*", kTopOnly, false);
    if (folders.empty()) return {};
    std::string best = folders[0];
    int64_t bs = 0, bn = 0;
    CreationTime(best, bs, bn);
    for (size_t i = 1; i < folders.size(); ++i) {
        int64_t s = 0, n = 0;
        if (!CreationTime(folders[i], s, n)) continue;
        if (s > bs || (s == bs && n > bn)) {
            best = folders[i];
            bs = s;
            bn = n;
        }
    }
    return fs::absolute(fs::path(best), ec).string();
}

std::string DirectoryUtils::GetNewFolderNameInPath(std::string_view folder) {
    std::string full = GetNewFolderInPath(folder);
    if (full.empty()) return {};
    size_t sep = full.find_last_of("/\\");
    return sep == std::string::npos ? full : full.substr(sep + 1);
}

std::optional<std::string> DirectoryUtils::GetPlatformName() {
    return GetPlatformName(engine::Application::platform());
}

std::optional<std::string> DirectoryUtils::GetPlatformName(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::WindowsEditor: return "windows";
        case engine::RuntimePlatform::IPhonePlayer: return "ios";
        case engine::RuntimePlatform::Android: return "android";
        default: return std::nullopt;
    }
}

std::string DirectoryUtils::GetFileProtocol() { return IsWindows() ? "file:///" : "file://"; }

bool DirectoryUtils::FileExistsWithDifferentCase(std::string_view filePath) {
    std::error_code ec;
    fs::path p{std::string(filePath)};
    if (!fs::is_regular_file(p, ec)) return false;
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::string name = p.filename().string();
    auto reduce = [](std::string s) {
        size_t at;
        while ((at = s.find("//")) != std::string::npos) s.erase(at, 1);
        return s;
    };
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!engine::EqualsIgnoreCaseAscii(e.path().filename().string(), name)) continue;
        fs::path listed = p.parent_path().empty() ? e.path().filename() : p.parent_path() / e.path().filename();
        // The listing writes no doubled separators; the given path is compared the same way.
        return reduce(UniformPath(listed.string())) == reduce(UniformPath(filePath));
    }
    return false;
}

int64_t DirectoryUtils::GetFileSize(std::string_view filePath) {
    std::error_code ec;
    fs::path p{std::string(filePath)};
    if (!fs::is_regular_file(p, ec)) return 0;
    auto size = fs::file_size(p, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

std::vector<uint8_t> DirectoryUtils::ReadAllBytes(std::string_view filePath) {
    fs::path p{std::string(filePath)};
    std::ifstream in(p, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot open file", p, std::make_error_code(std::errc::no_such_file_or_directory));
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void DirectoryUtils::EnsurePath(std::string_view path) {
    std::string folder = GetFolderPath(path);
    if (folder.empty()) return;
    if (!fs::exists(folder)) fs::create_directories(folder);
}

void DirectoryUtils::CopyFileTo(std::string_view sourceFile, std::string_view targetFile, bool overwrite) {
    EnsurePath(targetFile);
    fs::copy_file(fs::path(sourceFile), fs::path(targetFile),
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
}

void DirectoryUtils::CopyFileToFolder(std::string_view sourceFile, std::string_view targetFolder) {
    // The folder itself is made (not only its parent), with or without a trailing slash.
    std::string folder = UniformPath(targetFolder, true);
    fs::create_directories(folder);
    fs::path target = folder + fs::path(sourceFile).filename().string();
    fs::copy_file(fs::path(sourceFile), target, fs::copy_options::none);
}

std::shared_future<void> DirectoryUtils::CopyFileToFolderAsync(std::string_view sourceFile,
                                                               std::string_view targetFolder) {
    std::string src(sourceFile);
    std::string dst(targetFolder);
    return std::async(std::launch::async,
                      [src, dst] {
                          try {
                              std::string folder = UniformPath(dst, true);
                              fs::create_directories(folder);
                              fs::path target = folder + fs::path(src).filename().string();
                              std::ifstream in(src, std::ios::binary);
                              if (!in) {
                                  throw fs::filesystem_error("cannot open source", fs::path(src),
                                                             std::make_error_code(std::errc::no_such_file_or_directory));
                              }
                              std::ofstream out(target, std::ios::binary | std::ios::trunc);
                              if (!out) {
                                  throw fs::filesystem_error("cannot create target", target,
                                                             std::make_error_code(std::errc::io_error));
                              }
                              out << in.rdbuf();
                              out.close();
                              if (!out) {
                                  throw fs::filesystem_error("write failed", target, std::make_error_code(std::errc::io_error));
                              }
                          } catch (const std::exception& e) {
                              Log::Error("拷贝文件失败: " + std::string(e.what()));
                          }
                      })
        .share();
}

void DirectoryUtils::CopyFolderTo(std::string_view sourceFolder, std::string_view targetFolder, bool onlyChildren) {
    auto files = GetFileListInPath(sourceFolder, "*", kAllDirectories);
    std::string source = UniformPath(sourceFolder, true);
    std::string base = UniformPath(targetFolder, true);
    if (!onlyChildren) base = UniformPath(base + GetFolderName(sourceFolder), true);
    for (const auto& file : files) {
        // Strip the source once, as a prefix: a folder deeper down may bear the same name.
        std::string rel = file.compare(0, source.size(), source) == 0 ? file.substr(source.size()) : file;
        std::string target = base + rel;
        EnsurePath(target);
        fs::copy_file(fs::path(file), fs::path(target), fs::copy_options::overwrite_existing);
    }
}

void DirectoryUtils::DeleteFolder(std::string_view folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(folder), ec)) {
        std::error_code ec2;
        if (e.is_regular_file(ec2)) files.push_back(e.path());
    }
    for (const auto& f : files) {
        if (!IsOccupied(f.string())) {
            std::error_code ec2;
            fs::remove(f, ec2);
        }
    }
}

bool DirectoryUtils::IsOccupied(std::string_view filePath) {
    std::string path(filePath);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // "No sharing": another holder of an exclusive lock makes the file busy.
    bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!busy) ::flock(fd, LOCK_UN);
    ::close(fd);
    return busy;
}

void DirectoryUtils::DeleteFilesInFolder(std::string_view folder, std::string_view pattern, int option) {
    for (const auto& file : GetFileListInPath(folder, pattern, option)) {
        fs::remove(fs::path(file));
    }
}

void DirectoryUtils::DeleteFilesInFolder_Trash(std::string_view folder) {
    // Only the Windows shell has a recycle bin; elsewhere nothing is deleted.
    if (!IsWindows()) return;
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec)) return;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(fs::path(folder), ec)) {
        std::error_code ec2;
        if (e.is_regular_file(ec2)) files.push_back(e.path().string());
    }
    for (const auto& file : files) {
        engine::win32::SHFILEOPSTRUCT op;
        op.wFunc = FO_DELETE;
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
        op.pFrom = file;
        op.pFrom.push_back('\0');
        engine::win32::SHFileOperation(op);  // the shell's answer is not used
    }
}

}  // namespace angler::Vmx
