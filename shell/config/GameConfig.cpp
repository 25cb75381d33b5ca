// GameConfig: lazily computed script-facing paths.
#include "shell/config/GameConfig.h"

#include "engine/core/Application.h"
#include "shell/config/ConfigPaths.h"
#include "shell/config/ResourcesIni.h"

namespace angler {
namespace {
struct State {
    bool enabledABMode = false;
    bool useLuaCache = true;
    std::string buildAssetBundlePath;
    std::string rootPath;
    std::string localSrcPath;
    std::string streamingRootPath;
    std::string streamingSrcPath;
    std::string localCachePath;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

std::string GameConfig::projectName = "Korvanta";
std::string GameConfig::Game_Name = "wlt";
bool GameConfig::IsInGame = false;
std::string GameConfig::PushAssets_Root_Path = "src";

bool GameConfig::EnabledABMode() { return !engine::Application::isEditor() || S().enabledABMode; }
void GameConfig::SetEnabledABMode(bool enabled) { S().enabledABMode = enabled; }
bool GameConfig::UseLuaCache() { return S().useLuaCache; }
void GameConfig::SetUseLuaCache(bool enabled) { S().useLuaCache = enabled; }

std::string GameConfig::Cache_Root_Path() { return "cache"; }

std::string GameConfig::AssetBundleName_Root_Path() {
    return configpaths::PlatformName(engine::Application::platform()) + "_ab";
}

const std::string& GameConfig::BuildAssetBundlePath() {
    auto& v = S().buildAssetBundlePath;
    if (v.empty()) {
        v = engine::Application::dataPath() + "/../" + AssetBundleName_Root_Path() + "/" + PushAssets_Root_Path;
    }
    return v;
}
void GameConfig::SetBuildAssetBundlePath(std::string path) { S().buildAssetBundlePath = std::move(path); }

const std::string& GameConfig::RootPath() {
    auto& v = S().rootPath;
    if (v.empty()) {
        std::string base;
        if (!EnabledABMode()) {
            base = configpaths::TrimTrailingSlashes(ResourcesIni::MAIN_AB_PATH);
        } else if (configpaths::KeepsTreeBesideData()) {
            base = BuildAssetBundlePath();
        } else {
            base = engine::Application::persistentDataPath();
        }
        v = configpaths::RemoveOneTrailingSlash(configpaths::FullPath(base));
    }
    return v;
}
void GameConfig::SetRootPath(std::string path) { S().rootPath = std::move(path); }

const std::string& GameConfig::LocalSrcPath() {
    auto& v = S().localSrcPath;
    if (v.empty()) {
        v = configpaths::KeepsTreeBesideData() ? RootPath() : RootPath() + "/" + PushAssets_Root_Path;
    }
    return v;
}
void GameConfig::SetLocalSrcPath(std::string path) { S().localSrcPath = std::move(path); }

const std::string& GameConfig::StreamingRootPath() {
    auto& v = S().streamingRootPath;
    if (v.empty()) v = configpaths::Uniform(engine::Application::streamingAssetsPath());
    return v;
}

const std::string& GameConfig::StreamingSrcPath() {
    auto& v = S().streamingSrcPath;
    if (v.empty()) v = StreamingRootPath() + "/" + PushAssets_Root_Path;
    return v;
}

const std::string& GameConfig::LocalCachePath() {
    auto& v = S().localCachePath;
    if (v.empty()) {
        std::string base = configpaths::KeepsTreeBesideData()
                               ? engine::Application::dataPath() + "/../" + Cache_Root_Path()
                               : RootPath() + "/" + Cache_Root_Path();
        v = configpaths::FullPath(base);
    }
    return v;
}

void GameConfig::Reset() {
    S() = State{};
    projectName = "Korvanta";
    Game_Name = "wlt";
    IsInGame = false;
    PushAssets_Root_Path = "src";
}

}  // namespace angler
