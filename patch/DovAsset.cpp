// DovAsset: settings, start-up, load type, tick, focus save and tear-down; DovAssetDriver.
#include "patch/DovAsset.h"

#include <optional>

#include "foundation/log/Log.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloadSystem.h"
#include "patch/FsmManager.h"
#include "patch/ListSaveWorker.h"
#include "patch/OperationSystem.h"
#include "patch/PatchUpdater.h"
#include "patch/PatchVersionInfo.h"
#include "patch/UpdateModeImpl.h"

namespace angler {
namespace {

struct StartState {
    bool isInitialize = false;
    EOperationStatus initializeStatus = EOperationStatus::None;
    std::string initializeError;
    std::shared_ptr<UpdateModeImpl> updateModeImpl;
    std::shared_ptr<InitializationOperation> initializeOperation;
    int completedId = 0;
    std::optional<engine::CompletionSource<void>> completionSource;
    int64_t operationSystemMaxTimeSlice = 0;
    engine::Ref<engine::GameObject> driverObject;
};

StartState& St() {
    static StartState s;
    return s;
}

}  // namespace

int32_t DovAsset::MaxFailTryTimes = 5;
int32_t DovAsset::DownloadingMaxNum = 40;
int32_t DovAsset::MaxDownloadCountPerFrame = 15;
int32_t DovAsset::Timeout = 30;
int32_t DovAsset::BreakpointResumeFileSize = 2147483647;
bool DovAsset::IsProgressUpdateOptimize = true;

int64_t DovAsset::OperationSystemMaxTimeSlice() {
    return St().operationSystemMaxTimeSlice;
}
void DovAsset::SetOperationSystemMaxTimeSlice(int64_t milliseconds) {
    St().operationSystemMaxTimeSlice = milliseconds <= 30 ? 30 : milliseconds;
}

engine::Task<void> DovAsset::InitializeAsync() {
    auto& s = St();
    if (!s.completionSource) s.completionSource.emplace();
    // A start-up already under way (or finished) hands out the same task: callers wait for the
    // initialisation's end instead of being released before the local list exists.
    if (s.isInitialize) return s.completionSource->task();

    s.isInitialize = true;
    SetOperationSystemMaxTimeSlice(30);
    s.driverObject = engine::GameObject::Create("[DovAsset]");
    s.driverObject->AddComponent<DovAssetDriver>();
    engine::Object::DontDestroyOnLoad(s.driverObject);
    OperationSystem::Initialize(OperationSystemMaxTimeSlice());
    DownloadSystem::Initialize(BreakpointResumeFileSize, EVerifyLevel::Low);
    s.updateModeImpl = std::make_shared<UpdateModeImpl>();
    auto task = s.completionSource->task();  // kept: the operation may end inside the hook below
    auto op = s.updateModeImpl->InitializeAsync(false);
    s.initializeOperation = op;
    s.completedId = op->AddCompleted(&DovAsset::InitializeOperation_Completed);
    return task;
}

void DovAsset::InitializeOperation_Completed(AsyncOperationBase& operation) {
    auto& s = St();
    s.initializeStatus = operation.Status;
    s.initializeError = operation.Error.value_or("");
    if (operation.Status == EOperationStatus::Failed) Log::Info("启动初始化失败{0}", s.initializeError);
    if (s.completionSource) s.completionSource->TrySetResult();
}

int32_t DovAsset::GetLoadType(std::string_view resourcePath) {
    auto& s = St();
    if (!s.updateModeImpl) return -1;
    const auto& local = s.updateModeImpl->LocalVersionInfo;
    if (!local) {
        Log::Info("_updateModeImpl.LocalVersionInfo is null,版本文件为空");
        return -1;
    }
    const BundleInfo* e = local->BundleInfoDict.Peek(resourcePath);
    return e ? e->LoadType : -1;
}

std::optional<std::string> DovAsset::SaveLocalVersion() {
    if (auto& m = St().updateModeImpl) return m->SaveLocalVersion();
    return std::nullopt;
}

void DovAsset::SaveLocalVersionInBackground() {
    if (auto& m = St().updateModeImpl) m->SaveLocalVersionInBackground();
}

namespace {
// The focus change and the tear-down: a save handed to the worker is on disk before we go on, so a
// kill that follows (a backgrounded game is often killed) loses nothing.
void WaitForSaves(const char* when) {
    if (!ListSaveWorker::Get().WaitIdle())
        Log::Warn("{0}", std::string("list save still running after ") +
                             std::to_string(ListSaveWorker::kWaitBound.count()) + " ms at " + when);
}
}  // namespace

void DovAsset::SaveLocalVersionHeader() {
    auto& m = St().updateModeImpl;
    if (!m || !m->ServerVersionInfo || !m->LocalVersionInfo) return;
    m->LocalVersionInfo->Version = m->ServerVersionInfo->Version;
    m->LocalVersionInfo->BranchVersion = m->ServerVersionInfo->BranchVersion;
    m->LocalVersionInfo->TotalSize = m->ServerVersionInfo->TotalSize;
}

bool DovAsset::IsNeedUpdate() {
    auto& m = St().updateModeImpl;
    return m && m->IsNeedUpdate();
}

std::shared_ptr<UpdateVersionOperation> DovAsset::UpdateServerVersionAsync(int timeout) {
    auto& m = St().updateModeImpl;
    return m ? m->UpdateServerVersionAsync(timeout) : nullptr;
}

std::shared_ptr<PatchDownloaderOperation> DovAsset::CreatePatchDownloader(const std::vector<int32_t>& modules,
                                                                          int32_t downloadingMaxNumber,
                                                                          int32_t failedTryAgain) {
    auto& m = St().updateModeImpl;
    return m ? m->CreatePatchDownloaderByModules(modules, downloadingMaxNumber, failedTryAgain) : nullptr;
}

void DovAsset::UpdateCacheModuleLatest(const std::vector<int32_t>& modules) {
    if (auto& m = St().updateModeImpl)
        for (int32_t module : modules) m->UpdateCacheModuleLatest(module);
    if (!PatchUpdater::IsDoneSkipSaveVer) SaveLocalVersionInBackground();
}

void DovAsset::OnDownloadFileSucceed(const std::string& resourceName) {
    if (auto& m = St().updateModeImpl) m->UpdateCacheNeedUpdate(resourceName);
}

bool DovAsset::CheckModuleNeedDownload(const std::vector<int32_t>& modules) {
    auto& m = St().updateModeImpl;
    return m && m->CheckModuleNeedDownload(modules);
}

int64_t DovAsset::GetDownloadModuleSize(const std::vector<int32_t>& modules) {
    auto& m = St().updateModeImpl;
    return m ? m->GetDownloadModuleSize(modules) : 0;
}

void DovAsset::InternalUpdate() {
    ListSaveWorker::Get().Collect();
    OperationSystem::Update();
    DownloadSystem::Update();
    FsmManager::Update();
    DovAssetProxy::OnUpdate();
}

void DovAsset::OnFocusChanged(bool /*hasFocus*/) {
    if (!St().isInitialize) return;
    SaveLocalVersionInBackground();
    WaitForSaves("the focus change");
}

void DovAsset::InternalDestroy() {
    auto& s = St();
    s.isInitialize = false;
    s.initializeStatus = EOperationStatus::None;
    if (s.completionSource) {
        auto source = std::move(*s.completionSource);
        s.completionSource.reset();
        source.TrySetResult();
    }
    if (s.initializeOperation) {
        s.initializeOperation->RemoveCompleted(s.completedId);
        s.initializeOperation.reset();
        s.completedId = 0;
    }
    if (auto& m = s.updateModeImpl) m->DownloadSets().SettleAllReplaced();
    OperationSystem::DestroyAll();
    DownloadSystem::DestroyAll();
    SaveLocalVersionInBackground();
    WaitForSaves("the tear-down");
    s.driverObject = {};
    // The flow's listeners go with the facade; a later start-up registers them again.
    PatchUpdater::Destroy();
    Log::Info("DovAsset destroy all!");
}

std::shared_ptr<UpdateModeImpl> DovAsset::GetUpdateModeImpl() {
    return St().updateModeImpl;
}
bool DovAsset::IsInitialize() {
    return St().isInitialize;
}
EOperationStatus DovAsset::InitializeStatus() {
    return St().initializeStatus;
}
const std::string& DovAsset::InitializeError() {
    return St().initializeError;
}

void DovAsset::ResetForTests() {
    ListSaveWorker::Get().ResetForTests();  // no save of the last test lands in the next one's folders
    St() = StartState{};
    MaxFailTryTimes = 5;
    DownloadingMaxNum = 40;
    MaxDownloadCountPerFrame = 15;
    Timeout = 30;
    BreakpointResumeFileSize = 2147483647;
    IsProgressUpdateOptimize = true;
    OperationSystem::DestroyAll();
    DownloadSystem::DestroyAll();
}

void DovAssetDriver::Update() {
    DovAsset::InternalUpdate();
}
void DovAssetDriver::OnApplicationFocus(bool hasFocus) {
    DovAsset::OnFocusChanged(hasFocus);
}
void DovAssetDriver::OnDestroy() {
    DovAsset::InternalDestroy();
}

}  // namespace angler
