#include "foundation/timer/TimerLua.h"

#include <optional>

#include "engine/lua/Lua.h"
#include "foundation/timer/DestroyDetector.h"
#include "foundation/timer/Loom.h"
#include "foundation/timer/Timer.h"
#include "foundation/util/StringBuff.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using GO = engine::Ref<engine::GameObject>;

struct LoomTag {};

// A Lua function as a timer callback: the argument goes back as the Lua value it came from; a
// script error is thrown (LuaError), so the timer logs it as a callback error.
TimerCallback FromLua(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](const std::any& arg) {
        if (const auto* ref = std::any_cast<LuaRef>(&arg)) f.Call<>(*ref);
        else f.Call<>();
    };
}

std::any Arg(const LuaRef& arg) { return arg ? std::any(arg) : std::any(); }

// Singletons from the Single base live until exit, so a non-owning handle never dangles.
template <class T>
std::shared_ptr<T> Unowned(T* p) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), p);
}

}  // namespace

void RegisterTimerLua(engine::lua::Registry& r) {
    r.Class<Timer>("Timer")
        .ComponentType()
        .Function("DelayDo", [](float d, LuaFunction f) { return Timer::DelayDo(d, FromLua(f)); })
        .Function("DelayDoWithArg",
                  [](float d, LuaRef a, LuaFunction f) { return Timer::DelayDoWithArg(d, Arg(a), FromLua(f)); })
        .Function("DelayDoSafe", [](GO o, float d, LuaFunction f) { return Timer::DelayDoSafe(o, d, FromLua(f)); })
        .Function("DelayDoSafeWithArg",
                  [](GO o, float d, LuaRef a, LuaFunction f) {
                      return Timer::DelayDoSafeWithArg(o, d, Arg(a), FromLua(f));
                  })
        .Function("RepeatDo",
                  [](float d, float i, int32_t t, LuaFunction f) { return Timer::RepeatDo(d, i, t, FromLua(f)); })
        .Function("RepeatDoWithArg",
                  [](float d, float i, int32_t t, LuaRef a, LuaFunction f) {
                      return Timer::RepeatDoWithArg(d, i, t, Arg(a), FromLua(f));
                  })
        .Function("RepeatDoSafe",
                  [](GO o, float d, float i, int32_t t, LuaFunction f) {
                      return Timer::RepeatDoSafe(o, d, i, t, FromLua(f));
                  })
        .Function("RepeatDoSafeWithArg",
                  [](GO o, float d, float i, int32_t t, LuaRef a, LuaFunction f) {
                      return Timer::RepeatDoSafeWithArg(o, d, i, t, Arg(a), FromLua(f));
                  })
        .Method("Pause", [](Timer& self, uint32_t id) { self.Pause(id); })
        .Method("Resume", [](Timer& self, uint32_t id) { self.Resume(id); })
        .Method("Clear", [](Timer& self) { self.Clear(); });

    r.Class<TimerHandle>("TimerHandle")
        .InstanceProperty(
            "Id", [](const TimerHandle& h) { return h.Id(); }, [](TimerHandle& h, uint32_t id) { h.SetId(id); })
        .Method("Alive", [](const TimerHandle& h) { return h.Alive(); })
        .Method("Cancel", [](TimerHandle& h) { h.Cancel(); })
        .Method("Pause", [](TimerHandle& h) { h.Pause(); })
        .Method("Resume", [](TimerHandle& h) { h.Resume(); })
        .InstanceProperty("timerEvent", [](const TimerHandle& h) { return h.timerEvent(); });

    r.Class<TimerEvent>("TimerEvent")
        .Field("Id", &TimerEvent::Id)
        .Field("Times", &TimerEvent::Times)
        .Field("Interval", &TimerEvent::Interval)
        .Field("ExecuteTime", &TimerEvent::ExecuteTime)
        .Field("PausedTime", &TimerEvent::PausedTime)
        .Field("Paused", &TimerEvent::Paused)
        .Method("Execute", [](TimerEvent& e) { e.Execute(); });

    r.Class<LoomTag>("Loom")
        .Function("Initialize", [] { Loom::Initialize(); })
        .Function("QueueOnMainThread",
                  [](LuaFunction f, std::optional<float> seconds) {
                      if (!f) return;
                      Loom::QueueOnMainThread([f] { f.Call<>(); }, seconds.value_or(0.0f));
                  })
        .Property(
            "maxThreads", [] { return Loom::maxThreads.load(); }, [](int32_t n) { Loom::maxThreads = n; })
        .Property("numThreads", [] { return Loom::numThreads.load(); });

    r.Class<DestroyDetector>("DestroyDetector")
        .ComponentType()
        .Function("Get", [](GO o) { return DestroyDetector::Get(o); })
        .InstanceProperty(
            "onDestroy", [](const DestroyDetector&) { return LuaRef(); },
            [](DestroyDetector& d, LuaFunction f) {
                if (!f) d.onDestroy = nullptr;
                else d.onDestroy = [f](const GO& go) { f.Invoke(go); };
            });

    r.Class<StringBuff>("StringBuff")
        .Function("New", [] { return std::make_shared<StringBuff>(); })
        .Property("Instance", [] { return Unowned(StringBuff::Instance()); })
        .Method("Clear", [](StringBuff& b) { b.Clear(); })
        .Method("Add", [](StringBuff& b, std::optional<std::string> t) {
            if (t) b.Add(*t);
        })
        .Method("AddNewLine", [](StringBuff& b, std::optional<std::string> t) { b.AddNewLine(t.value_or("")); })
        .Method("Inert", [](StringBuff& b, int32_t index, std::optional<std::string> t) {
            if (t) b.Inert(index, *t);
        })
        .Method("ToString", [](const StringBuff& b) { return b.ToString(); });
}

}  // namespace angler
