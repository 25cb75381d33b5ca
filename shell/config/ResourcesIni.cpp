// ResourcesIni: start values of the script-changeable layout names.
#include "shell/config/ResourcesIni.h"

namespace angler {

std::string ResourcesIni::AB_ROOT_NAME = "Res/";
std::string ResourcesIni::MAIN_AB_PATH = std::string(EDITOR_ASSET_PATH) + "Res/";
std::string ResourcesIni::AssetBundleMap_Key = std::string(kAssetBundleMapKey);
std::string ResourcesIni::AssetBundle_Depend_Key = std::string(kAssetBundleDependKey);
std::string ResourcesIni::AssetBundle_Map_FileName = "assetbundle_map.bytes";
std::string ResourcesIni::AssetBundle_Depend_FileName = "assetbundle_depend.bytes";

void ResourcesIni::Reset() {
    AB_ROOT_NAME = "Res/";
    MAIN_AB_PATH = std::string(EDITOR_ASSET_PATH) + AB_ROOT_NAME;
    AssetBundleMap_Key = std::string(kAssetBundleMapKey);
    AssetBundle_Depend_Key = std::string(kAssetBundleDependKey);
    AssetBundle_Map_FileName = "assetbundle_map.bytes";
    AssetBundle_Depend_FileName = "assetbundle_depend.bytes";
}

}  // namespace angler
