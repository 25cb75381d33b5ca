// Internal: the state of the current player (time, component lists, routines, deferred
// destruction, scenes, frame hooks). Only engine/core sources include this; others use the public
// headers. Main thread only.
#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

namespace engine::detail {

enum class ClockMode { Stepped, System, Custom };

struct TimeState {
    int64_t timeNs = 0;
    int64_t deltaNs = 0;
    int64_t unscaledTimeNs = 0;
    int64_t unscaledDeltaNs = 0;
    int64_t fixedTimeNs = 0;
    int64_t fixedDeltaNs = 20'000'000;
    int64_t maximumDeltaNs = 333'333'333;
    int64_t levelLoadTimeNs = 0;
    int64_t frameCount = 0;
    float timeScale = 1.0f;
    bool inFixedStep = false;
};

struct RoutineEntry {
    uint64_t id = 0;
    bool hasOwner = false;
    Ref<Component> owner;
    Routine root;
    std::coroutine_handle<> leaf;
    Wait wait;
    std::function<void()> callback;  // task waits: run once instead of resuming a routine
    bool running = false;
    bool done = false;
    bool stopped = false;
};

enum class WaitPhase { Frame, Fixed, EndOfFrame };

class RoutineScheduler {
public:
    Coroutine Start(Component* owner, Routine routine);
    void Stop(uint64_t id);
    void StopAllFor(const Component* owner);
    bool IsRunning(uint64_t id) const;
    void AddCallbackWait(Wait wait, std::function<void()> callback);
    void RunPhase(WaitPhase phase, uint64_t phaseSerial);
    void Clear();
    size_t size() const { return entries_.size(); }

private:
    bool Ready(RoutineEntry& e, WaitPhase phase, uint64_t phaseSerial);
    void Resume(RoutineEntry& e);
    void DropFrame(RoutineEntry& e);
    void Compact();
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::unordered_map<uint64_t, RoutineEntry*> byId_;
    uint64_t nextId_ = 1;
    bool clearing_ = false;
};

struct SceneRecord {
    int handle = 0;
    std::string name;
    std::string path;  // as registered; empty for the built-in scenes (their path is their name)
    bool loaded = false;
    bool dontDestroy = false;
    std::vector<Ref<GameObject>> roots;
};

struct SceneStore {
    std::map<int, SceneRecord> scenes;  // by handle
    std::vector<int> order;             // loaded scenes in load order (DontDestroyOnLoad excluded)
    int activeHandle = 0;
    int dontDestroyHandle = 0;
    int buildingHandle = 0;  // scene whose builder is running
    int nextHandle = 1;
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool unload = false;
        int64_t requestFrame = 0;
    };
    std::vector<Pending> pending;
    int nextCallbackId = 1;
    ThreadPriority priority = ThreadPriority::Normal;
    std::map<int, SceneManager::SceneLoadedCallback> loaded;
    std::map<int, SceneManager::SceneUnloadedCallback> unloaded;
    std::map<int, SceneManager::ActiveSceneChangedCallback> activeChanged;
};

struct FrameHook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;
};

struct DeferredDestroy {
    Ref<Object> object;
    int64_t dueNs;  // game time; 0 delay = this frame's end
    bool immediate;
};

struct PlayerState {
    TimeState time;
    uint64_t phaseSerial = 1;
    bool inFrame = false;
    bool shuttingDown = false;

    std::vector<Ref<Component>> all;
    std::vector<Ref<Component>> updaters;
    std::vector<Ref<Component>> lateUpdaters;
    std::vector<Ref<Component>> fixedUpdaters;
    std::vector<Ref<Component>> pendingStart;
    bool listsDirty = false;

    RoutineScheduler routines;
    std::vector<DeferredDestroy> deferred;
    SceneStore scenes;
    std::vector<FrameHook> hooks;
    int nextHookId = 1;
};

PlayerState& State();
bool HasState();

// The object table's graveyard: objects destroyed this frame, freed at its end.
void FlushGraveyard();
// Releases an object's slot (every Ref reads null) and moves it to the graveyard.
void ReleaseObject(Object* object);
// Runs the hook with the component-boundary guard.
template <class F>
void GuardedHook(Component* c, const char* hook, F&& f);
void LogHookException(const Component* c, const char* hook, const char* what);

// Scene bookkeeping used by the object code.
int SceneForNewRoot();
void AddRoot(int sceneHandle, const Ref<GameObject>& go);
void RemoveRoot(int sceneHandle, const GameObject* go);
void ProcessSceneLoads();
void InitScenes(SceneStore& store);
void TearDownAllScenes();

// Lifecycle steps (Object.cpp).
void QueueStart(Component* c);
void ActivateComponent(Component* c);
void DeactivateComponent(Component* c);
void UpdateActiveTree(GameObject* go, bool parentActive);
void RegisterInLists(Component* c);

int64_t RealtimeNanos();
int64_t SecondsToNanos(double seconds);
void AdvanceSteppedClock(int64_t ns);
void ResetClock();
uint64_t NextPhaseSerial();

// Component hooks keep a log line of their own (Guard.h has the plain one): it names the hook,
// the object and its type, and carries them as the stack trace, the only "where" a hook has.
template <class F>
void GuardedHook(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (...) {
        LogHookException(c, hook, ExceptionText(std::current_exception()).c_str());
    }
}

}  // namespace engine::detail
