// Script bindings of the bundle version manager's lists: VersionUpdateInfo (one entry) and
// VersionBase (one list), every field readable and writable, and the rest of the journal's face
// (VersionMd5Base's TEMP and its name -> entry map). Registered with the manager's bindings.
#include "engine/lua/Lua.h"
#include "version/BundleResourceDownloadManLua.h"
#include "version/VersionBase.h"
#include "version/VersionMd5Base.h"

namespace angler {

// Exposes the list entry, the list and the journal to scripts. Each New returns a shared pointer,
// and the entry maps cross as tables of shared entries, so a script that changes a field of an
// entry taken from a list changes the list's own entry. The lambdas forward to the C++ methods and
// pick overloads, while plain data goes through member pointers.
void RegisterVersionListsLua(engine::lua::Registry& r) {
    using Info = VersionUpdateInfo;
    // The names in quotes are what scripts see, so a renamed C++ member can keep its old script
    // name. Copy is the way to get an entry whose changes do not reach the list that holds the
    // original.
    r.Class<Info>("VersionUpdateInfo")
        .Function("New", [] { return std::make_shared<Info>(); })
        .Field("m_Length", &Info::m_Length)
        .Field("m_hashCode", &Info::m_hashCode)
        .Field("m_md5", &Info::m_md5)
        .Field("m_ResourceName", &Info::m_ResourceName)
        .Field("m_ResourceDownloadUrl", &Info::m_ResourceDownloadUrl)
        .Field("m_ResourcePath", &Info::m_ResourcePath)
        .Field("m_BranchVersion", &Info::m_BranchVersion)
        .Field("m_BranchPackage", &Info::m_BranchPackage)
        .Field("m_MaxDownloadCount", &Info::m_MaxDownloadCount)
        .Field("m_loadType", &Info::m_loadType)
        .Field("m_packByApp", &Info::m_packByApp)
        .Field("m_offset", &Info::m_offset)
        .Method("Copy", [](const Info& e) { return e.Copy(); });

    // Load is overloaded in C++; the lambda with a path and a bool selects the form that returns
    // its result directly, not the one that takes a callback.
    r.Class<VersionBase>("VersionBase")
        .Function("New", [] { return std::make_shared<VersionBase>(); })
        .Property("VERSION_PASS", [] { return std::string(VersionBase::VERSION_PASS); })
        .Property("DEFAULT_SUFFIX", [] { return std::string(VersionBase::DEFAULT_SUFFIX); })
        .Property("FILE_VERSION", [] { return VersionBase::FILE_VERSION; })
        .Field("Version", &VersionBase::Version)
        .Field("BranchVersion", &VersionBase::BranchVersion)
        .Field("SoVersion", &VersionBase::SoVersion)
        .Field("TotalSize", &VersionBase::TotalSize)
        .Field("UrlRootPath", &VersionBase::UrlRootPath)
        .Field("ResourceRootPath", &VersionBase::ResourceRootPath)
        .Field("MaxDownLoadCount", &VersionBase::MaxDownLoadCount)
        .Field("FileName", &VersionBase::FileName)
        .Field("FullName", &VersionBase::FullName)
        .Field("Suffix", &VersionBase::Suffix)
        .Field("FilePath", &VersionBase::FilePath)
        // A table of the entries (the entries themselves, not copies); assigning a table replaces them.
        .InstanceProperty(
            "LocalResourceInfoDic", [](const VersionBase& v) { return v.m_LocalResourceInfos; },
            [](VersionBase& v, std::map<std::string, VersionUpdateInfoPtr> entries) {
                // The whole map is replaced, not merged. TotalSize is a separate field and keeps
                // its old value until the script sets it.
                v.m_LocalResourceInfos = std::move(entries);
            })
        .Method("ToString", [](const VersionBase& v) { return v.ToString(); })
        .Method("Clear", [](VersionBase& v) { v.Clear(); })
        .Method("Load", [](VersionBase& v, std::string path, bool inner) { return v.Load(path, inner); })
        .Method("GetUpdateInfoDicToWriteString",
                [](const VersionBase& v) { return v.GetUpdateInfoDicToWriteString(); })
        .Method("GetResCount", [](const VersionBase& v) { return v.GetResCount(); });

    // The journal needs its folder at construction, so New takes one argument here, unlike the two
    // classes above.
    r.Class<VersionMd5Base>("VersionMd5Base")
        .Function("New", [](std::string folder) { return std::make_shared<VersionMd5Base>(folder); })
        .Property("TEMP", [] { return std::string(VersionMd5Base::TEMP); })
        .InstanceProperty(
            "m_ResCacheFileVersion", [](VersionMd5Base& j) { return j.GetResFileVersionMd5Infos(); },
            [](VersionMd5Base& j, std::map<std::string, VersionUpdateInfoPtr> entries) {
                // The getter returns a reference to the journal's own map, so assigning through it
                // replaces the records held in memory.
                j.GetResFileVersionMd5Infos() = std::move(entries);
            })
        .Method("AddVersionMd5Infos",
                [](VersionMd5Base& j, std::string line) { j.AddVersionMd5Infos(line); });
}

}  // namespace angler
