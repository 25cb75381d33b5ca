// AssetBundleLoader's awaitable road (engine::Task: dependency opens in flight together, shared by
// every load that needs them) and routine road (engine::Routine and the hand-stepped three-step
// routine), plus the entry's background asset loads. Everything resumes on the main thread.
#include <exception>

#include "engine/asset/Prefab.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "resources/AssetBundleLoader.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

using engine::AssetBundle;
using engine::AssetBundleCreateRequest;
using RequestPtr = std::shared_ptr<AssetBundleCreateRequest>;

// ---- LoadedAssetBundle ----------------------------------------------------------------------

void LoadedAssetBundle::TakeLoaded(const std::string& assetName, const engine::Ref<engine::Object>& asset,
                                   const ObjectCallback& callback) {
    if (!asset) {
        Log::Warn("[加载] Load {0} is null from ab {1}", assetName, AssetsBundleName);
    } else {
        AllObjs.push_back(asset);
    }
    if (callback) callback(asset);
}

engine::Task<void> LoadedAssetBundle::GetAsyncTask(std::string assetName, const engine::Type& type,
                                                   ObjectCallback callback) {
    if (auto found = FindLoaded(assetName, type)) {
        if (callback) callback(found);
        co_return;
    }
    engine::Ref<engine::Object> asset;
    if (ABValid()) {
        auto request = m_AssetBundle->LoadAssetAsync(assetName, type);
        co_await request;
        asset = request->asset();
    }
    TakeLoaded(assetName, asset, callback);
}

engine::Task<void> LoadedAssetBundle::LoadAllAsync() {
    if (!AllObjs.empty() || !ABValid()) co_return;
    auto request = m_AssetBundle->LoadAllAssetsAsync();
    co_await request;
    if (AllObjs.empty()) AllObjs = request->allAssets();
}

engine::Routine LoadedAssetBundle::GetAsync(std::string assetName, const engine::Type& type, ObjectCallback callback) {
    if (auto found = FindLoaded(assetName, type)) {
        if (callback) callback(found);
        co_return;
    }
    engine::Ref<engine::Object> asset;
    if (ABValid()) {
        auto request = m_AssetBundle->LoadAssetAsync(assetName, type);
        co_await request;
        asset = request->asset();
    }
    TakeLoaded(assetName, asset, callback);
}

engine::Routine LoadedAssetBundle::GetAsyncEX(std::string assetName, const engine::Type& type, ObjectCallback callback) {
    co_await GetAsync(std::move(assetName), type, std::move(callback));
}

// ---- awaitable road -------------------------------------------------------------------------

std::shared_ptr<AsyncResult<engine::Object>> AssetBundleLoader::LoadAssetAsync(
    const std::string& bundleName, const std::string& assetName, const engine::Type& type,
    AsyncResult<engine::Object>::FinishAction finishAction) {
    auto result = std::make_shared<AsyncResult<engine::Object>>(assetName, std::move(finishAction));
    StartAsyncLoad(bundleName, assetName, type, result, false);
    return result;
}

void AssetBundleLoader::StartAsyncLoad(const std::string& bundleName, const std::string& assetName,
                                       const engine::Type& type, std::shared_ptr<AsyncResultBase> result,
                                       bool generic) {
    if (bundleName.empty()) {
        result->error = "assetBundleName Can not be Empty";
        result->FinishWithObject({});
        return;
    }
    LoadAssetAsyncTask(bundleName, assetName, type, std::move(result), generic).Forget();
}

void AssetBundleLoader::TakeRequest(LoadedAssetBundle& entry, const RequestPtr& request) {
    if (entry.Done) return;
    entry.m_AssetBundle = request ? request->assetBundle() : engine::Ref<AssetBundle>{};
    entry.Done = true;
}

void AssetBundleLoader::CloseOrphan(const RequestPtr& request, const std::string& bundleName) {
    if (!request) return;
    if (auto bundle = request->assetBundle()) {
        // Its entry was dropped (global release) while the open was in flight: nobody owns it.
        Log::Info("[加载] 卸载资源: {0}", bundleName);
        bundle->Unload(true);
    }
}

engine::Task<void> AssetBundleLoader::WaitForEntry(Entry entry, std::string bundleName) {
    while (!entry->Done && IsTableEntry(entry, bundleName)) co_await engine::Yield();
}

