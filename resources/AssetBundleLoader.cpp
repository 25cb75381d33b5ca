// AssetBundleLoader: the table, locations, synchronous opens and loads, unloading, the global
// release and the keep list (see AssetBundleLoader.h). The awaitable and routine roads are in
// AssetBundleLoaderAsync.cpp.
#include "resources/AssetBundleLoader.h"

#include <filesystem>

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/net/WebRequestUtility.h"
#include "resources/ResourceLoaderConfig.h"
#include "shell/EnvHelper.h"
#include "shell/config/VersionFileFormat.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {
namespace {
bool g_inGame = false;
}  // namespace

// ---- LoadedAssetBundle ----------------------------------------------------------------------

engine::Ref<engine::Object> LoadedAssetBundle::FindLoaded(const std::string& assetName,
                                                          const engine::Type& type) const {
    for (const auto& o : AllObjs) {
        engine::Object* p = o.get();
        // An instance-of test: a request for a base class finds a loaded derived asset.
        if (p && p->name() == assetName && type.IsInstanceOfType(p)) return o;
    }
    return {};
}

engine::Ref<engine::Object> LoadedAssetBundle::GetQuiet(const std::string& assetName, const engine::Type& type) {
    if (auto found = FindLoaded(assetName, type)) return found;
    if (!ABValid()) return {};
    auto o = m_AssetBundle->LoadAsset(assetName, type);
    if (o) AllObjs.push_back(o);
    return o;
}

engine::Ref<engine::Object> LoadedAssetBundle::Get(const std::string& assetName, const engine::Type& type) {
    if (auto found = FindLoaded(assetName, type)) return found;
    if (!ABValid()) return {};
    auto o = m_AssetBundle->LoadAsset(assetName, type);
    if (!o) {
        Log::Error("[加载] {0}---->{1}", assetName, type.name());
        return {};
    }
    AllObjs.push_back(o);
    return o;
}

void LoadedAssetBundle::LoadAll() {
    if (!AllObjs.empty() || !ABValid()) return;
    AllObjs = m_AssetBundle->LoadAllAssets();
}

void LoadedAssetBundle::Release(bool unloadAll) {
    if (!ABValid()) {
        Log::Warn("[加载] 卸载资源:{0}  m_AssetBundle is null", AssetsBundleName);
    } else {
        m_AssetBundle->Unload(unloadAll);
    }
    AllObjs.clear();
    m_Stream = std::monostate{};
    BundleRequest.reset();
}

// ---- AssetBundleLoader ----------------------------------------------------------------------

AssetBundleLoader::AssetBundleLoader() : m_keepInMemory{"wlt/res/pipeline.bundle", "wlt/res/shaders.bundle"} {}

bool AssetBundleLoader::InGame() { return g_inGame; }
void AssetBundleLoader::SetInGame(bool inGame) { g_inGame = inGame; }

void AssetBundleLoader::Init(std::shared_ptr<AssetBundleDependence> depend) {
    ResDepend = std::move(depend);
    if (ResourceLoaderConfig::EnabledABMode() && GetVersionFileFormat() == VersionFileType::V2) {
        auto map = std::make_shared<angler::AssetBundlePackMap>();
        map->Load();
        AssetBundlePackMap = map;
    }
}

std::string AssetBundleLoader::FileFor(int loadType, const std::string& path) {
    const std::string& base = loadType == 0 ? ResourceLoaderConfig::StreamingSrcPath() : ResourceLoaderConfig::LocalSrcPath();
    return base + "/" + path;
}

AssetBundleLoader::RedirectInfo AssetBundleLoader::GetABRedirectInfo(const std::string& bundleName) const {
    RedirectInfo info;
    if (AssetBundlePackMap) {
        if (const PackAbInfo* e = AssetBundlePackMap->GetPackAbInfo(bundleName)) {
            std::string pack = AssetBundlePackMap->GetAbPackName(e->PackNo);
            info.path = EnvHelper::GetGameName() + "/res/pak/" + pack;
            info.offset = static_cast<uint64_t>(e->Offset);
            info.valid = !pack.empty();
            return info;
        }
    }
    info.path = bundleName;
    info.offset = engine::AssetBundleFormat::kSingleFileOffset;
    return info;
}

engine::Ref<engine::AssetBundle> AssetBundleLoader::GetAB(const std::string& bundleName) {
    const RedirectInfo info = GetABRedirectInfo(bundleName);
    if (!info.valid) {
        // A pack number the pack map does not list: nothing to open (GetAbPackName logged it).
        Log::Error("[加载] 异常: 找不到AbName {0}", info.path);
        return {};
    }
    const int loadType = ResourceLoadType::Get(info.path);
    if (loadType == -1) {
        Log::Warn("[加载] 异常: 找不到AbName {0}", info.path);
        return {};
    }
    return engine::AssetBundle::LoadFromFile(FileFor(loadType, info.path), 0, info.offset);
}

