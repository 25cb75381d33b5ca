// ResLoadEvent: a scene component that runs routine-road asset loads (AssetBundleLoader's
// LoadAssetWorkerAsync) as frame routines of its own. The first instance made while none is alive
// becomes Single(). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/asset/Type.h"
#include "engine/core/Object.h"
#include "resources/AsyncResult.h"

namespace angler {

class ResLoadEvent final : public engine::Component {
public:
    void Awake() override;
    bool IsAsync = true;

    static engine::Ref<ResLoadEvent> Single();
    engine::Coroutine LoadAssetBundleAsync(const std::string& bundleName, const std::string& assetName,
                                           const engine::Type& type, std::shared_ptr<AsyncResultBase> result);
};

}  // namespace angler
