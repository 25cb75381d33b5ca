// PathUtility: make sure a folder or a file's folder exists or is gone, copy folders and files.
// CopyFolder and CopyFlie report failures by their result (and the engine log); the Ensure*
// operations raise theirs, except EnsureExistFileDirectory, which logs.
#pragma once

#include <string_view>

namespace angler {

class PathUtility {
public:
    static void EnsureExistDirectory(std::string_view folder);
    static void EnsureExistFileDirectory(std::string_view filePath);
    static void EnsureNotExistDirectory(std::string_view folder);
    static void EnsureNotExistFileDirectory(std::string_view filePath);
    static void EnsureNotExistFile(std::string_view filePath);
    // Copies every file and folder below source into target, overwriting. False when any copy at
    // any depth failed (the copies made stay).
    static bool CopyFolder(std::string_view sourceFolder, std::string_view targetFolder);
    static bool CopyFlie(std::string_view sourceFile, std::string_view targetFile);
};

}  // namespace angler
