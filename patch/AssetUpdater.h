// AssetUpdater: on-demand downloads of the bundle files that named assets need (their bundles and
// all dependency bundles, as far as the update mode's need-update cache lists them), as batches of
// 10 transfers with 3 retries per file. A call may first report the count and size (the list is then
// kept for the next call). Every downloaded file enters the in-memory local list through the patch
// flow's file-succeeded message while the flow's listeners are registered.
//
// CancelAll cancels each waiting batch (its downloaders are aborted) and wakes it, so its error
// callback gets "cancelled"; a patch-pass abort drops the batches from the scheduler and wakes their
// waiters with "aborted", so no caller waits for ever.
// The asset catalogue, bundle locations and dependence table are reached through a replaceable
// Catalogue (the default reads the full resource loader and the bundle loader).
// Main thread only. Does not: save the local list (the facade or a later patch pass does).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "patch/PatchVersionInfo.h"

namespace angler {

class AssetUpdater {
public:
    using ProgressAction = std::function<void(int32_t totalCount, int32_t currentCount, int64_t totalBytes,
                                              int64_t currentBytes, int64_t bytesPerSecond)>;
    using FinishAction = std::function<void()>;
    using ErrorAction = std::function<void(const std::string& error)>;
    using ShowInfoAction = std::function<void(int32_t count, int64_t bytes)>;

    static constexpr int32_t kConcurrency = 10;
    static constexpr int32_t kRetries = 3;

    static void CheckUpdateByAssetName(const std::string& assetName, ProgressAction onProgressAction,
                                       FinishAction onFinishAction, ErrorAction onErrorAction,
                                       ShowInfoAction onShowInfoAction);
    static void CheckUpdateByAssetNames(const std::vector<std::string>& assetNames,
                                        ProgressAction onProgressAction, FinishAction onFinishAction,
                                        ErrorAction onErrorAction, ShowInfoAction onShowInfoAction);
    static std::optional<std::vector<BundleInfoPtr>> GetUpdateList(
        const std::vector<std::string>& assetPaths);
    static void CancelAll();
    // Called by the patch flow's abort: wakes every waiting batch with "aborted".
    static void AbortAll();

    struct Catalogue {
        // False when no full resource loader (with its asset catalogue) exists yet.
        std::function<bool()> available;
        // The bundle that holds the asset, or none when the catalogue has no row.
        std::function<std::optional<std::string>(const std::string& assetPath)> bundleOf;
        // The file the bundle lies in (its own file or its pack file).
        std::function<std::string(const std::string& bundleName)> fileOf;
        // The bundle's dependencies in table order, or none without a table or a row.
        std::function<std::optional<std::vector<std::string>>(const std::string& bundleName)> dependsOf;
    };
    static void SetCatalogue(Catalogue catalogue);  // an empty Catalogue restores the default

    static size_t PendingCount();
    static bool HasCachedList();
    static void ResetForTests();
};

}  // namespace angler
