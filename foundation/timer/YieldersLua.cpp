// YieldersLua: script routines as Lua coroutines driven by one engine routine each, and the waits
// they yield. The Lua thread is kept by a registry reference, so it lives as long as its routine.
#include <map>
#include <optional>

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
    static auto* end = new std::shared_ptr<ScriptWait>(std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::EndOfFrame, 0}));
    static auto* fixed =
        new std::shared_ptr<ScriptWait>(std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::FixedUpdate, 0}));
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

template <class T>
std::shared_ptr<T> TryGet(lua_State* co, int idx) {
    try {
        return engine::lua::Stack<std::shared_ptr<T>>::Get(co, idx);
    } catch (const std::exception&) {
        return nullptr;
    }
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

// One resume of the script's coroutine. Answers the yield, or nothing when the routine ended
// (finished, failed, or its state is gone).
std::optional<Yielded> Resume(const LuaRef& thread, bool first, const LuaFunction& fn) {
    auto core = thread.LockState();
    if (!core) return std::nullopt;
    lua_State* L = thread.State();
    thread.PushRef(L);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (first) {
        if (!fn.Push(co)) return std::nullopt;
    }
    int nres = 0;
    const int status = lua_resume(co, L, 0, &nres);
    if (status == LUA_YIELD) {
        Yielded y = ReadYield(co, nres);
        lua_pop(co, nres);
        if (y.what != Yielded::What::Bad) return y;
        luaL_traceback(L, co, nullptr, 0);
        std::string tb = lua_tostring(L, -1);
        lua_pop(L, 1);
        engine::lua::detail::LogInvokeFailure(LuaError(y.bad, tb));
        return std::nullopt;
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
    return std::nullopt;
}

engine::Routine RunScript(LuaRef thread, LuaFunction fn) {
    bool first = true;
    while (true) {
        std::optional<Yielded> y = Resume(thread, first, fn);
        first = false;
        if (!y) co_return;
        switch (y->what) {
            case Yielded::What::NextFrame:
                co_await engine::NextFrame{};
                break;
            case Yielded::What::Wait:
                switch (y->wait->kind) {
                    case ScriptWait::Kind::Seconds:
                        co_await engine::WaitForSeconds{y->wait->seconds};
                        break;
                    case ScriptWait::Kind::Realtime:
                        co_await engine::WaitForSecondsRealtime{y->wait->seconds};
                        break;
                    case ScriptWait::Kind::EndOfFrame:
                        co_await engine::WaitForEndOfFrame{};
                        break;
                    case ScriptWait::Kind::FixedUpdate:
                        co_await engine::WaitForFixedUpdate{};
                        break;
                    case ScriptWait::Kind::FixedSeconds:
                        co_await Yielders::WaitForFixedSeconds(y->wait->seconds);
                        break;
                }
                break;
            case Yielded::What::Routine: {
                engine::Routine r = y->routine->Take();
                if (r.valid()) co_await std::move(r);
                break;
            }
            case Yielded::What::Operation: {
                auto op = y->operation;
                if (!op->isDone()) co_await engine::WaitUntil{[op] { return op->isDone(); }};
                break;
            }
            case Yielded::What::Coroutine:
                co_await y->coroutine->handle;
                break;
            case Yielded::What::Bad:
                co_return;
        }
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
                  [](float s) { return std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::Realtime, s}); })
        .Function("WaitForFixedSeconds",
                  [](float s) { return std::make_shared<ScriptWait>(ScriptWait{ScriptWait::Kind::FixedSeconds, s}); })
        .Property("EndOfFrame", [] { return Shared(ScriptWait::Kind::EndOfFrame); })
        .Property("FixedUpdate", [] { return Shared(ScriptWait::Kind::FixedUpdate); })
        .Function("StartCoroutine", [](lua_State* L, LuaFunction fn) { return Start(L, std::move(fn)); })
        .Function("StopCoroutine", [](std::shared_ptr<ScriptCoroutine> c) {
            if (c) engine::StopRoutine(c->handle);
        });
    r.Class<ScriptWait>("ScriptWait").InstanceProperty("seconds", [](const ScriptWait& w) { return w.seconds; });
    r.Class<ScriptRoutine>("ScriptRoutine").InstanceProperty("taken", [](const ScriptRoutine& s) { return s.taken(); });
    r.Class<ScriptOperation>("ScriptOperation")
        .InstanceProperty("isDone", [](const ScriptOperation& o) { return o.isDone(); })
        .InstanceProperty("error", [](const ScriptOperation& o) { return o.error(); });
    r.Class<ScriptCoroutine>("ScriptCoroutine")
        .InstanceProperty("running", [](const ScriptCoroutine& c) { return c.running(); });
}

}  // namespace angler