std::vector<engine::Task<RequestPtr>> AssetBundleLoader::LoadAssetBundleDependencesTask(const std::string& bundleName) {
    std::vector<engine::Task<RequestPtr>> tasks;
    const auto* deps = GetDependencies(bundleName);
    if (!deps || deps->empty()) return tasks;
    const std::vector<std::string> copy = *deps;
    for (const auto& d : copy) tasks.push_back(LoadAssetBundleTask(d));
    return tasks;
}

engine::Task<void> AssetBundleLoader::DependencyStep(std::string bundleName) {
    const auto* depsNow = GetDependencies(bundleName);
    if (!depsNow || depsNow->empty()) co_return;
    const std::vector<std::string> deps = *depsNow;
    auto tasks = LoadAssetBundleDependencesTask(bundleName);
    std::vector<RequestPtr> results = co_await engine::WhenAll(std::move(tasks));
    for (size_t i = 0; i < deps.size() && i < results.size(); ++i) {
        Entry e = GetEntry(deps[i]);
        if (e) TakeRequest(*e, results[i]);
    }
}

engine::Task<RequestPtr> AssetBundleLoader::LoadAssetBundleTask(std::string bundleName) {
    co_await DependencyStep(bundleName);
    if (Entry entry = GetEntry(bundleName)) {
        entry->ReferencedCount += 1;
        if (!entry->Done) co_await WaitForEntry(entry, bundleName);
        co_return entry->BundleRequest;
    }
    auto entry = std::make_shared<LoadedAssetBundle>();
    entry->AssetsBundleName = bundleName;
    entry->ReferencedCount = 1;
    m_LoadedAssetBundles[bundleName] = entry;

    const RedirectInfo info = GetABRedirectInfo(bundleName);
    const int loadType = info.valid ? ResourceLoadType::Get(info.path) : -1;
    RequestPtr request;
    if (loadType == -1) {
        Log::Warn("AB File {0} not exists!!!", info.path);
        co_await engine::Yield();
    } else {
        request = AssetBundle::LoadFromFileAsync(FileFor(loadType, info.path), 0, info.offset);
        co_await request;
    }
    entry->BundleRequest = request;
    if (!IsTableEntry(entry, bundleName)) CloseOrphan(request, bundleName);
    co_return request;
}

engine::Task<void> AssetBundleLoader::LoadAssetAsyncTask(std::string bundleName, std::string assetName,
                                                         const engine::Type& type,
                                                         std::shared_ptr<AsyncResultBase> result, bool generic) {
    Log::Info(generic ? "[加载] LoadAssetWorkerAsync 2: {0} - {1}" : "[加载] LoadAssetWorkerAsync 2: {0} - {1}",
              bundleName, assetName);
    engine::Ref<engine::Object> received;
    try {
        if (RefuseCycle(bundleName)) {
            result->FinishWithObject({});
            co_return;
        }
        Entry entry = GetEntry(bundleName);
        if (entry && entry->Done) {
            co_await DependencyStep(bundleName);
            entry->ReferencedCount += 1;
        } else {
            RequestPtr request = co_await LoadAssetBundleTask(bundleName);
            entry = GetEntry(bundleName);
            if (!entry) {
                result->FinishWithObject({});
                co_return;
            }
            TakeRequest(*entry, request);
        }
        if (entry->ABValid() && !result->IsRelease) {
            co_await entry->GetAsyncTask(assetName, type, [&received](engine::Ref<engine::Object> o) { received = o; });
        }
        result->FinishWithObject(received);
    } catch (const std::exception& e) {
        // The result still finishes (with none, unless the callback itself threw after a finish).
        engine::Debug::LogException(e);
        result->FinishWithObject({});
    } catch (...) {
        engine::Debug::LogException("LoadAssetAsync: unknown failure");
        result->FinishWithObject({});
    }
}

