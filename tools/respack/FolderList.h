// Builds a resource list of every file under a folder (names relative to it with '/', sizes, MD5s),
// shared by `respack list` and `respack package` so both write the same entries.
// Does not write the list: the caller picks the form (V0, V1, V2) and the file.
#pragma once

#include <functional>
#include <string>

#include "patch/PatchVersionInfo.h"

namespace angler::tools {

struct FolderListOptions {
    int32_t version = 0;
    int32_t branch = 0;
    int32_t so = 0;
    int form = 0;             // 0, 1 or 2
    std::string skipFile;     // a file under the folder to leave out (the list's own output)
    // Called for each entry after its size and MD5 are set (module, load type and the like).
    std::function<void(BundleInfo&)> adjust;
};

// Throws CommandError (bad input) for an unusable name or an unreadable file.
PatchVersionInfo BuildFolderList(const std::string& root, const FolderListOptions& options, size_t* entries = nullptr);

// The list's bytes in the chosen form; throws CommandError on a writer failure.
std::vector<uint8_t> ListBytes(PatchVersionInfo& list, int form);

}  // namespace angler::tools
