// DovAssetProxy: start-up entry, time-slice setter and the shell slots.
#include "patch/DovAssetProxy.h"

#include <functional>

#include "engine/lua/Lua.h"
#include "patch/DovAsset.h"
#include "patch/FileDownloaderHandler.h"
#include "patch/OperationSystem.h"
#include "shell/LauncherServices.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {
namespace {

// Calls `done` once `task` has ended, whatever the outcome; inside the completing call.
engine::Task<void> CallWhenDone(engine::Task<void> task, std::function<void()> done) {
    try {
        co_await task;
    } catch (...) {
    }
    if (done) done();
}

}  // namespace

void RegisterDovAssetLua(engine::lua::Registry& r);    // DovAssetLua.cpp
void RegisterAssetUpdaterLua(engine::lua::Registry& r);  // AssetUpdaterLua.cpp

engine::Task<void> DovAssetProxy::StartDovAsset() {
    return DovAsset::InitializeAsync();
}

void DovAssetProxy::SetOperationSystemTimeSlice(int64_t milliseconds) {
    OperationSystem::SetMaxTimeSlice(milliseconds < 1 ? 1 : milliseconds);
    // The facade's setting follows, so scripts read back what they set (raised to 30 by its setter).
    DovAsset::SetOperationSystemMaxTimeSlice(milliseconds);
}

void InstallDovAssetServices() {
    LauncherServices::Get().startDovAsset = [](LauncherServices::Action done) {
        CallWhenDone(DovAssetProxy::StartDovAsset(), std::move(done)).Forget();
    };
    ResourceLoadType::SetDovAssetProvider([](std::string_view path) { return DovAsset::GetLoadType(path); });
    engine::lua::Registry::Global().Add(&RegisterDovAssetLua);
    engine::lua::Registry::Global().Add(&RegisterDovAssetProxyLua);
    engine::lua::Registry::Global().Add(&RegisterAssetUpdaterLua);
    engine::lua::Registry::Global().Add(&RegisterFileDownloaderHandlerLua);
}

}  // namespace angler
