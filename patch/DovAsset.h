// DovAsset: the static facade of the asset patch system (the default hot-update path).
//   settings        read by the rest of the subsystem and by scripts (defaults below)
//   InitializeAsync one-time start-up: the persistent "[DovAsset]" object with its DovAssetDriver,
//                   OperationSystem, DownloadSystem and the update mode's initialisation; every
//                   caller gets the one shared start-up task, which completes when the
//                   initialisation has ended (a second call while it runs waits for the same end)
//   GetLoadType     where a resource file lies, from the in-memory local list (-1: not listed)
//   forwarders      the server-list fetch, the patch batch, per-file and per-module updates of the
//                   local list and the module queries, on the update mode (after start-up only;
//                   before it they answer nothing, false or 0)
//   InternalUpdate / OnFocusChanged / InternalDestroy   the driver's frame tick, focus save, tear-down
// List saves of the frame paths go to ListSaveWorker; the tick collects their results, and the
// focus change and the tear-down wait (bounded, with a warning when the bound is hit) until they are
// on disk. SaveLocalVersion itself (scripts, the pre-replace save) stays synchronous.
// DovAsset::VersionFileType and the format setting live in shell/config/VersionFileFormat.h because
// the launcher (shell/) writes the setting and the bundle loader (resources/) reads it; this class
// forwards to that one store.
// Main thread only. Does not: fetch or download itself (the update mode and its download sets do).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "patch/AsyncOperationBase.h"
#include "shell/config/VersionFileFormat.h"

namespace angler {

class UpdateModeImpl;
class UpdateVersionOperation;
class PatchDownloaderOperation;

class DovAsset {
public:
    using VersionFileType = angler::VersionFileType;

    static VersionFileType GetVersionFileFormat() { return angler::GetVersionFileFormat(); }
    static void SetVersionFileFormat(VersionFileType type) { angler::SetVersionFileFormat(type); }

    // Settings (script-visible).
    static int32_t MaxFailTryTimes;
    static int32_t DownloadingMaxNum;
    static int32_t MaxDownloadCountPerFrame;
    static int32_t Timeout;
    static int32_t BreakpointResumeFileSize;
    static bool IsProgressUpdateOptimize;
    // 0 until start-up; the setter stores 30 for any value up to 30 and larger values as given.
    static int64_t OperationSystemMaxTimeSlice();
    static void SetOperationSystemMaxTimeSlice(int64_t milliseconds);

    static engine::Task<void> InitializeAsync();
    static void InitializeOperation_Completed(AsyncOperationBase& operation);

    static int32_t GetLoadType(std::string_view resourcePath);
    // The local list's save (only when changed): its reason when it failed (also logged).
    static std::optional<std::string> SaveLocalVersion();
    // The same save on the list-save worker (UpdateModeImpl::SaveLocalVersionInBackground): what the
    // frame paths use (end of a pass, focus change, tear-down).
    static void SaveLocalVersionInBackground();
    static void SaveLocalVersionHeader();
    static bool IsNeedUpdate();

    static std::shared_ptr<UpdateVersionOperation> UpdateServerVersionAsync(int timeout);
    static std::shared_ptr<PatchDownloaderOperation> CreatePatchDownloader(const std::vector<int32_t>& modules,
                                                                           int32_t downloadingMaxNumber,
                                                                           int32_t failedTryAgain);
    // Marks each module up to date, then saves the local list (in the background) unless
    // PatchUpdater::IsDoneSkipSaveVer.
    static void UpdateCacheModuleLatest(const std::vector<int32_t>& modules);
    // The downloaded file enters the local list as a persistent file.
    static void OnDownloadFileSucceed(const std::string& resourceName);
    static bool CheckModuleNeedDownload(const std::vector<int32_t>& modules);
    static int64_t GetDownloadModuleSize(const std::vector<int32_t>& modules);

    static void InternalUpdate();
    static void OnFocusChanged(bool hasFocus);
    static void InternalDestroy();

    static std::shared_ptr<UpdateModeImpl> GetUpdateModeImpl();
    static bool IsInitialize();
    static EOperationStatus InitializeStatus();
    static const std::string& InitializeError();

    // Settings back to their defaults and the start-up state dropped, without a tear-down (tests;
    // call after Player::Reset).
    static void ResetForTests();
};

// Lives on "[DovAsset]": forwards the frame tick, focus changes and its destruction to DovAsset.
class DovAssetDriver : public engine::Component {
public:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;
};

}  // namespace angler