bool AssetBundleLoader::RefuseCycle(const std::string& bundleName) const {
    if (!ResDepend) return false;
    // Keyed by the table's generation, not its address: the updater stage's table is emptied in
    // place (ResourceLoader_Lite::Clear) and may be refilled at the same address.
    if (cycleCacheGeneration_ != ResDepend->Generation()) {
        cycleCacheGeneration_ = ResDepend->Generation();
        cycleCache_.clear();
    }
    auto it = cycleCache_.find(bundleName);
    if (it == cycleCache_.end()) {
        auto cycle = ResDepend->FindCycle(bundleName);
        if (!cycle.empty()) {
            std::string text;
            for (const auto& n : cycle) text += (text.empty() ? "" : " -> ") + n;
            Log::Error("[加载] 异常: 循环依赖 {0}: {1}", bundleName, text);
        }
        it = cycleCache_.emplace(bundleName, !cycle.empty()).first;
    } else if (it->second) {
        Log::Error("[加载] 异常: 循环依赖 {0}", bundleName);
    }
    return it->second;
}

const std::vector<std::string>* AssetBundleLoader::GetDependencies(const std::string& bundleName) const {
    return ResDepend ? ResDepend->GetDepends(bundleName) : nullptr;
}

AssetBundleLoader::Entry AssetBundleLoader::GetEntry(const std::string& bundleName) const {
    auto it = m_LoadedAssetBundles.find(bundleName);
    return it == m_LoadedAssetBundles.end() ? nullptr : it->second;
}

LoadedAssetBundle* AssetBundleLoader::GetAssetBundleLoader(const std::string& bundleName) const {
    return GetEntry(bundleName).get();
}

bool AssetBundleLoader::IsTableEntry(const Entry& entry, const std::string& bundleName) const {
    auto it = m_LoadedAssetBundles.find(bundleName);
    return it != m_LoadedAssetBundles.end() && it->second == entry;
}

LoadedAssetBundle* AssetBundleLoader::LoadAssetBundle(const std::string& bundleName) {
    if (RefuseCycle(bundleName)) return nullptr;
    std::vector<std::string> counted;
    return LoadAssetBundleCounted(bundleName, counted);
}

void AssetBundleLoader::LoadAssetBundleDependences(const std::string& bundleName) {
    if (RefuseCycle(bundleName)) return;
    std::vector<std::string> counted;
    if (const auto* deps = GetDependencies(bundleName)) {
        const std::vector<std::string> copy = *deps;
        for (const auto& d : copy) LoadAssetBundleCounted(d, counted);
    }
}

LoadedAssetBundle* AssetBundleLoader::LoadAssetBundleCounted(const std::string& bundleName,
                                                             std::vector<std::string>& counted) {
    const size_t mark = counted.size();
    if (const auto* deps = GetDependencies(bundleName)) {
        const std::vector<std::string> copy = *deps;
        for (const auto& d : copy) LoadAssetBundleCounted(d, counted);
    }
    Entry entry = GetEntry(bundleName);
    if (!entry || !entry->Done) {
        auto bundle = GetAB(bundleName);
        if (!bundle) {
            Log::Error("[加载] 异常: 找不到AbName {0}", bundleName);
            // Give back what this open counted, so nothing stays counted for an open that failed.
            std::vector<std::string> mine(counted.begin() + static_cast<std::ptrdiff_t>(mark), counted.end());
            counted.resize(mark);
            Uncount(mine);
            return nullptr;
        }
        if (entry) {
            Log::Info("[加载] AB损坏重新加载 AssetBundle : {0}", bundleName);
        } else {
            entry = std::make_shared<LoadedAssetBundle>();
            entry->AssetsBundleName = bundleName;
            m_LoadedAssetBundles[bundleName] = entry;
        }
        entry->m_AssetBundle = bundle;
        entry->m_Stream = std::monostate{};
        entry->Done = true;
    }
    entry->ReferencedCount += 1;
    counted.push_back(bundleName);
    return entry.get();
}

void AssetBundleLoader::Uncount(const std::vector<std::string>& counted) {
    for (auto it = counted.rbegin(); it != counted.rend(); ++it) {
        Entry e = GetEntry(*it);
        if (!e) continue;
        e->ReferencedCount -= 1;
        if (e->ReferencedCount <= 0 && e->Done) {
            Log::Info("[加载] 卸载资源: {0}", *it);
            e->Release(true);
            m_LoadedAssetBundles.erase(*it);
        }
    }
}

