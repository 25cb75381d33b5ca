// Player: the frame loop (order documented in Player.h), reset and shut-down.
#include "engine/core/Player.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Guard.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/detail/PlayerState.h"

namespace engine {
namespace detail {
namespace {
std::unique_ptr<PlayerState> g_state;

void NewState() {
    g_state = std::make_unique<PlayerState>();
    InitScenes(g_state->scenes);
}

void RunHooks(FramePhase phase) {
    auto& st = State();
    size_t n = st.hooks.size();
    for (size_t i = 0; i < n && i < st.hooks.size(); ++i) {
        if (st.hooks[i].removed || st.hooks[i].phase != phase) continue;
        auto fn = st.hooks[i].fn;  // the hook may remove itself
        Guarded("Frame hook", fn);
    }
}

void RunStarts() {
    auto& st = State();
    for (size_t i = 0; i < st.pendingStart.size(); ++i) {
        Component* c = st.pendingStart[i].get();
        if (!c) continue;
        ObjectAccess::StartQueued(*c) = false;
        if (ObjectAccess::Started(*c) || !c->isActiveAndEnabled()) continue;
        ObjectAccess::Started(*c) = true;
        GuardedHook(c, "Start", [&] { c->Start(); });
    }
    st.pendingStart.clear();
}

enum class Hook { Update, LateUpdate, FixedUpdate };

void RunComponents(std::vector<Ref<Component>>& list, Hook hook) {
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].get();
        if (!c || !ObjectAccess::Live(*c) || !ObjectAccess::Started(*c)) continue;
        switch (hook) {
            case Hook::Update: GuardedHook(c, "Update", [&] { c->Update(); }); break;
            case Hook::LateUpdate: GuardedHook(c, "LateUpdate", [&] { c->LateUpdate(); }); break;
            case Hook::FixedUpdate: GuardedHook(c, "FixedUpdate", [&] { c->FixedUpdate(); }); break;
        }
    }
}

void CompactList(std::vector<Ref<Component>>& list) {
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].alive()) list[out++] = list[i];
    }
    list.resize(out);
}

void RunDeferredDestruction() {
    auto& st = State();
    // A bounded number of passes: OnDestroy may destroy more objects, which go in the same frame.
    for (int pass = 0; pass < 8 && !st.deferred.empty(); ++pass) {
        std::vector<DeferredDestroy> due;
        std::vector<DeferredDestroy> later;
        for (auto& d : st.deferred) {
            if (d.immediate || d.dueNs <= st.time.timeNs) {
                due.push_back(d);
            } else {
                later.push_back(d);
            }
        }
        if (due.empty()) break;
        st.deferred = std::move(later);
        for (auto& d : due) Object::DestroyImmediate(d.object);
    }
}

void TearDownEverything() {
    auto& st = State();
    st.shuttingDown = true;
    MainThreadDispatcher::Shutdown();
    TearDownAllScenes();
    for (Object* o : LiveObjects()) {
        if (o->alive()) ObjectAccess::RunTearDown(*o);
    }
    st.routines.Clear();
    DestroySuspendedTaskFrames();
    st.deferred.clear();
    st.pendingStart.clear();
    FlushGraveyard();
}
}  // namespace

PlayerState& State() {
    if (!g_state) NewState();
    return *g_state;
}
bool HasState() { return g_state != nullptr; }

uint64_t NextPhaseSerial() { return ++State().phaseSerial; }

}  // namespace detail

Player& Player::Current() {
    static Player player;
    detail::State();
    return player;
}

Player& Player::Reset() {
    if (detail::HasState() && detail::State().inFrame) {
        // Tearing the world down under the running frame would pull it from under its callers.
        Debug::LogError("Player::Reset called inside a frame; ignored");
        return Current();
    }
    Application::SetMainThread();
    if (detail::HasState()) detail::TearDownEverything();
    detail::NewState();
    detail::ResetClock();
    MainThreadDispatcher::Restart();
    PlayerPrefs::Reload();
    SetUnobservedTaskExceptionHandler(nullptr);
    return Current();
}

bool Player::inFrame() const { return detail::State().inFrame; }

