// DovAssetProxy, the update part: server address, patch passes with script callbacks, the go-ahead,
// speed sampling and the per-frame step. One pass is hooked at a time: a new CheckUpdate aborts the
// running one, whose body then removes its own listeners before the new pass adds its own.
// Main thread only. Does not: run the flow itself (PatchUpdater does).
#include <cmath>
#include <memory>

#include "engine/core/Time.h"
#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/DownloadSystem.h"
#include "patch/PatchEventDispatcher.h"
#include "patch/PatchUpdater.h"

namespace angler {
namespace {

using Define = PatchEventMessageDefine;

struct SpeedState {
    int64_t speed = 0;
    int64_t lastDownloadSize = 0;
    float lastCalcTime = 0;
    bool resetIntervalSet = false;
    float resetSpeedInterval = 2;
};

SpeedState& Speed() {
    static SpeedState s;
    return s;
}

// Fixed once, at first use, to twice the sampling interval of that moment.
float ResetSpeedInterval() {
    auto& s = Speed();
    if (!s.resetIntervalSet) {
        s.resetIntervalSet = true;
        s.resetSpeedInterval = 2 * DovAssetProxy::CalcSpeedInterval;
    }
    return s.resetSpeedInterval;
}

float Now() {
    return engine::Time::realtimeSinceStartup();
}

// Runs its action when the scope ends, however it ends (a throwing script callback included).
class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeGuard() {
        if (!action_) return;
        try {
            action_();
        } catch (const std::exception& e) {
            Log::Error("{0}",
                       Log::Lazy([&] { return std::string("patch pass clean-up failed: ") + e.what(); }));
        } catch (...) {
            Log::Error("{0}", "patch pass clean-up failed");
        }
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    std::function<void()> action_;
};

engine::Task<void> PassBody(DovAssetProxy::FinishAction onFinish, DovAssetProxy::ErrorAction onError,
                            std::function<void()> cleanUp) {
    ScopeGuard guard(std::move(cleanUp));
    DovAssetProxy::IsUnderUpdate = true;
    EOperationStatus status = co_await DovAssetProxy::StartCheckUpdate();
    DovAssetProxy::IsUnderUpdate = false;
    if (status == EOperationStatus::Succeed) {
        if (onFinish) onFinish();
    } else if (status != EOperationStatus::Abort) {
        // Downloads finished before the failure stay recorded even when the callback throws. Written
        // before the frame ends (a failure is rare, and the game may be stopped as it starts).
        ScopeGuard save([] { (void)DovAsset::SaveLocalVersion(); });
        if (onError) onError(PatchUpdater::Error);
    }
}

}  // namespace

bool DovAssetProxy::IsUnderUpdate = false;
float DovAssetProxy::CalcSpeedInterval = 1;

void DovAssetProxy::InitWebUrl(const std::string& strBaseURL, const std::string& serVersionNum) {
    Log::Info("{0}", Log::Lazy([&] {
                  return "InitWebUrl " + Vmx::StringUtils::RedactUrl(strBaseURL) + " " + serVersionNum;
              }));
    DownloadSystem::SetServerUrl(strBaseURL, serVersionNum);
}

void DovAssetProxy::CheckUpdate(std::vector<int32_t> modules, ProgressAction onProgressAction,
                                FinishAction onFinishAction, ErrorAction onErrorAction,
                                StateAction onStateAction, bool isSkipByVersion) {
    ResetSpeedInterval();
    // 1. This call's record: the script's state and progress callbacks.
    auto stateAction = std::make_shared<StateAction>(std::move(onStateAction));
    auto progressAction = std::make_shared<ProgressAction>(std::move(onProgressAction));
    // 2. A running pass ends as aborted; its body removes its listeners before we go on.
    if (IsUnderUpdate) PatchUpdater::Abort();
    // 3.
    PatchUpdater::SetDownloadModules(modules);
    PatchUpdater::SkipByVersion = isSkipByVersion;
    // 4. Listeners bound to the record.
    PatchUpdater::StateCallback stateListener =
        std::make_shared<const std::function<void(const Define::PatchStatesChange&)>>(
            [stateAction](const Define::PatchStatesChange& msg) {
                if (!*stateAction) return;
                const char* name = ToString(msg.CurrentStates);
                (*stateAction)(name ? name : std::to_string(static_cast<int32_t>(msg.CurrentStates)));
            });
    PatchUpdater::ProgressCallback progressListener =
        std::make_shared<const std::function<void(const Define::DownloadProgressUpdate&)>>(
            [progressAction](const Define::DownloadProgressUpdate& msg) {
                CalcDownloadSpeed(msg.CurrentDownloadSizeBytes);
                if (*progressAction)
                    (*progressAction)(msg.TotalDownloadCount, msg.CurrentDownloadCount,
                                      msg.TotalDownloadSizeBytes, msg.CurrentDownloadSizeBytes,
                                      Speed().speed);
            });
    PatchUpdater::InitCallback(stateListener, progressListener);
    // 5. Exactly these two come off again.
    auto cleanUp = [stateListener, progressListener] {
        PatchUpdater::RemoveCallback(stateListener, progressListener);
        PatchUpdater::SkipByVersion = false;
    };
    // 6.
    PassBody(std::move(onFinishAction), std::move(onErrorAction), std::move(cleanUp)).Forget();
}

void DovAssetProxy::StartUpdate() {
    auto& s = Speed();
    s.lastDownloadSize = 0;
    s.speed = 0;
    // Sampling starts at the go-ahead: the first speed must not spread the bytes over the whole
    // time since the application started.
    s.lastCalcTime = Now();
    PatchEventDispatcher::SendBeginWebFileDownloadMsg();
}

engine::Task<EOperationStatus> DovAssetProxy::StartCheckUpdate() {
    engine::CompletionSource<EOperationStatus> source;
    auto task = source.task();
    PatchUpdater::Run(std::move(source));
    return task;
}

void DovAssetProxy::CalcDownloadSpeed(int64_t curDownloadSize) {
    auto& s = Speed();
    float now = Now();
    float elapsed = now - s.lastCalcTime;
    if (elapsed < CalcSpeedInterval) return;
    float v = static_cast<float>(curDownloadSize - s.lastDownloadSize) / elapsed;
    s.speed = (std::isfinite(v) && v > 0) ? static_cast<int64_t>(v) : 0;
    s.lastCalcTime = now;
    s.lastDownloadSize = curDownloadSize;
}

int64_t DovAssetProxy::DownloadSpeed() {
    return Speed().speed;
}

void DovAssetProxy::OnUpdate() {
    if (!IsUnderUpdate) return;
    auto& s = Speed();
    if (Now() - s.lastCalcTime >= ResetSpeedInterval()) s.speed = 0;
    if (DovAsset::IsProgressUpdateOptimize) PatchUpdater::UpdateProgress();
}

void DovAssetProxy::ResetUpdateStateForTests() {
    Speed() = SpeedState{};
    IsUnderUpdate = false;
    CalcSpeedInterval = 1;
}

}  // namespace angler
