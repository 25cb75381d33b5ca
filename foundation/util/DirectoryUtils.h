// Vmx::DirectoryUtils: path texts (uniform form: every back slash a slash), file and folder
// listings with "*"/"?" patterns, copies and deletions, platform folder names. Listings return
// uniform paths (folders as the file system gives them). The recycle-bin deletion goes through the
// Windows shell seam in engine/win32 and does nothing on other platforms.
// File-system failures are raised as std::filesystem::filesystem_error unless an operation says
// otherwise. Main thread (CopyFileToFolderAsync copies on a background thread).
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"

namespace angler::Vmx {

class DirectoryUtils {
public:
    static constexpr uint32_t FO_DELETE = 3;
    static constexpr uint16_t FOF_ALLOWUNDO = 0x40;
    static constexpr uint16_t FOF_NOCONFIRMATION = 0x10;

    // Listing option: 0 = the folder itself only, 1 = with every folder below it.
    static constexpr int kTopOnly = 0;
    static constexpr int kAllDirectories = 1;

    static std::string UniformPath(std::string_view path, bool ensureEnd = false);
    static std::string UniformPathR(std::string_view path, bool ensureEnd = false);
    static std::string GetFolderPath(std::string_view path);
    static std::string GetFolderName(std::string_view path);
    static std::string GetFilePathWithOutExt(std::string_view path);
    static std::string GetExePath();
    static std::string GetCurProjectPath();  // working folder + "/", uniform
    static std::string GetEditorAssetsPath() { return {}; }
    static std::string GetFilePathFromFileName(std::string_view, std::string_view) { return {}; }
    static std::string GetPathFromFileName(std::string_view, std::string_view) { return {}; }
    // The path relative to GetCurProjectPath() (the prefix stripped once, leading slashes trimmed);
    // unchanged when it does not begin with the prefix. An existing folder gets a trailing "/".
    static std::string GetRelPathToAssets(std::string_view absolutePath);
    // Always std::invalid_argument: this system has no assets folder.
    static std::vector<std::string> GetAllFilesInAssets(std::string_view pattern);
    // Missing folder: Log::Error and an empty list.
    static std::vector<std::string> GetFileListInPath(std::string_view folder, std::string_view pattern,
                                                      int option);
    static std::vector<std::string> GetFolderListInPath(std::string_view folder, std::string_view pattern,
                                                        int option, bool containSelf);
    static std::vector<std::string> GetFolderAndFile(std::string_view folder, std::string_view pattern, int option,
                                                     bool containSelf);
    // The most recently created folder directly inside (first listed wins a tie); empty when none or
    // when the folder is missing (Log::Warn).
    static std::string GetNewFolderInPath(std::string_view folder);
    // Its last path component (split at either separator).
    static std::string GetNewFolderNameInPath(std::string_view folder);
    // "osx", "windows", "ios", "android"; none for other platforms.
    static std::optional<std::string> GetPlatformName();
    static std::optional<std::string> GetPlatformName(engine::RuntimePlatform platform);
    static std::string GetFileProtocol();
    static bool FileExistsWithDifferentCase(std::string_view filePath);
    static int64_t GetFileSize(std::string_view filePath);  // 0 when missing
    static std::vector<uint8_t> ReadAllBytes(std::string_view filePath);
    static void EnsurePath(std::string_view path);
    static void CopyFileTo(std::string_view sourceFile, std::string_view targetFile, bool overwrite);
    // Creates the target folder itself (with parents); an existing target file fails the copy.
    static void CopyFileToFolder(std::string_view sourceFile, std::string_view targetFolder);
    // Background copy; failures are logged ("拷贝文件失败: ...") and the future ends normally.
    static std::shared_future<void> CopyFileToFolderAsync(std::string_view sourceFile, std::string_view targetFolder);
    static void CopyFolderTo(std::string_view sourceFolder, std::string_view targetFolder, bool onlyChildren);
    static void DeleteFolder(std::string_view folder);
    static bool IsOccupied(std::string_view filePath);
    static void DeleteFilesInFolder(std::string_view folder, std::string_view pattern, int option);
    static void EngineDeleteFilesInFolder(std::string_view, std::string_view, int) {}
    static void DeleteFilesInFolder_Trash(std::string_view folder);

    // "*" and "?" match against a file name ("*" or "*.*" match everything).
    static bool MatchPattern(std::string_view name, std::string_view pattern);
};

}  // namespace angler::Vmx
