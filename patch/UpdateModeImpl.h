// UpdateModeImpl: the patch system's one update mode. Owns the local resource list (answers every
// load-type question) and the last server list, and runs the start-up initialisation as an
// operation under OperationSystem:
//   InitCache         the application-version cache record; a new version reloads the package list
//   LoadInnerVersion  the in-package list (InnerVersionLoader), read through the engine request
//   LoadLocalVersion  the persistent list (LocalVersionLoader) with its fallback chain, merged with
//                     the package list when one was loaded; a missing list is copied from the package
//   CopyInnerVideo    the start-up video copied to the persistent folder when read from the package
// It owns the download sets (ModuleDownloadSets over its two lists: the server-list fetch, the
// need-update cache, module flags, download lists) and forwards the facade's calls to them.
//
// Damaged persistent lists: a list file that exists but cannot be read is logged and skipped; the
// chain goes on to the next candidate and, when none is left, to the package list, so a torn or
// hostile file never leaves the game without load types.
// Main thread only (list saves hand their copy to ListSaveWorker). Does not: download resources
// (DownloaderOperation), compare lists itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patch/AsyncOperationBase.h"
#include "patch/PatchVersionInfo.h"
#include "patch/UpdateVersionOperation.h"
#include "patch/WebRequesters.h"

namespace angler {

class UpdateModeImpl;

// Paths of the update mode, from ResourceLoaderConfig and the current list format.
struct UpdateModePaths {
    static std::string PersistentListFolder();  // LocalSrcPath with '/' separators, then "/"
    static std::string ResourceListName();      // of the current format
    static std::string InnerListAddress();      // StreamingSrcPath + "/" + list name
    static std::string VideoKey();              // "updater/res/video/bg" + VideoExtension
};

class InnerVersionLoader {
public:
    enum class ESteps { LoadVersion = 0, CheckVersion = 1, Done = 2 };
    void Update();
    bool IsDone() const { return step_ == ESteps::Done; }
    std::shared_ptr<PatchVersionInfo> Result;
    std::string Error;

private:
    ESteps step_ = ESteps::LoadVersion;
    WebDataRequester request_;
};

class LocalVersionLoader {
public:
    enum class ESteps { LoadVersion = 0, CheckCopyInner = 1, TryLoadVersion = 2, Done = 3 };
    void Init(std::shared_ptr<PatchVersionInfo> innerVersionInfo) {
        innerVersionInfo_ = std::move(innerVersionInfo);
    }
    void Update();
    bool IsDone() const { return step_ == ESteps::Done; }
    void MergeInnerInfo();
    std::shared_ptr<PatchVersionInfo> Result;
    std::string Error;

private:
    // Reads the first candidate file that exists and parses; false when none exists or parses
    // (sawDamaged says whether one existed but was unreadable).
    bool LoadFromCandidates(bool* sawDamaged);
    ESteps step_ = ESteps::LoadVersion;
    WebFileRequester request_;
    std::shared_ptr<PatchVersionInfo> innerVersionInfo_;
};

class UpdateModeInitializationOperation : public InitializationOperation {
public:
    enum class ESteps {
        None = 0,
        InitCache = 1,
        LoadInnerVersion = 2,
        LoadLocalVersion = 3,
        CopyInnerVideo = 4,
        Done = 5
    };
    explicit UpdateModeInitializationOperation(UpdateModeImpl* impl) : impl_(impl) {}
    void Start() override { step_ = ESteps::InitCache; }
    void Update() override;
    ESteps Step() const { return step_; }

private:
    void End(EOperationStatus status, std::optional<std::string> error);
    UpdateModeImpl* impl_;
    InnerVersionLoader inner_;
    LocalVersionLoader local_;
    ESteps step_ = ESteps::None;
    WebFileRequester video_;
    std::shared_ptr<PatchVersionInfo> innerVersionInfo_;
};

class UpdateModeImpl {
public:
    UpdateModeImpl();
    // The download sets refer to this object's list fields: it stays where it was made.
    UpdateModeImpl(const UpdateModeImpl&) = delete;
    UpdateModeImpl& operator=(const UpdateModeImpl&) = delete;

    std::shared_ptr<PatchVersionInfo> LocalVersionInfo;
    std::shared_ptr<PatchVersionInfo> ServerVersionInfo;
    bool FoundMajorVersion = false;

    bool ClearCacheWhenDirty() const { return clearCacheWhenDirty_; }
    bool IsNeedUpdate() const { return sets_->IsNeedUpdate(); }

    std::shared_ptr<UpdateModeInitializationOperation> InitializeAsync(bool clearWhenDirty);
    // Writes the local list (only when marked changed) in the current format. The reason of a
    // failed write, none otherwise.
    // Synchronous: waits (bounded) for a background save of the same file first, so the file ends
    // as this save wrote it.
    std::optional<std::string> SaveLocalVersion();
    // The same save on the list-save worker (only when marked changed): the list's file form is
    // copied now, packed and written there; the mark is cleared now and set again, with the reason
    // logged as above, when the write fails (at the tick that collects the result).
    void SaveLocalVersionInBackground();

    // Before a batch writes: marks the installed files it will overwrite (MarkReplaced) and, when
    // any were marked, saves the local list. When that save failed: kReplaceSaveFailed, ": " and the
    // save's reason (the marks are settled again, and the batch must not start); `replaced` gets the
    // names to settle when it ends.
    std::optional<std::string> BeginReplacing(const std::shared_ptr<std::vector<BundleInfoPtr>>& downloads,
                                              std::vector<std::string>& replaced);
    static constexpr const char* kReplaceSaveFailed =
        "本地资源列表保存失败，无法替换已安装的资源 (the local resource list could not be saved before replacing "
        "installed files)";

    // The download sets over this mode's lists, and the forwarders the facade calls.
    ModuleDownloadSets& DownloadSets() { return *sets_; }
    std::shared_ptr<UpdateVersionOperation> UpdateServerVersionAsync(int timeout) {
        return sets_->UpdateServerVersionAsync(timeout);
    }
    std::shared_ptr<PatchDownloaderOperation> CreatePatchDownloaderByModules(const std::vector<int32_t>& modules,
                                                                             int32_t downloadingMaxNumber,
                                                                             int32_t failedTryAgain) {
        return sets_->CreatePatchDownloaderByModules(modules, downloadingMaxNumber, failedTryAgain);
    }
    void UpdateCacheNeedUpdate(const std::string& resName) { sets_->UpdateCacheNeedUpdate(resName); }
    void UpdateCacheModuleLatest(int32_t module) { sets_->UpdateCacheModuleLatest(module); }
    bool CheckModuleNeedDownload(const std::vector<int32_t>& modules) { return sets_->CheckModuleNeedDownload(modules); }
    int64_t GetDownloadModuleSize(const std::vector<int32_t>& modules) const {
        return sets_->GetDownloadModuleSize(modules);
    }

protected:
    friend class UpdateModeInitializationOperation;
    bool clearCacheWhenDirty_ = false;
    std::unique_ptr<ModuleDownloadSets> sets_;
};

}  // namespace angler
