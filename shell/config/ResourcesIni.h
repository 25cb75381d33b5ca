// ResourcesIni: the names of the resource layout (top-level folders, suffixes, catalogue and list file
// names, the empty scene).
//
// The first six are static values that scripts can read and change; changing them changes nothing
// for the host's catalogue readers, which keep fixed names of their own (ResourceLoaderConfig and the
// catalogue code). The rest are constants the scripts do not see.
// The two catalogue keys are the logical names under which the asset catalogue and the dependence
// table are enveloped (EncryptConfig::GetKey builds the cipher key from them); the resource packer and
// the catalogue readers use the same texts.
// Main thread only. Does not: read files, build paths.
#pragma once

#include <string>
#include <string_view>

namespace angler {

class ResourcesIni {
public:
    // Script-changeable values, with their start values. MAIN_AB_PATH is "Assets/" + AB_ROOT_NAME as
    // it stood at start-up.
    static std::string AB_ROOT_NAME;                 // "Res/"
    static std::string MAIN_AB_PATH;                 // "Assets/Res/"
    static std::string AssetBundleMap_Key;           // "assetbundle_map"
    static std::string AssetBundle_Depend_Key;       // "assetbundle_depend"
    static std::string AssetBundle_Map_FileName;     // "assetbundle_map.bytes"
    static std::string AssetBundle_Depend_FileName;  // "assetbundle_depend.bytes"

    static constexpr std::string_view Vmx_ROOT_NAME = "vmx";
    static constexpr std::string_view PlatformZkt_ROOT_Name = "platform_zkt";
    static constexpr std::string_view UPDATER_ROOT_Name = "updater";
    static constexpr std::string_view AB_SUFFIX = ".bundle";
    static constexpr std::string_view EDITOR_ASSET_PATH = "Assets/";
    static constexpr std::string_view TEMPLATE_ASSET_SUFFIX = ".template";
    static constexpr std::string_view META_ASSET_SUFFIX = ".meta";
    static constexpr std::string_view MANIFEST_ASSET_SUFFIX = ".manifest";
    static constexpr std::string_view MANIFEST_META_ASSET_SUFFIX = ".manifest.mate";
    static constexpr std::string_view LUA_FILE_SUFFIX = ".lua";
    static constexpr std::string_view LUA_Txt_FILE_SUFFIX = ".lua.txt";
    static constexpr std::string_view LUAC_FILE_BYTE_SUFFIX = ".luac.bytes";
    static constexpr std::string_view SCENE_ASSET_SUFFIX = ".scene";
    static constexpr std::string_view MANIFEST_AB_NAME = "AssetBundleManifest";
    static constexpr std::string_view FileList_FileName = "filelist.txt";
    static constexpr std::string_view Dirs_FileName = "dirs.txt";
    static constexpr std::string_view Version_FileName = "version.txt";
    static constexpr std::string_view Res_Empty_Scene_Path = "InternalRes/Empty";

    // The fixed logical names of the two enveloped catalogues, for code that must not follow a script's
    // change of the fields above.
    static constexpr std::string_view kAssetBundleMapKey = "assetbundle_map";
    static constexpr std::string_view kAssetBundleDependKey = "assetbundle_depend";

    // Back to the start values (tests).
    static void Reset();
};

}  // namespace angler
