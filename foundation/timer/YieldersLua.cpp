// YieldersLua: script routines as Lua coroutines driven by one engine routine each, and the waits
// they yield. The Lua thread is kept by a registry reference, so it lives as long as its routine.
#include <map>

#include "engine/core/Application.h"
#include "engine/lua/Lua.h"
#include "foundation/timer/ScriptRoutine.h"
#include "foundation/timer/Yielders.h"

namespace angler {
namespace {

using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;

// One shared wait per exact duration, like the engine-side cache (which it also fills).
std::shared_ptr<ScriptWait> SharedSeconds(float seconds) {
    static auto* cache = new std::map<float, std::shared_ptr<ScriptWait>>();
    (void)Yielders::WaitForSeconds(seconds);
    auto& slot = (*cache)[seconds];
    if (!slot) slot = std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::Seconds, seconds});
    return slot;
}

std::shared_ptr<ScriptWait> Shared(ScriptWait::Kind kind) {
    static auto* end = new std::shared_ptr<ScriptWait>(
        std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::EndOfFrame, 0}));
    static auto* fixed = new std::shared_ptr<ScriptWait>(
        std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::FixedUpdate, 0}));
    return kind == ScriptWait::Kind::EndOfFrame ? *end : *fixed;
}

// What one yield asks for, read off the coroutine's stack.
struct Yielded {
    enum class What { NextFrame, Wait, Routine, Operation, Coroutine, Bad } what = What::NextFrame;
    std::shared_ptr<ScriptWait> wait;
    std::shared_ptr<ScriptRoutine> routine;
    std::shared_ptr<ScriptOperation> operation;
    std::shared_ptr<ScriptCoroutine> coroutine;
    std::string bad;
};

// The host object at idx when it is a T, else null (no error: the caller tries the next kind).
template <class T>
std::shared_ptr<T> TryGet(lua_State* co, int idx) {
    engine::lua::InstanceHolder* h = engine::lua::ToHolder(co, idx);
    const engine::lua::ClassInfo* want = engine::lua::ClassOf<T>::info;
    if (h == nullptr || want == nullptr || !engine::lua::IsSameOrDerived(h->cls(), want)) return nullptr;
    return engine::lua::Stack<std::shared_ptr<T>>::Get(co, idx);
}

Yielded ReadYield(lua_State* co, int nres) {
    Yielded y;
    if (nres == 0 || lua_isnil(co, -nres)) return y;
    const int idx = lua_absindex(co, -nres);
    if (lua_type(co, idx) == LUA_TUSERDATA) {
        if ((y.wait = TryGet<ScriptWait>(co, idx))) return y.what = Yielded::What::Wait, y;
        if ((y.routine = TryGet<ScriptRoutine>(co, idx))) return y.what = Yielded::What::Routine, y;
        if ((y.operation = TryGet<ScriptOperation>(co, idx))) return y.what = Yielded::What::Operation, y;
        if ((y.coroutine = TryGet<ScriptCoroutine>(co, idx))) return y.what = Yielded::What::Coroutine, y;
    }
    y.what = Yielded::What::Bad;
    y.bad = std::string("a script routine cannot wait on a ") + luaL_typename(co, idx);
    return y;
}

// One resume of the script's coroutine: true with what it yielded in y, false when the routine has
// ended (finished, failed, or its state is gone).
bool Resume(const LuaRef& thread, bool first, const LuaFunction& fn, Yielded& y) {
    auto core = thread.LockState();
    if (!core) return false;
    lua_State* L = thread.State();
    thread.PushRef(L);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (first) {
        if (!fn.Push(co)) return false;
    }
    int nres = 0;
    const int status = lua_resume(co, L, 0, &nres);
    if (status == LUA_YIELD) {
        y = ReadYield(co, nres);
        lua_pop(co, nres);
        if (y.what != Yielded::What::Bad) return true;
        luaL_traceback(L, co, nullptr, 0);
        std::string tb = lua_tostring(L, -1);
        lua_pop(L, 1);
        engine::lua::detail::LogInvokeFailure(LuaError(y.bad, tb));
        return false;
    }
    if (status != LUA_OK) {
        const char* m = lua_tostring(co, -1);
        std::string message = m ? m : "(error object is not a string)";
        luaL_traceback(L, co, nullptr, 0);
        std::string tb = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_settop(co, 0);
        engine::lua::detail::LogInvokeFailure(LuaError(message, tb));
    }
    return false;
}

