// ScriptRoutine, ScriptWait, ScriptOperation, ScriptCoroutine: what Lua script routines wait on.
// A script routine is a Lua function run as a Lua coroutine on the player's routine loop
// (CS.Yielders.StartCoroutine): each `coroutine.yield(x)` waits on x before the script goes on:
//   nil                      the next frame
//   a ScriptWait             the wait it stands for (CS.Yielders.WaitForSeconds, EndOfFrame, ...)
//   a ScriptRoutine          that frame routine, run to its end (WebRequestUtility's routine forms)
//   a ScriptOperation        until the background work it stands for has ended
//   a ScriptCoroutine        until that other script routine has ended
// Anything else is a script error that ends the routine (logged with its traceback, as every script
// error in a routine is). Main thread only: routines run on the player loop, and the background work
// behind a ScriptOperation never calls Lua.
// Does not: keep routines across Lua states (a routine whose state is disposed ends at its next step).
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine::lua {
class Registry;
}

namespace angler {

// A frame routine handed to a script, run at most once (by the routine that yields it first).
class ScriptRoutine {
public:
    explicit ScriptRoutine(engine::Routine routine) : routine_(std::move(routine)) {}
    engine::Routine Take() { return std::move(routine_); }
    bool taken() const { return !routine_.valid(); }

private:
    engine::Routine routine_;
};

struct ScriptWait {
    enum class Kind { Seconds, Realtime, EndOfFrame, FixedUpdate, FixedSeconds };
    Kind kind = Kind::Seconds;
    float seconds = 0;
};

// Background work seen from a script: done or not, and why it failed.
class ScriptOperation {
public:
    template <class T>
    explicit ScriptOperation(std::shared_future<T> future)
        : done_([future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }),
          error_([future]() -> std::string {
              try {
                  future.get();
                  return {};
              } catch (const std::exception& e) {
                  return e.what();
              }
          }) {}
    bool isDone() const { return done_(); }
    // The failure's text once done; empty while running or after success.
    std::string error() const { return isDone() ? error_() : std::string(); }

private:
    std::function<bool()> done_;
    std::function<std::string()> error_;
};

// A started script routine.
struct ScriptCoroutine {
    engine::Coroutine handle;
    bool running() const { return handle.running(); }
};

// CS.Yielders (WaitForSeconds, WaitForSecondsRealtime, WaitForFixedSeconds, EndOfFrame, FixedUpdate,
// StartCoroutine, StopCoroutine) and the classes above.
void RegisterYieldersLua(engine::lua::Registry& r);

}  // namespace angler
