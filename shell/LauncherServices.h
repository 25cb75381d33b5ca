// LauncherServices: the entry points of the layers above the shell that the launcher calls: the two
// resource loaders (updater and game stage), the patch facade's start-up, the bundle download
// manager's tick, reset and shut-down, the splash's "splash_1" lookup, the physics-query tables and
// the render-pipeline quality switch. The shell owns the slots; each higher layer fills its own when
// it starts (an install function the player program calls), so nothing here includes upwards.
//
// Defaults are the answers of a layer that is not built yet: the loaders do nothing and have no
// module loader (so a stage's `require` fails with the script error "module ... not found"), the
// patch start-up completes at once, the download manager does nothing, "splash_1" is not found,
// the physics tables and the pipeline switch do nothing.
//
// Main thread only. Does not: own any of these subsystems' state.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace angler {

struct LauncherServices {
    using Action = std::function<void()>;
    // Module name (dotted, as given to require) to chunk bytes, or none.
    using ModuleLoader = std::function<std::optional<std::string>(const std::string& name)>;

    // ResourceLoader_Lite (updater stage).
    Action liteInit;
    Action liteClear;
    Action liteDestroy;
    ModuleLoader liteLoadLua;

    // ResourceLoader (game stage). InitLuaTable runs with the game stage's Lua state current.
    Action fullInit;
    Action fullInitLuaTable;
    Action fullUpdate;
    Action fullDestroy;
    ModuleLoader fullLoadLua;

    // DovAssetProxy::StartDovAsset: calls `done` once the start-up has ended (at once when it ended
    // before); never fails.
    std::function<void(Action done)> startDovAsset;

    // BundleResourceDownloadMan: per-frame tick (creates the singleton), soft-restart reset,
    // shut-down, and disposal of the singleton.
    Action bundleUpdate;
    Action bundleRestDownLoadInfo;
    Action bundleShutdown;
    Action bundleDispose;

    // UI::FindComponent<Image>(parent, name).
    std::function<engine::Ref<engine::Image>(const engine::Ref<engine::Transform>& parent,
                                             const std::string& name)>
        findImage;
    // PhysicUtil::Destroy.
    Action physicDestroy;
    // PipelineAssetManager::Init(low, mid, high) and SwitchToHigh.
    std::function<void(const engine::Ref<engine::Object>&, const engine::Ref<engine::Object>&,
                       const engine::Ref<engine::Object>&)>
        pipelineInit;
    Action pipelineSwitchToHigh;

    // The process-wide slots.
    static LauncherServices& Get();
    // Every slot back to its "not built yet" answer.
    static void Reset();
};

}  // namespace angler