engine::Task<void> AssetBundleLoader::ShaderWarmUpTask(std::string bundleName) {
    try {
        if (RefuseCycle(bundleName)) co_return;
        RequestPtr request = co_await LoadAssetBundleTask(bundleName);
        Entry entry = GetEntry(bundleName);
        if (!entry) co_return;
        TakeRequest(*entry, request);
        if (!entry->ABValid()) co_return;
        co_await entry->LoadAllAsync();
        for (const auto& o : entry->AllObjs) {
            if (auto svc = o.As<engine::ShaderVariantCollection>()) svc->WarmUp();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

// ---- routine road ---------------------------------------------------------------------------

engine::Routine AssetBundleLoader::LoadAssetBundleDependencesAsync(std::string bundleName) {
    const auto* deps = GetDependencies(bundleName);
    if (!deps) co_return;
    const std::vector<std::string> copy = *deps;
    for (const auto& d : copy) co_await LoadAssetBundleAsyncEX(d);
}

engine::Routine AssetBundleLoader::LoadAssetBundleAsyncEX(std::string bundleName) {
    co_await LoadAssetBundleDependencesAsync(bundleName);
    if (Entry entry = GetEntry(bundleName)) {
        while (!entry->Done && IsTableEntry(entry, bundleName)) co_await engine::NextFrame{};
        entry->ReferencedCount += 1;
        Log::Info("[加载] Load AssetBundle OK : {0}", bundleName);
        co_return;
    }
    auto entry = std::make_shared<LoadedAssetBundle>();
    entry->AssetsBundleName = bundleName;
    m_LoadedAssetBundles[bundleName] = entry;
    const RedirectInfo info = GetABRedirectInfo(bundleName);
    const int loadType = info.valid ? ResourceLoadType::Get(info.path) : -1;
    if (loadType == -1) {
        Log::Warn("AB File {0} not exists!!!", info.path);
        entry->Done = true;
        co_return;
    }
    auto request = AssetBundle::LoadFromFileAsync(FileFor(loadType, info.path), 0, info.offset);
    co_await request;
    if (!IsTableEntry(entry, bundleName)) {
        CloseOrphan(request, bundleName);
        entry->Done = true;
        co_return;
    }
    if (!request->assetBundle()) {
        Log::Warn("[加载] 加载失败：{0}", info.path);
        entry->Done = true;
        co_return;
    }
    entry->m_AssetBundle = request->assetBundle();
    entry->m_Stream = std::monostate{};
    entry->Done = true;
    entry->ReferencedCount += 1;
    Log::Info("[加载] Load AssetBundle OK : {0}", info.path);
}

engine::Routine AssetBundleLoader::LoadAssetWorkerAsync(std::string bundleName, std::string assetName,
                                                        const engine::Type& type,
                                                        std::shared_ptr<AsyncResultBase> result, bool generic) {
    Log::Info(generic ? "[加载] LoadAssetWorkerAsync 1: {0} - {1}" : "[加载] LoadAssetWorkerAsync 2: {0} - {1}",
              bundleName, assetName);
    if (RefuseCycle(bundleName)) {
        result->FinishWithObject({});
        co_return;
    }
    co_await LoadAssetBundleAsyncEX(bundleName);
    Entry entry = GetEntry(bundleName);
    if (!entry) {
        result->FinishWithObject({});
        co_return;
    }
    while (!entry->Done && IsTableEntry(entry, bundleName)) co_await engine::NextFrame{};
    if (const auto* deps = GetDependencies(bundleName)) {
        const std::vector<std::string> copy = *deps;
        for (const auto& d : copy) {
            Entry de = GetEntry(d);
            while (de && !de->Done && IsTableEntry(de, d)) co_await engine::NextFrame{};
        }
    }
    entry = GetEntry(bundleName);
    if (!entry || !entry->ABValid() || result->IsRelease) {
        result->FinishWithObject({});
        co_return;
    }
    engine::Ref<engine::Object> received;
    co_await entry->GetAsyncEX(assetName, type, [&received](engine::Ref<engine::Object> o) { received = o; });
    result->FinishWithObject(received);
}

std::shared_ptr<FrameRoutine> AssetBundleLoader::LoadAssetBundleAsync(const std::string& bundleName) {
    std::vector<StepRoutine::Step> steps;
    steps.push_back([](FrameRoutine::WaitOn& next) { next.other = true; });  // one frame
    steps.push_back([this, bundleName](FrameRoutine::WaitOn& next) {
        LoadAssetBundle(bundleName);
        next.other = true;
    });
    steps.push_back([](FrameRoutine::WaitOn&) {});
    return std::make_shared<StepRoutine>(std::move(steps));
}

}  // namespace angler
