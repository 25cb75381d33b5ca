// ResLoadEvent (see ResLoadEvent.h).
#include "resources/ResLoadEvent.h"

#include "resources/AssetBundleLoader.h"

namespace angler {
namespace {
engine::Ref<ResLoadEvent> g_single;

engine::Routine LoadAssetWorkAsync(std::string bundleName, std::string assetName, const engine::Type* type,
                                   std::shared_ptr<AsyncResultBase> result) {
    co_await AssetBundleLoader::Instance()->LoadAssetWorkerAsync(std::move(bundleName), std::move(assetName), *type,
                                                                 std::move(result));
}
}  // namespace

void ResLoadEvent::Awake() {
    if (!g_single) g_single = engine::Ref<ResLoadEvent>(this);
}

engine::Ref<ResLoadEvent> ResLoadEvent::Single() { return g_single; }

engine::Coroutine ResLoadEvent::LoadAssetBundleAsync(const std::string& bundleName, const std::string& assetName,
                                                     const engine::Type& type,
                                                     std::shared_ptr<AsyncResultBase> result) {
    return StartCoroutine(LoadAssetWorkAsync(bundleName, assetName, &type, std::move(result)));
}

}  // namespace angler
