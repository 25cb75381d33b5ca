// UpdateModeImpl: the patch system's one update mode. Owns the local resource list (answers every
// load-type question) and the last server list, and runs the start-up initialisation as an
// operation under OperationSystem:
//   InitCache         the application-version cache record; a new version reloads the package list
//   LoadInnerVersion  the in-package list (InnerVersionLoader), read through the engine request
//   LoadLocalVersion  the persistent list (LocalVersionLoader) with its fallback chain, merged with
//                     the package list when one was loaded; a missing list is copied from the package
//   CopyInnerVideo    the start-up video copied to the persistent folder when read from the package
// The server-list fetch, module flags and download sets grow on this class (fields below).
//
// Damaged persistent lists: a list file that exists but cannot be read is logged and skipped; the
// chain goes on to the next candidate and, when none is left, to the package list, so a torn or
// hostile file never leaves the game without load types.
// Main thread only. Does not: download resources, compare with the server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "patch/AsyncOperationBase.h"
#include "patch/PatchVersionInfo.h"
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

    std::shared_ptr<PatchVersionInfo> LocalVersionInfo;
    std::shared_ptr<PatchVersionInfo> ServerVersionInfo;
    bool FoundMajorVersion = false;

    bool ClearCacheWhenDirty() const { return clearCacheWhenDirty_; }
    bool IsNeedUpdate() const { return isNeedUpdate_; }

    std::shared_ptr<UpdateModeInitializationOperation> InitializeAsync(bool clearWhenDirty);
    // Writes the local list (only when marked changed) in the current format. False for a failed write.
    bool SaveLocalVersion();

protected:
    friend class UpdateModeInitializationOperation;
    bool clearCacheWhenDirty_ = false;
    std::unordered_map<int32_t, bool> cacheModuleIsLatest_;
    std::unordered_map<std::string, BundleInfoPtr> cacheNeedUpdateDict_;
    bool isNeedUpdate_ = true;
    std::unordered_map<std::string, int32_t> beDepDic_;
    bool isFixBeDep_ = false;
    bool isSkipVersionEqual_ = false;
};

}  // namespace angler
