// ResourceLoaderConfig: where the resource tree lies and how it is read: the root of the package copy
// (StreamingSrcPath), the root of the persistent copy (LocalSrcPath), the staging folder of downloads
// (LocalResCachePath, "ResCache"), a cache folder, the bundle-mode and development flags, the packed-Lua
// switch, and the names of the catalogue, version and resource-list files.
//
// It lives in shell/config although it belongs to the resource loading: the launcher (shell/) hands
// it the bundle-mode and development flags and reads the source roots, and the packed Lua cache
// (shell/) reads the roots and UseLuaCache, so it must sit below both shell/ and resources/.
// resources/ResourceLoaderConfig.h includes this header for the resource loaders.
//
// Roots by platform kind (bundle mode, always on outside the editor):
//   Android, iOS, other players: RootPath = persistent folder, LocalSrcPath = RootPath + "/src",
//     LocalResCachePath = RootPath + "/ResCache", LocalCachePath = RootPath + "/cache";
//   Windows player and editor: RootPath = LocalSrcPath = BuildAssetBundlePath
//     (data folder + "/../" + "<platform>_ab" + "/src"), LocalResCachePath = data + "/../ResCache",
//     LocalCachePath = data + "/../cache";
//   editor with bundle mode off: RootPath = LocalSrcPath = the full path of "Assets/Res";
//   everywhere StreamingSrcPath = the streaming folder + "/src".
// Every computed root is a full path with '/' separators (ConfigPaths.h). Values are computed lazily,
// kept, and computed again after being set to the empty text; a path derived earlier from a replaced
// one keeps its old value until it is emptied too.
//
// Main thread for writes; the update paths' worker tasks read the computed roots once they are fixed.
// Does not: create folders, check that files exist, decide load types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "shell/config/VersionFileFormat.h"

namespace angler {

enum class DownLoadType : int32_t { Local = 0, Service = 1 };

class ResourceLoaderConfig {
public:
    // File-name constants of the loaders and the update paths.
    static constexpr std::string_view resPath = "Assets/Res/";
    static constexpr std::string_view FILELIST_NAME = "filelist.txt";
    static constexpr std::string_view VERSION_NAME = "Version.bytes";
    static constexpr std::string_view VERSION_NAME_V1 = "Version_V1.bytes";
    static constexpr std::string_view VERSION_NAME_V2 = "Version_V2.bytes";
    static constexpr std::string_view RESOURCE_LIST_NAME = "ResourceList.bytes";
    static constexpr std::string_view RESOURCE_LIST_NAME_V1 = "ResourceList_V1.bytes";
    static constexpr std::string_view RESOURCE_LIST_NAME_V2 = "ResourceList_V2.bytes";
    static constexpr std::string_view SERVER_VERSION_NAME = "ServerVersion.bytes";
    static constexpr std::string_view ASSETBUNDLE_DEPEND_NAME = "assetbundle_depend.bytes";
    static constexpr std::string_view ASSETBUNDLE_MAP_NAME = "assetbundle_map.bytes";
    static constexpr std::string_view ASSETBUNDLE_PACK_MAP_NAME = "AbPackMap.bytes";
    static constexpr std::string_view VideoExtension = ".mp4";

    // Read: true whenever not in the editor; in the editor the stored flag (start false).
    static bool EnabledABMode();
    static void SetEnabledABMode(bool enabled);
    // The development flag (start false): the bundle version manager then loads and saves its lists
    // synchronously.
    static bool EnabledDevelopment();
    static void SetEnabledDevelopment(bool enabled);
    // Read Lua modules from the packed Lua files first (start true).
    static bool UseLuaCache();
    static void SetUseLuaCache(bool enabled);

    static const std::string& RootPath();
    static void SetRootPath(std::string path);  // stored unchanged; empty recomputes
    static const std::string& LocalSrcPath();
    static void SetLocalSrcPath(std::string path);  // stored unchanged; empty recomputes
    static const std::string& StreamingRootPath();
    static const std::string& StreamingSrcPath();
    static const std::string& LocalCachePath();
    static const std::string& LocalResCachePath();
    // GetPlatformName() + "_ab" ("_ab" on a platform without a name).
    static std::string AssetBundleName();
    static const std::string& BuildAssetBundlePath();
    // Stores the full path of the text; the empty text makes the next read compute it again.
    static void SetBuildAssetBundlePath(std::string_view path);
    // data folder + "/../" + AssetBundleName + "/ori", full, on every read.
    static std::string WorkPath();

    // Resource version text kept for the scripts; the host never reads it.
    static const std::string& Res_Version();
    static void SetRes_Version(std::string version);
    static DownLoadType DOWN_LOAD_TYPE();
    static void SetDOWN_LOAD_TYPE(DownLoadType type);
    // Service: development server base + "DEV/" + platform + "/res/"; Local: working folder without its
    // trailing '/' + "_Publish/" + platform + "/dest/"; any other value: the empty text. For scripts.
    static std::string DOWN_LOAD_URL();
    // The development resource server's base address (a deployment setting, ends with '/').
    static const std::string& DevelopmentServerAddress();
    static void SetDevelopmentServerAddress(std::string address);

    // "osx", "windows" (player and editor), "ios", "android"; empty (none) for every other platform.
    static std::string GetPlatformName();
    static std::string GetPlatformName(engine::RuntimePlatform platform);

    // V1: "Version_V1.bytes", V2: "Version_V2.bytes", anything else: "Version.bytes".
    static std::string_view GetVersionName(VersionFileType versionFileType);
    static std::string_view GetVersionName(int32_t versionFileType) {
        return GetVersionName(static_cast<VersionFileType>(versionFileType));
    }
    // V1: "ResourceList_V1.bytes", V2: "ResourceList_V2.bytes", anything else: "ResourceList.bytes".
    static std::string_view GetResourceListName(VersionFileType versionFileType);
    static std::string_view GetResourceListName(int32_t versionFileType) {
        return GetResourceListName(static_cast<VersionFileType>(versionFileType));
    }

    // Back to the start values (tests).
    static void Reset();
};

}  // namespace angler
