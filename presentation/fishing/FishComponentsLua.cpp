// Registration of the fish components' script-facing members.
#include "presentation/fishing/FishComponentsLua.h"

#include <string>

#include "engine/lua/Lua.h"
#include "presentation/fishing/FishFollow.h"
#include "presentation/fishing/FishSignalReceiver.h"

namespace angler {

namespace {
using engine::Vector3;
using engine::lua::LuaFunction;

// An event set by a script: it keeps the function, so that reading the field gives it back.
struct ScriptOutScreen {
    // The wrapper is a named type because ToScript has to ask the std::function for it by type,
    // which an unnamed lambda type would not allow.
    LuaFunction fn;
    void operator()(engine::Ref<FishFollow> follower, Vector3 point) const { fn.Invoke(follower, point); }
};

// An invalid function becomes an empty event, not a wrapper around nothing. FishFollow tests the
// event before its play-area check, so a wrapper would count as set and stop the following.
FishFollow::OnOutScreenEvent FromScript(LuaFunction fn) {
    if (!fn.IsValid()) return nullptr;
    return ScriptOutScreen{std::move(fn)};
}
// The lookup gives null both for an empty event and for one set from C++ with another callable;
// the script reads an invalid function in either case.
LuaFunction ToScript(const FishFollow::OnOutScreenEvent& e) {
    const auto* s = e.target<ScriptOutScreen>();
    return s ? s->fn : LuaFunction{};
}

// The argument after self: a transform, or a point given as a table.
template <class F>
void WithTarget(FishFollow& f, lua_State* L, F&& apply) {
    // Index 1 is the follower itself. Whatever is not a table goes to the transform reader.
    // `apply` is generic, so each branch picks its own overload of the setter.
    if (lua_istable(L, 2)) {
        apply(f, engine::lua::Stack<Vector3>::Get(L, 2));
    } else {
        apply(f, engine::lua::Stack<engine::Ref<engine::Transform>>::Get(L, 2));
    }
}

// The function is stored beside the closure because two closures cannot be compared, while removal
// has to find the receiver by the script's function.
ReciverDelegate Receiver(LuaFunction fn) {
    ReciverDelegate d;
    d.script = fn;
    d.invoke = [fn](const std::string& text) { fn.Invoke(text); };
    return d;
}
}  // namespace

// The fields are written directly, without the setters. A script that assigns `target` does not
// turn `follow` on or move the object at once; SetTarget does both.
void RegisterFishComponentsLua(engine::lua::Registry& r) {
    r.Class<FishFollow>("FishFollow")
        .Base<engine::Component>()
        .ComponentType()
        .Method("SetTarget",
                [](FishFollow& f, lua_State* L) { WithTarget(f, L, [](FishFollow& ff, auto v) { ff.SetTarget(v); }); })
        .Method("SetTarget2",
                [](FishFollow& f, lua_State* L) { WithTarget(f, L, [](FishFollow& ff, auto v) { ff.SetTarget2(v); }); })
        .Method("Recover", &FishFollow::Recover)
        .Field("length", &FishFollow::length)
        .Field("lockZ", &FishFollow::lockZ)
        .Field("worldMax", &FishFollow::worldMax)
        .Field("worldUp", &FishFollow::worldUp)
        .Field("z", &FishFollow::z)
        .Field("target", &FishFollow::target)
        .Field("target2", &FishFollow::target2)
        .Field("follow", &FishFollow::follow)
        .Field("link", &FishFollow::link)
        .Field("linkPos", &FishFollow::linkPos)
        .InstanceProperty(
            "OnTargetOutScreen", [](const FishFollow& f) { return ToScript(f.OnTargetOutScreen); },
            [](FishFollow& f, LuaFunction fn) { f.OnTargetOutScreen = FromScript(std::move(fn)); })
        .InstanceProperty(
            "OnTarget2OutScreen", [](const FishFollow& f) { return ToScript(f.OnTarget2OutScreen); },
            [](FishFollow& f, LuaFunction fn) { f.OnTarget2OutScreen = FromScript(std::move(fn)); });

    // RemoveReceiver builds a fresh delegate from the function, so a match has to rest on the
    // function held in it, not on the delegate object.
    r.Class<FishSignalReceiver>("FishSignalReceiver")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddReceiver", [](FishSignalReceiver& s, LuaFunction fn) { s.AddReceiver(Receiver(std::move(fn))); })
        .Method("RemoveReceiver", [](FishSignalReceiver& s, LuaFunction fn) { s.RemoveReceiver(Receiver(std::move(fn))); })
        .Method("RemoveAllReceiver", &FishSignalReceiver::RemoveAllReceiver)
        .Method("OnReceive", [](FishSignalReceiver& s, std::string text) { s.OnReceive(text); });
}

}  // namespace angler
