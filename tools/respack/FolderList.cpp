#include "tools/respack/FolderList.h"

#include <algorithm>
#include <filesystem>

#include "foundation/util/MD5Helper.h"
#include "foundation/util/PathUtility.h"
#include "tools/respack/Command.h"

namespace angler::tools {

PatchVersionInfo BuildFolderList(const std::string& root, const FolderListOptions& options, size_t* entries) {
    namespace fs = std::filesystem;
    PatchVersionInfo list;
    list.Version = options.version;
    list.BranchVersion = options.branch;
    list.SoVersion = options.so;
    list.VersionFileFormat = options.form == 2 ? 2 : 0;

    std::vector<std::string> names;
    const auto skip = options.skipFile.empty() ? fs::path() : fs::weakly_canonical(options.skipFile);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        if (!skip.empty() && fs::weakly_canonical(e.path()) == skip) continue;
        names.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(names.begin(), names.end());
    int64_t total = 0;
    for (const auto& name : names) {
        if (!PathUtility::IsSafeResourceName(name)) InputError("unusable resource name: " + name);
        const std::string full = (fs::path(root) / name).string();
        auto b = std::make_shared<BundleInfo>();
        b->ResourceName = name;
        b->SizeBytes = static_cast<int64_t>(fs::file_size(full));
        b->Md5 = MD5Helper::ComputeFileMD5(full, true);
        if (b->Md5.empty()) InputError("cannot read " + full);
        b->Hash = b->Md5;
        b->IntMd5 = StringHash(b->Md5);
        b->IntHash = StringHash(b->Hash);
        b->BranchVersion = list.BranchVersion;
        if (options.adjust) options.adjust(*b);
        total += b->SizeBytes;
        list.BundleInfoDict.TryAdd(name, b);
    }
    list.TotalSize = total;
    if (entries) *entries = names.size();
    return list;
}

std::vector<uint8_t> ListBytes(PatchVersionInfo& list, int form) {
    try {
        return form == 2 ? list.ToBytes_V2() : form == 1 ? list.ToBytes_V1() : list.ToBytes_V0();
    } catch (const std::exception& e) {
        InputError(e.what());
    }
}

}  // namespace angler::tools
