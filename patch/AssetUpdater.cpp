// AssetUpdater: update list walk, size report, batch download with speed, cancel and abort.
#include "patch/AssetUpdater.h"

#include <cmath>
#include <memory>
#include <unordered_set>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "patch/DovAsset.h"
#include "patch/DownloaderOperation.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/PatchUpdater.h"
#include "patch/UpdateModeImpl.h"
#include "patch/UpdateVersionOperation.h"
#include "resources/AssetBundleDependence.h"
#include "resources/AssetBundleLoader.h"
#include "resources/AssetBundleMap.h"
#include "resources/AssetLoader.h"
#include "resources/ResourceLoader.h"

namespace angler {
namespace {

struct Pending {
    std::shared_ptr<AssetDownloaderOperation> batch;
    engine::CompletionSource<void> source;
    std::string wakeError;  // set when woken by CancelAll or an abort
};

struct UpdaterState {
    std::optional<std::vector<BundleInfoPtr>> cacheUpdateList;
    std::vector<std::shared_ptr<Pending>> pending;
    AssetUpdater::Catalogue catalogue;
};

UpdaterState& S() {
    static UpdaterState s;
    return s;
}

AssetUpdater::Catalogue DefaultCatalogue() {
    AssetUpdater::Catalogue c;
    c.available = [] {
        AssetLoader* loader = ResourceLoader::GetAssetLoader();
        return loader && loader->assetMap;
    };
    c.bundleOf = [](const std::string& path) -> std::optional<std::string> {
        AssetLoader* loader = ResourceLoader::GetAssetLoader();
        if (!loader || !loader->assetMap) return std::nullopt;
        auto entity = loader->assetMap->GetEntity(path);
        if (!entity) return std::nullopt;
        return entity->AssetBundleName;
    };
    c.fileOf = [](const std::string& bundle) {
        return AssetBundleLoader::Instance()->GetABRedirectInfo(bundle).path;
    };
    c.dependsOf = [](const std::string& bundle) -> std::optional<std::vector<std::string>> {
        auto table = AssetBundleLoader::Instance()->ResDepend;
        if (!table) return std::nullopt;
        const auto* row = table->GetDepends(bundle);
        if (!row) return std::nullopt;
        return *row;
    };
    return c;
}

const AssetUpdater::Catalogue& Cat() {
    auto& s = S();
    if (!s.catalogue.available) s.catalogue = DefaultCatalogue();
    return s.catalogue;
}

void Walk(const std::string& bundle, std::unordered_set<std::string>& visited,
          std::vector<BundleInfoPtr>& out, const ModuleDownloadSets& sets) {
    if (!visited.insert(bundle).second) return;
    const auto& cat = Cat();
    if (auto entry = sets.GetBundleInfo(cat.fileOf(bundle))) out.push_back(entry);
    auto deps = cat.dependsOf(bundle);
    if (!deps) return;
    for (const auto& d : *deps)
        if (!d.empty()) Walk(d, visited, out, sets);
}

void Wake(const std::shared_ptr<Pending>& p, const std::string& why) {
    if (p->wakeError.empty()) p->wakeError = why;
    p->source.TrySetResult();
}

engine::Task<void> Download(std::vector<BundleInfoPtr> list, AssetUpdater::ProgressAction onProgress,
                            AssetUpdater::FinishAction onFinish, AssetUpdater::ErrorAction onError) {
    auto p = std::make_shared<Pending>();
    p->batch = std::make_shared<AssetDownloaderOperation>(
        std::make_shared<DownloaderOperation::DownloadList>(std::move(list)), AssetUpdater::kConcurrency,
        AssetUpdater::kRetries);
    auto& batch = *p->batch;
    // Speed state: the first report measures from 0.1 s before the start.
    auto lastTime = std::make_shared<float>(engine::Time::realtimeSinceStartup() - 0.1f);
    auto lastBytes = std::make_shared<int64_t>(0);
    batch.OnDownloadProgressCallback = [onProgress, lastTime, lastBytes](int32_t total, int32_t current,
                                                                         int64_t totalBytes,
                                                                         int64_t currentBytes) {
        float now = engine::Time::realtimeSinceStartup();
        float v = static_cast<float>(currentBytes - *lastBytes) / (now - *lastTime);
        int64_t speed = (std::isfinite(v) && v > 0) ? static_cast<int64_t>(v) : 0;
        if (onProgress) onProgress(total, current, totalBytes, currentBytes, speed);
        *lastBytes = currentBytes;
        *lastTime = now;
    };
    batch.OnDownloadFileSucceedCallback = &PatchEventDispatcher::SendWebFileDownloadSucceedMsg;
    // Installed files about to be overwritten leave the saved list first (see MarkReplaced).
    std::vector<std::string> replaced;
    auto mode = DovAsset::GetUpdateModeImpl();
    if (auto error = mode ? mode->BeginReplacing(batch.RemainingList(), replaced) : std::nullopt) {
        batch.OnDownloadProgressCallback = nullptr;
        batch.OnDownloadFileSucceedCallback = nullptr;
        if (onError) onError(*error);
        co_return;
    }
    batch.BeginDownload();
    S().pending.push_back(p);
    std::weak_ptr<Pending> weak = p;
    int id = batch.AddCompleted([weak](AsyncOperationBase&) {
        if (auto q = weak.lock()) q->source.TrySetResult();
    });
    co_await p->source.task();
    auto& list_ = S().pending;
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if (*it == p) {
            list_.erase(it);
            break;
        }
    batch.RemoveCompleted(id);
    batch.OnDownloadProgressCallback = nullptr;
    batch.OnDownloadFileSucceedCallback = nullptr;
    if (ModuleDownloadSets* now = PatchUpdater::DownloadSets()) now->SettleReplaced(replaced);
    if (p->wakeError.empty() && batch.Status == EOperationStatus::Succeed) {
        if (onFinish) onFinish();
    } else if (onError) {
        std::string error = batch.Error.value_or("");
        if (error.empty()) error = p->wakeError;
        onError(error);
    }
}

}  // namespace

void AssetUpdater::CheckUpdateByAssetName(const std::string& assetName, ProgressAction onProgressAction,
                                          FinishAction onFinishAction, ErrorAction onErrorAction,
                                          ShowInfoAction onShowInfoAction) {
    CheckUpdateByAssetNames({assetName}, std::move(onProgressAction), std::move(onFinishAction),
                            std::move(onErrorAction), std::move(onShowInfoAction));
}

void AssetUpdater::CheckUpdateByAssetNames(const std::vector<std::string>& assetNames,
                                           ProgressAction onProgressAction, FinishAction onFinishAction,
                                           ErrorAction onErrorAction, ShowInfoAction onShowInfoAction) {
    auto& s = S();
    std::optional<std::vector<BundleInfoPtr>> list =
        s.cacheUpdateList ? s.cacheUpdateList : GetUpdateList(assetNames);
    if (!list || list->empty()) {
        s.cacheUpdateList.reset();
        if (onFinishAction) onFinishAction();
        return;
    }
    if (onShowInfoAction) {
        int64_t bytes = 0;
        for (const auto& e : *list)
            if (e) bytes += e->SizeBytes;
        s.cacheUpdateList = list;
        onShowInfoAction(static_cast<int32_t>(list->size()), bytes);
        return;
    }
    s.cacheUpdateList.reset();
    Download(std::move(*list), std::move(onProgressAction), std::move(onFinishAction),
             std::move(onErrorAction))
        .Forget();
}

std::optional<std::vector<BundleInfoPtr>> AssetUpdater::GetUpdateList(
    const std::vector<std::string>& assetPaths) {
    ModuleDownloadSets* sets = PatchUpdater::DownloadSets();
    if (!sets || !sets->IsNeedUpdate()) return std::nullopt;
    const auto& cat = Cat();
    if (assetPaths.empty() || !cat.available()) return std::nullopt;
    std::vector<BundleInfoPtr> out;
    for (const auto& path : assetPaths) {
        auto bundle = cat.bundleOf(path);
        if (!bundle) continue;
        std::unordered_set<std::string> visited;  // per asset: shared entries count once per asset
        Walk(*bundle, visited, out, *sets);
    }
    return out;
}

void AssetUpdater::CancelAll() {
    auto waiting = S().pending;
    for (const auto& p : waiting) {
        p->batch->Cancel("cancelled");
        Wake(p, "cancelled");
    }
    S().pending.clear();
}

void AssetUpdater::AbortAll() {
    auto waiting = S().pending;
    for (const auto& p : waiting) Wake(p, "aborted");
    S().pending.clear();
}

void AssetUpdater::SetCatalogue(Catalogue catalogue) {
    S().catalogue = std::move(catalogue);
}

size_t AssetUpdater::PendingCount() {
    return S().pending.size();
}

bool AssetUpdater::HasCachedList() {
    return S().cacheUpdateList.has_value();
}

void AssetUpdater::ResetForTests() {
    S() = UpdaterState{};
}

}  // namespace angler
