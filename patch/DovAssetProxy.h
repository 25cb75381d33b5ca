// DovAssetProxy: the script-facing entry of the patch system. So far: StartDovAsset (the start-up
// the launcher awaits), SetOperationSystemTimeSlice, and OnUpdate (the facade's per-frame call).
// InstallDovAssetServices fills the shell's two slots: the launcher's patch start-up
// (LauncherServices::startDovAsset) and the load-type provider (ResourceLoadType); the player program
// and tests call it once before the launcher runs.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/Task.h"

namespace angler {

class DovAssetProxy {
public:
    static engine::Task<void> StartDovAsset();
    // Milliseconds; values below 1 are taken as 1 (a budget of 0 would stop every operation for good).
    static void SetOperationSystemTimeSlice(int64_t milliseconds);
    static void OnUpdate();
};

// Also registers the script bindings (CS.DovAsset, CS.DovAssetProxy) for every later Lua state.
void InstallDovAssetServices();

}  // namespace angler
