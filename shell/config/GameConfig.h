// GameConfig: a set of names and root paths of the resource tree for the scripts. The host never
// reads it: the host's own paths are ResourceLoaderConfig's. The rules match ResourceLoaderConfig's,
// but with the script-changeable folder name PushAssets_Root_Path and with state of its own, so a
// script that changes one set does not move the other.
//
// Computed paths are stored once computed; setting a writable path to the empty text makes the next
// read compute it again. Main thread only. Does not: create folders, read files.
#pragma once

#include <string>

namespace angler {

class GameConfig {
public:
    // Plain values, script-readable and -writable.
    static std::string projectName;           // "Korvanta"
    static std::string Game_Name;             // "wlt"
    static bool IsInGame;                     // false
    static std::string PushAssets_Root_Path;  // "src"

    // True outside the engine's editor; in the editor the stored flag (start false).
    static bool EnabledABMode();
    static void SetEnabledABMode(bool enabled);
    static bool UseLuaCache();  // start true
    static void SetUseLuaCache(bool enabled);

    static std::string Cache_Root_Path();            // "cache"
    static std::string AssetBundleName_Root_Path();  // platform name + "_ab"

    // data folder + "/../" + AssetBundleName_Root_Path + "/" + PushAssets_Root_Path, while empty.
    static const std::string& BuildAssetBundlePath();
    static void SetBuildAssetBundlePath(std::string path);
    // Outside bundle mode MAIN_AB_PATH without trailing '/'; in bundle mode BuildAssetBundlePath in the
    // editor and the Windows player, else the persistent data folder; then the full uniform path
    // without one trailing '/'.
    static const std::string& RootPath();
    static void SetRootPath(std::string path);
    // The editor and the Windows player: RootPath; elsewhere RootPath + "/" + PushAssets_Root_Path.
    static const std::string& LocalSrcPath();
    static void SetLocalSrcPath(std::string path);
    // The streaming-assets folder, uniform.
    static const std::string& StreamingRootPath();
    // StreamingRootPath + "/" + PushAssets_Root_Path.
    static const std::string& StreamingSrcPath();
    // The editor and the Windows player: data folder + "/../cache"; elsewhere RootPath + "/cache";
    // full and uniform.
    static const std::string& LocalCachePath();

    // Back to the start values (tests).
    static void Reset();
};

}  // namespace angler
