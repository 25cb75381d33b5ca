// PathUtility: make sure a folder or a file's folder exists or is gone, copy folders and files, and
// the safety rule for resource names that come from outside (lists, packages, servers).
// CopyFolder and CopyFlie report failures by their result (and the engine log); the Ensure*
// operations raise theirs, except EnsureExistFileDirectory, which logs.
// Any thread (no state). Does not: resolve links or look at the disk for the name check.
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

    // A relative name that stays under whatever root it is joined to: not empty, not absolute, no
    // '\', ':' or control character, no empty, "." or ".." segment (".." inside a segment, as in
    // "a..b.bundle", is allowed).
    static bool IsSafeResourceName(std::string_view name);
};

}  // namespace angler
