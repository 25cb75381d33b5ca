// The bundle version manager's list form for `respack list --format bundle`: a folder list turned
// into the manager's VersionBase and written by VersionBase's own writer ("Version.bytes",
// "ResourceList.bytes" and any other name ending ".bytes": envelope > LZMA container > tab-separated
// text; other names: the plain text form), and any such file read back by VersionBase's reader and
// printed as text. The reader and writer report through the log; their lines are caught here, so a
// failure is one line with its reason.
// Thread rule: the program's one thread.
// Does not: walk folders or read recipes (FolderList and the list command do), nor fetch or compare.
#pragma once

#include <string>

#include "patch/PatchVersionInfo.h"

namespace angler::tools {

// Writes `list` (sizes, MD5s, modules, branches, load types, pack-by-app flags) to `path`. Throws
// CommandError: bad input for a type or done flag (the bundle form has neither) or a failed write.
void WriteBundleList(const PatchVersionInfo& list, const std::string& path);

// The file read as a bundle version list, as text: the header numbers, then one line per entry.
// Throws CommandError (bad input) with the reader's reason when it does not read.
std::string DumpBundleList(const std::string& path);

}  // namespace angler::tools
