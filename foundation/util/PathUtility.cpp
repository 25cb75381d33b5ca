// PathUtility: ensure/copy helpers; copy failures are reported by the result.
#include "foundation/util/PathUtility.h"

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"

namespace angler {

namespace fs = std::filesystem;

namespace {
fs::path Path(std::string_view s) { return fs::path(std::string(s)); }
}  // namespace

void PathUtility::EnsureExistDirectory(std::string_view folder) {
    if (!fs::exists(Path(folder))) fs::create_directories(Path(folder));
}

void PathUtility::EnsureExistFileDirectory(std::string_view filePath) {
    try {
        fs::path parent = fs::absolute(Path(filePath)).parent_path();
        if (!fs::exists(parent)) fs::create_directories(parent);
    } catch (const std::exception& e) {
        engine::Debug::LogError("EnsureExistFileDirectory:" + std::string(filePath) + "\n" + e.what());
    }
}

void PathUtility::EnsureNotExistDirectory(std::string_view folder) {
    if (fs::exists(Path(folder))) fs::remove_all(Path(folder));
}

void PathUtility::EnsureNotExistFileDirectory(std::string_view filePath) {
    fs::path parent = fs::absolute(Path(filePath)).parent_path();
    if (fs::exists(parent)) fs::remove_all(parent);
}

void PathUtility::EnsureNotExistFile(std::string_view filePath) {
    fs::path p = fs::absolute(Path(filePath));
    if (fs::exists(p)) fs::remove(p);
}

bool PathUtility::CopyFolder(std::string_view sourceFolder, std::string_view targetFolder) {
    bool ok = true;
    try {
        EnsureExistDirectory(targetFolder);
        fs::path target = fs::absolute(Path(targetFolder));
        std::vector<fs::path> files, folders;
        for (const auto& e : fs::directory_iterator(Path(sourceFolder))) {
            if (e.is_directory()) {
                folders.push_back(e.path());
            } else {
                files.push_back(e.path());
            }
        }
        for (const auto& f : files) {
            fs::copy_file(f, target / f.filename(), fs::copy_options::overwrite_existing);
        }
        for (const auto& d : folders) {
            // A failure below is logged there; it still makes this copy a failure.
            if (!CopyFolder(d.string(), (target / d.filename()).string())) ok = false;
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        return false;
    }
    return ok;
}

bool PathUtility::CopyFlie(std::string_view sourceFile, std::string_view targetFile) {
    try {
        fs::path target = Path(targetFile);
        if (target.has_parent_path() && !fs::exists(target.parent_path())) {
            fs::create_directories(target.parent_path());
        }
        fs::copy_file(Path(sourceFile), target, fs::copy_options::overwrite_existing);
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        return false;
    }
}

bool PathUtility::IsSafeResourceName(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/') return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
    }
    // No ".." segment and not absolute: the lexical path stays under its root. ".." inside a segment
    // ("a..b.bundle") is an ordinary file name. Empty segments ("a//b") and "." segments are harmless
    // for the file system but are not names a producer writes.
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        std::string_view seg =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace angler