// One small routine per kind of wait, each with its values as parameters (kept in its own frame):
// the script's routine awaits the one that its yield asks for.
engine::Routine NextFrameWait() {
    co_await engine::NextFrame{};
}
engine::Routine SecondsWait(float s) {
    co_await engine::WaitForSeconds{s};
}
engine::Routine RealtimeWait(float s) {
    co_await engine::WaitForSecondsRealtime{s};
}
engine::Routine EndOfFrameWait() {
    co_await engine::WaitForEndOfFrame{};
}
engine::Routine FixedUpdateWait() {
    co_await engine::WaitForFixedUpdate{};
}
engine::Routine FixedSecondsWait(float s) {
    co_await Yielders::WaitForFixedSeconds(s);
}
engine::Routine OperationWait(std::shared_ptr<ScriptOperation> op) {
    const engine::WaitUntil until([op] { return op->isDone(); });
    if (!op->isDone()) co_await until;
}
engine::Routine CoroutineWait(engine::Coroutine c) {
    co_await c;
}
engine::Routine HostRoutineWait(std::shared_ptr<ScriptRoutine> r) {
    engine::Routine routine = r->Take();
    if (routine.valid()) co_await std::move(routine);
}

engine::Routine Await(const Yielded& y) {
    switch (y.what) {
        case Yielded::What::Wait:
            switch (y.wait->kind) {
                case ScriptWait::Kind::Seconds:
                    return SecondsWait(y.wait->seconds);
                case ScriptWait::Kind::Realtime:
                    return RealtimeWait(y.wait->seconds);
                case ScriptWait::Kind::EndOfFrame:
                    return EndOfFrameWait();
                case ScriptWait::Kind::FixedUpdate:
                    return FixedUpdateWait();
                case ScriptWait::Kind::FixedSeconds:
                    return FixedSecondsWait(y.wait->seconds);
            }
            return NextFrameWait();
        case Yielded::What::Routine:
            return HostRoutineWait(y.routine);
        case Yielded::What::Operation:
            return OperationWait(y.operation);
        case Yielded::What::Coroutine:
            return CoroutineWait(y.coroutine->handle);
        default:
            return NextFrameWait();
    }
}

engine::Routine RunScript(LuaRef thread, LuaFunction fn) {
    Yielded y;
    bool first = true;
    while (Resume(thread, first, fn, y)) {
        first = false;
        co_await Await(y);
    }
}

std::shared_ptr<ScriptCoroutine> Start(lua_State* L, LuaFunction fn) {
    if (!fn.IsValid()) throw std::invalid_argument("StartCoroutine needs a function");
    lua_newthread(L);
    LuaRef thread = LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
    auto handle = std::make_shared<ScriptCoroutine>();
    handle->handle = engine::StartRoutine(RunScript(std::move(thread), std::move(fn)));
    return handle;
}

}  // namespace

void RegisterYieldersLua(engine::lua::Registry& r) {
    struct YieldersTag {};
    r.Class<YieldersTag>("Yielders")
        .Function("WaitForSeconds", [](float s) { return SharedSeconds(s); })
        .Function("WaitForSecondsRealtime",
                  [](float s) {
                      return std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::Realtime, s});
                  })
        .Function("WaitForFixedSeconds",
                  [](float s) {
                      return std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::FixedSeconds, s});
                  })
        .Property("EndOfFrame", [] { return Shared(ScriptWait::Kind::EndOfFrame); })
        .Property("FixedUpdate", [] { return Shared(ScriptWait::Kind::FixedUpdate); })
        .Function("StartCoroutine", [](lua_State* L, LuaFunction fn) { return Start(L, std::move(fn)); })
        .Function("StopCoroutine", [](std::shared_ptr<ScriptCoroutine> c) {
            if (c) engine::StopRoutine(c->handle);
        });
    r.Class<ScriptWait>("ScriptWait").InstanceProperty("seconds", [](const ScriptWait& w) {
        return w.seconds;
    });
    r.Class<ScriptRoutine>("ScriptRoutine").InstanceProperty("taken", [](const ScriptRoutine& s) {
        return s.taken();
    });
    r.Class<ScriptOperation>("ScriptOperation")
        .InstanceProperty("isDone", [](const ScriptOperation& o) { return o.isDone(); })
        .InstanceProperty("error", [](const ScriptOperation& o) { return o.error(); });
    r.Class<ScriptCoroutine>("ScriptCoroutine").InstanceProperty("running", [](const ScriptCoroutine& c) {
        return c.running();
    });
}

}  // namespace angler
