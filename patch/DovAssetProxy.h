// DovAssetProxy: the script-facing entry of the patch system: StartDovAsset (the start-up the
// launcher awaits), SetOperationSystemTimeSlice, and the update part (DovAssetProxyUpdate.cpp):
// InitWebUrl, CheckUpdate (one patch pass with script callbacks; a new call aborts the running pass),
// StartUpdate (the go-ahead), the download speed and OnUpdate (the facade's per-frame call).
// Callbacks may be empty; a throwing callback does not skip the pass's clean-up.
// InstallDovAssetServices fills the shell's two slots: the launcher's patch start-up
// (LauncherServices::startDovAsset) and the load-type provider (ResourceLoadType); the player program
// and tests call it once before the launcher runs.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "patch/AsyncOperationBase.h"

namespace engine::lua {
class Registry;
}

namespace angler {

class DovAssetProxy {
public:
    static engine::Task<void> StartDovAsset();
    // Milliseconds; values below 1 are taken as 1 (a budget of 0 would stop every operation for good).
    // Also stored in DovAsset::OperationSystemMaxTimeSlice (whose setter raises values up to 30 to 30).
    static void SetOperationSystemTimeSlice(int64_t milliseconds);
    static void OnUpdate();

    // Update part (DovAssetProxyUpdate.cpp).
    using ProgressAction = std::function<void(int32_t totalCount, int32_t currentCount, int64_t totalBytes,
                                              int64_t currentBytes, int64_t bytesPerSecond)>;
    using FinishAction = std::function<void()>;
    using ErrorAction = std::function<void(const std::string& error)>;
    using StateAction = std::function<void(const std::string& stateName)>;

    static bool IsUnderUpdate;
    static float CalcSpeedInterval;  // seconds between two speed samples

    static void InitWebUrl(const std::string& strBaseURL, const std::string& serVersionNum);
    static void CheckUpdate(std::vector<int32_t> modules, ProgressAction onProgressAction, FinishAction onFinishAction,
                            ErrorAction onErrorAction, StateAction onStateAction, bool isSkipByVersion);
    // The go-ahead: speed sampling restarts now, then the flow gets its begin-download message.
    static void StartUpdate();
    static engine::Task<EOperationStatus> StartCheckUpdate();
    static void CalcDownloadSpeed(int64_t curDownloadSize);
    static int64_t DownloadSpeed();
    static void ResetUpdateStateForTests();
};

// Registers CS.DovAssetProxy's update part and CS.PatchUpdater (DovAssetProxyLua.cpp).
void RegisterDovAssetProxyLua(engine::lua::Registry& r);

// Also registers the script bindings (CS.DovAsset, CS.DovAssetProxy) for every later Lua state.
void InstallDovAssetServices();

}  // namespace angler
