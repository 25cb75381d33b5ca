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

}  // namespace angler