engine::Ref<engine::Object> AssetBundleLoader::LoadAsset(const std::string& bundleName, const std::string& assetName,
                                                         const engine::Type& type) {
    Log::Info("[加载] AbName: {0}  AssetName: {1}", bundleName, assetName);
    if (bundleName.empty()) {
        Log::Warn("[加载] 异常: AbName: {0}  AssetName: {1}", bundleName, assetName);
        return {};
    }
    LoadedAssetBundle* entry = LoadAssetBundle(bundleName);
    return entry ? entry->Get(assetName, type) : engine::Ref<engine::Object>{};
}

const std::vector<engine::Ref<engine::Object>>* AssetBundleLoader::LoadAllAsset(const std::string& bundleName) {
    LoadedAssetBundle* entry = LoadAssetBundle(bundleName);
    if (!entry) return nullptr;
    entry->LoadAll();
    return &entry->AllObjs;
}

engine::Ref<engine::Object> AssetBundleLoader::GetLoadObject(const std::string& bundleName,
                                                             const std::string& assetName, const engine::Type& type) {
    LoadedAssetBundle* entry = GetAssetBundleLoader(bundleName);
    return entry ? entry->Get(assetName, type) : engine::Ref<engine::Object>{};
}

void AssetBundleLoader::UnloadAssetBundle(const std::string& bundleName, bool release) {
    if (InGame()) return;
    Entry entry = GetEntry(bundleName);
    if (!entry) return;
    // Opens refuse cycles, but a table swapped in later could close one: never walk it.
    if (RefuseCycle(bundleName)) return;
    if (const auto* deps = GetDependencies(bundleName)) {
        const std::vector<std::string> copy = *deps;
        for (const auto& d : copy) UnloadAssetBundle(d, true);
    }
    entry->ReferencedCount -= 1;
    if (entry->ReferencedCount > 0) return;
    if (entry->Done) {
        Log::Info("[加载] 卸载资源: {0}", bundleName);
        entry->Release(release);
        if (IsTableEntry(entry, bundleName)) m_LoadedAssetBundles.erase(bundleName);
    } else {
        Log::Info("[加载] 卸载资源: {0}  状态: {1}", bundleName, "False");
    }
}

void AssetBundleLoader::Release(bool unloadAll) {
    Table kept;
    Table all;
    all.swap(m_LoadedAssetBundles);
    for (auto& [name, entry] : all) {
        if (std::find(m_keepInMemory.begin(), m_keepInMemory.end(), name) != m_keepInMemory.end()) {
            kept.emplace(name, entry);
        } else {
            entry->Release(unloadAll);
        }
    }
    m_LoadedAssetBundles = std::move(kept);
    workers.Release();
}

void AssetBundleLoader::AddKeepInMemory(const std::string& name) {
    if (std::find(m_keepInMemory.begin(), m_keepInMemory.end(), name) == m_keepInMemory.end())
        m_keepInMemory.push_back(name);
}

void AssetBundleLoader::RemoveKeepInMemory(const std::string& name) {
    auto it = std::find(m_keepInMemory.begin(), m_keepInMemory.end(), name);
    if (it != m_keepInMemory.end()) m_keepInMemory.erase(it);
}

void AssetBundleLoader::UnloadKeepInMemory() {
    for (const auto& name : m_keepInMemory) {
        Entry entry = GetEntry(name);
        if (!entry || !entry->Done) continue;
        Log::Info("[加载] 卸载常驻资源: {0}", name);
        entry->Release(true);
        m_LoadedAssetBundles.erase(name);
    }
}

float AssetBundleLoader::GetProgress(const std::string& bundleName) const {
    Entry entry = GetEntry(bundleName);
    if (!entry) return 0;
    const auto* deps = GetDependencies(bundleName);
    if (!deps || deps->empty() || RefuseCycle(bundleName)) return entry->Progress;
    float sum = 0;
    for (const auto& d : *deps) sum += GetProgress(d);
    return sum / static_cast<float>(deps->size()) + entry->Progress * 0.5f;
}

LocAssetStream AssetBundleLoader::getLocAssetStream(const std::string& path, const std::string& assetName) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            return std::make_unique<AssetBundleEncryptStream>(path, assetName);
        } catch (const std::exception& e) {
            Log::Error("[加载] 加载失败: {0},Error: {1}", path, std::string(e.what()));
            return std::monostate{};
        }
    }
    auto result = WebRequestUtility::GetBytes(path);
    if (!result.bytes) {
        Log::Error("[加载] 加载失败,二次加载: {0},Error: {1}", path, result.error.value_or(""));
        result = WebRequestUtility::GetBytes(path);
    }
    if (result.bytes && (!result.error || result.error->empty()))
        return std::make_unique<AssetBundleEncryptMemoryStream>(std::move(*result.bytes), assetName);
    Log::Error("[加载] 加载失败: {0},Error: {1}", path, result.error.value_or(""));
    return std::monostate{};
}

}  // namespace angler