void Player::Step(double dt) {
    using namespace detail;
    auto& st = State();
    if (st.inFrame) {
        Debug::LogError("Player::Step called inside a frame; ignored");
        return;
    }
    st.inFrame = true;
    auto& t = st.time;

    // 1. Time.
    int64_t dtNs = SecondsToNanos(dt > 0 && std::isfinite(dt) ? dt : 0.0);
    t.frameCount += 1;
    t.unscaledDeltaNs = dtNs;
    t.unscaledTimeNs += dtNs;
    t.deltaNs = static_cast<int64_t>(std::llround(static_cast<double>(dtNs) * static_cast<double>(t.timeScale)));
    t.timeNs += t.deltaNs;
    AdvanceSteppedClock(dtNs);

    // 2-4. Scene loads, main-thread dispatch, BeforeUpdate hooks.
    NextPhaseSerial();
    ProcessSceneLoads();
    MainThreadDispatcher::Drain();
    RunHooks(FramePhase::BeforeUpdate);

    // 5. Start.
    NextPhaseSerial();
    RunStarts();

    // 6. Fixed steps.
    int64_t maxSteps = std::max<int64_t>(1, t.maximumDeltaNs / t.fixedDeltaNs);
    for (int64_t steps = 0; t.fixedTimeNs + t.fixedDeltaNs <= t.timeNs; ++steps) {
        if (steps >= maxSteps) {
            // Drop the backlog instead of spiralling: the fixed clock catches up to the last step.
            t.fixedTimeNs = t.timeNs - (t.timeNs - t.fixedTimeNs) % t.fixedDeltaNs;
            break;
        }
        t.fixedTimeNs += t.fixedDeltaNs;
        t.inFixedStep = true;
        NextPhaseSerial();
        RunComponents(st.fixedUpdaters, Hook::FixedUpdate);
        RunHooks(FramePhase::FixedStep);
        st.routines.RunPhase(WaitPhase::Fixed, NextPhaseSerial());
        t.inFixedStep = false;
    }

    // 7. Update.
    NextPhaseSerial();
    RunComponents(st.updaters, Hook::Update);

    // 8. Frame routines.
    st.routines.RunPhase(WaitPhase::Frame, NextPhaseSerial());

    // 9-11. AfterUpdate hooks, LateUpdate, AfterLateUpdate hooks.
    NextPhaseSerial();
    RunHooks(FramePhase::AfterUpdate);
    NextPhaseSerial();
    RunComponents(st.lateUpdaters, Hook::LateUpdate);
    NextPhaseSerial();
    RunHooks(FramePhase::AfterLateUpdate);

    // 12. End of frame.
    st.routines.RunPhase(WaitPhase::EndOfFrame, NextPhaseSerial());
    RunHooks(FramePhase::EndOfFrame);

    // 13. Deferred destruction, then the frame's garbage.
    NextPhaseSerial();
    RunDeferredDestruction();
    if (st.listsDirty) {
        CompactList(st.all);
        CompactList(st.updaters);
        CompactList(st.lateUpdaters);
        CompactList(st.fixedUpdaters);
        st.listsDirty = false;
    }
    for (size_t i = 0; i < st.hooks.size();) {
        if (st.hooks[i].removed) {
            st.hooks.erase(st.hooks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    FlushGraveyard();
    st.inFrame = false;
}

void Player::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

bool Player::StepUntil(const std::function<bool()>& pred, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step(dt);
    }
    return pred();
}

int Player::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    auto& st = detail::State();
    int id = st.nextHookId++;
    st.hooks.push_back({id, phase, std::move(hook), false});
    return id;
}

bool Player::RemoveFrameHook(int id) {
    for (auto& h : detail::State().hooks) {
        if (h.id == id && !h.removed) {
            h.removed = true;
            h.fn = nullptr;
            return true;
        }
    }
    return false;
}

namespace {
template <class F>
void ForEachActiveComponent(const char* hook, F&& f) {
    auto list = detail::State().all;
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c) continue;
        GameObject* go = c->gameObject().get();
        if (!go || !go->activeInHierarchy() || !detail::ObjectAccess::Awoken(*c)) continue;
        detail::GuardedHook(c, hook, [&] { f(c); });
    }
}
}  // namespace

void Player::RaiseApplicationFocus(bool hasFocus) {
    ForEachActiveComponent("OnApplicationFocus", [&](Component* c) { c->OnApplicationFocus(hasFocus); });
}
void Player::RaiseApplicationPause(bool paused) {
    ForEachActiveComponent("OnApplicationPause", [&](Component* c) { c->OnApplicationPause(paused); });
}
void Player::RaiseApplicationQuit() {
    ForEachActiveComponent("OnApplicationQuit", [&](Component* c) { c->OnApplicationQuit(); });
}

Coroutine Player::StartCoroutine(Routine routine) { return StartRoutine(std::move(routine)); }
void Player::StopCoroutine(Coroutine routine) { StopRoutine(routine); }

void Player::Shutdown() {
    RaiseApplicationQuit();
    if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
    detail::TearDownEverything();
    detail::State().shuttingDown = false;
    Application::SetPlaying(false);
}

int Player::Run(double targetFrameRate, std::function<bool()> keepRunning, std::function<void()> afterStep) {
    Time::UseSystemClock();
    Application::SetPlaying(true);
    double frame = targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0;
    int64_t last = Time::realtimeNanos();
    while (!Application::quitRequested() && (!keepRunning || keepRunning())) {
        int64_t now = Time::realtimeNanos();
        Step(static_cast<double>(now - last) / 1e9);
        if (afterStep) afterStep();
        last = now;
        double spent = static_cast<double>(Time::realtimeNanos() - now) / 1e9;
        if (frame > spent) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
    }
    Shutdown();
    return Application::exitCode();
}

size_t Player::LiveObjectCount() { return detail::LiveObjects().size(); }

size_t Player::LiveComponentCount() {
    size_t n = 0;
    for (auto& r : detail::State().all) n += r.alive() ? 1 : 0;
    return n;
}

}  // namespace engine
