// ConfigPaths: the small path rules the configuration classes share (full paths, uniform separators,
// platform folder names, which platforms keep their resource tree beside the data folder).
// Internal to the configuration; the general path helpers of the foundation are for everyone else.
//
// Full paths are computed by text, not by the file system: a drive-letter path ("D:/x") and a path
// starting with '/' are rooted, anything else is taken relative to the working folder; "." and ".."
// segments are resolved and a trailing '/' is kept. This keeps Windows-style folders given by the
// host (the Windows player's data folder) meaningful on every build machine.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Application.h"

namespace angler::configpaths {

// Every '\' turned into '/'.
std::string Uniform(std::string_view path);
// The full, uniform, normalised form of a path; the empty text gives the working folder.
std::string FullPath(std::string_view path);
// Removes every trailing '/'.
std::string TrimTrailingSlashes(std::string path);
// Removes one trailing '/' when there is one.
std::string RemoveOneTrailingSlash(std::string path);
// The working folder followed by "/", uniform (DirectoryUtils::GetCurProjectPath).
std::string WorkingFolder();

// DirectoryUtils::GetPlatformName: "osx", "windows" (player and editor), "ios", "android"; the empty
// text for every other platform.
std::string PlatformName(engine::RuntimePlatform platform);
// The editor and the Windows player keep their resource tree beside the data folder.
bool KeepsTreeBesideData();

}  // namespace angler::configpaths
