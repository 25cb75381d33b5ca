// ResourceLoaderConfig: lazily computed roots and the file-name choices by version-file format.
#include "shell/config/ResourceLoaderConfig.h"

#include "shell/config/ConfigPaths.h"

namespace angler {
namespace {
struct State {
    bool enabledDevelopment = false;
    bool enabledABMode = false;
    bool useLuaCache = true;
    std::string resVersion;
    DownLoadType downLoadType = DownLoadType::Local;
    std::string devServer = "http://127.0.0.1:8000/";
    std::string rootPath, localSrcPath, streamingRootPath, streamingSrcPath, localCachePath, localResCachePath,
        buildAssetBundlePath;
};
State& S() {
    static State s;
    return s;
}

using engine::Application;
namespace cp = configpaths;
}  // namespace

bool ResourceLoaderConfig::EnabledABMode() { return !Application::isEditor() || S().enabledABMode; }
void ResourceLoaderConfig::SetEnabledABMode(bool enabled) { S().enabledABMode = enabled; }
bool ResourceLoaderConfig::EnabledDevelopment() { return S().enabledDevelopment; }
void ResourceLoaderConfig::SetEnabledDevelopment(bool enabled) { S().enabledDevelopment = enabled; }
bool ResourceLoaderConfig::UseLuaCache() { return S().useLuaCache; }
void ResourceLoaderConfig::SetUseLuaCache(bool enabled) { S().useLuaCache = enabled; }

const std::string& ResourceLoaderConfig::RootPath() {
    auto& v = S().rootPath;
    if (v.empty()) {
        std::string base;
        if (!EnabledABMode()) {
            base = cp::TrimTrailingSlashes(std::string(resPath));
        } else if (cp::KeepsTreeBesideData()) {
            base = BuildAssetBundlePath();
        } else {
            base = Application::persistentDataPath();
        }
        v = cp::RemoveOneTrailingSlash(cp::FullPath(base));
    }
    return v;
}
void ResourceLoaderConfig::SetRootPath(std::string path) { S().rootPath = std::move(path); }

const std::string& ResourceLoaderConfig::LocalSrcPath() {
    auto& v = S().localSrcPath;
    if (v.empty()) v = cp::KeepsTreeBesideData() ? RootPath() : RootPath() + "/src";
    return v;
}
void ResourceLoaderConfig::SetLocalSrcPath(std::string path) { S().localSrcPath = std::move(path); }

const std::string& ResourceLoaderConfig::StreamingRootPath() {
    auto& v = S().streamingRootPath;
    if (v.empty()) v = cp::Uniform(Application::streamingAssetsPath());
    return v;
}

const std::string& ResourceLoaderConfig::StreamingSrcPath() {
    auto& v = S().streamingSrcPath;
    if (v.empty()) v = StreamingRootPath() + "/src";
    return v;
}

const std::string& ResourceLoaderConfig::LocalCachePath() {
    auto& v = S().localCachePath;
    if (v.empty()) {
        v = cp::FullPath(cp::KeepsTreeBesideData() ? Application::dataPath() + "/../cache" : RootPath() + "/cache");
    }
    return v;
}

const std::string& ResourceLoaderConfig::LocalResCachePath() {
    auto& v = S().localResCachePath;
    if (v.empty()) {
        v = cp::FullPath(cp::KeepsTreeBesideData() ? Application::dataPath() + "/../ResCache"
                                                   : RootPath() + "/ResCache");
    }
    return v;
}

std::string ResourceLoaderConfig::AssetBundleName() { return GetPlatformName() + "_ab"; }

const std::string& ResourceLoaderConfig::BuildAssetBundlePath() {
    auto& v = S().buildAssetBundlePath;
    if (v.empty()) v = cp::FullPath(Application::dataPath() + "/../" + AssetBundleName() + "/src");
    return v;
}

void ResourceLoaderConfig::SetBuildAssetBundlePath(std::string_view path) {
    // The full path of an empty text would be the working folder; take it as "compute again" instead.
    S().buildAssetBundlePath = path.empty() ? std::string() : cp::FullPath(path);
}

std::string ResourceLoaderConfig::WorkPath() {
    return cp::FullPath(Application::dataPath() + "/../" + AssetBundleName() + "/ori");
}

const std::string& ResourceLoaderConfig::Res_Version() { return S().resVersion; }
void ResourceLoaderConfig::SetRes_Version(std::string version) { S().resVersion = std::move(version); }
DownLoadType ResourceLoaderConfig::DOWN_LOAD_TYPE() { return S().downLoadType; }
void ResourceLoaderConfig::SetDOWN_LOAD_TYPE(DownLoadType type) { S().downLoadType = type; }

std::string ResourceLoaderConfig::DOWN_LOAD_URL() {
    switch (S().downLoadType) {
        case DownLoadType::Service: return S().devServer + "DEV/" + GetPlatformName() + "/res/";
        case DownLoadType::Local:
            return cp::TrimTrailingSlashes(cp::WorkingFolder()) + "_Publish/" + GetPlatformName() + "/dest/";
    }
    return std::string();
}

const std::string& ResourceLoaderConfig::DevelopmentServerAddress() { return S().devServer; }
void ResourceLoaderConfig::SetDevelopmentServerAddress(std::string address) { S().devServer = std::move(address); }

std::string ResourceLoaderConfig::GetPlatformName() { return GetPlatformName(Application::platform()); }
std::string ResourceLoaderConfig::GetPlatformName(engine::RuntimePlatform platform) {
    return cp::PlatformName(platform);
}

std::string_view ResourceLoaderConfig::GetVersionName(VersionFileType versionFileType) {
    switch (versionFileType) {
        case VersionFileType::V1: return VERSION_NAME_V1;
        case VersionFileType::V2: return VERSION_NAME_V2;
        default: return VERSION_NAME;
    }
}

std::string_view ResourceLoaderConfig::GetResourceListName(VersionFileType versionFileType) {
    switch (versionFileType) {
        case VersionFileType::V1: return RESOURCE_LIST_NAME_V1;
        case VersionFileType::V2: return RESOURCE_LIST_NAME_V2;
        default: return RESOURCE_LIST_NAME;
    }
}

void ResourceLoaderConfig::Reset() { S() = State{}; }

}  // namespace angler
