// Registration of the fish components' script-facing members.
#include "presentation/fishing/FishComponentsLua.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/Lua.h"
#include "presentation/fishing/FishColorProperty.h"
#include "presentation/fishing/FishFollow.h"
#include "presentation/fishing/FishShadow.h"
#include "presentation/fishing/FishSignalReceiver.h"
#include "presentation/fishing/FishingCG.h"

namespace angler {

namespace {
using engine::Vector3;
using engine::lua::LuaFunction;

// An event set by a script: it keeps the function, so that reading the field gives it back.
struct ScriptOutScreen {
    LuaFunction fn;
    void operator()(engine::Ref<FishFollow> follower, Vector3 point) const { fn.Invoke(follower, point); }
};

FishFollow::OnOutScreenEvent FromScript(LuaFunction fn) {
    if (!fn.IsValid()) return nullptr;
    return ScriptOutScreen{std::move(fn)};
}
LuaFunction ToScript(const FishFollow::OnOutScreenEvent& e) {
    const auto* s = e.target<ScriptOutScreen>();
    return s ? s->fn : LuaFunction{};
}

// The argument after self: a transform, or a point given as a table.
template <class F>
void WithTarget(FishFollow& f, lua_State* L, F&& apply) {
    if (lua_istable(L, 2)) {
        apply(f, engine::lua::Stack<Vector3>::Get(L, 2));
    } else {
        apply(f, engine::lua::Stack<engine::Ref<engine::Transform>>::Get(L, 2));
    }
}

// Tag types for the enumeration tables (CS.CameraPriority.Third and the like).
struct CameraPriorityTag {};
struct CameraOrderTag {};
struct RendererTypeTag {};
struct DiscolorationTag {};

ReciverDelegate Receiver(LuaFunction fn) {
    ReciverDelegate d;
    d.script = fn;
    d.invoke = [fn](const std::string& text) { fn.Invoke(text); };
    return d;
}
}  // namespace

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

    r.Class<FishColorProperty>("FishColorProperty")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Translate",
                [](FishColorProperty& f, std::optional<int> type, std::function<void()> onComplete,
                   std::optional<float> delay) {
                    f.Translate(static_cast<uint8_t>(type.value_or(0)), std::move(onComplete), delay.value_or(0));
                })
        .Method("Recover", &FishColorProperty::Recover)
        .Method("FrozenOnOff", &FishColorProperty::FrozenOnOff)
        .InstanceProperty(
            "Color", [](const FishColorProperty& f) { return f.Color(); },
            [](FishColorProperty& f, engine::Color c) { f.SetColor(c); })
        .InstanceProperty(
            "Alpha", [](const FishColorProperty& f) { return f.Alpha(); },
            [](FishColorProperty& f, float a) { f.SetAlpha(a); })
        .InstanceProperty("Translated", [](const FishColorProperty& f) { return f.Translated(); })
        .InstanceProperty("OriginalName", [](const FishColorProperty& f) { return f.OriginalName; })
        .Field("IsNoRecycle", &FishColorProperty::IsNoRecycle)
        .Field("discoloration", &FishColorProperty::discoloration)
        .Field("rendererType", &FishColorProperty::rendererType)
        .Field("HitColor", &FishColorProperty::HitColor)
        .Field("HDRColor", &FishColorProperty::HDRColor)
        .Field("RimColor", &FishColorProperty::RimColor)
        .Field("RimPow", &FishColorProperty::RimPow)
        .Field("duration", &FishColorProperty::duration)
        .Function("Clear", [] { FishColorProperty::Clear(); });
    r.Class<RendererTypeTag>("RendererType").Property("SkinnedMesh", [] { return 0; }).Property("Sprite", [] {
        return 1;
    });
    r.Class<DiscolorationTag>("Discoloration")
        .Property("Normal", [] { return 0; })
        .Property("HDR", [] { return 1; })
        .Property("Rim", [] { return 2; });

    using CameraRef = FishingCG::CameraRef;
    r.Class<FishingCG>("FishingCG")
        .Base<engine::Component>()
        .ComponentType()
        .Function("AddNode",
                  [](CameraRef camera, CameraPriority p, CameraOrder o, int32_t value) {
                      FishingCG::AddNode(camera, p, o, value);
                  })
        .Function("RemoveNode", [](CameraRef camera) { FishingCG::RemoveNode(camera); })
        .Property("cgManager", [] { return FishingCG::cgManager(); })
        .Method("Add2Dict", &FishingCG::Add2Dict)
        .Method("Sort", &FishingCG::Sort)
        .Method("AwakeEditor", &FishingCG::AwakeEditor)
        .Field("CameraData", &FishingCG::CameraData)
        // The overlay stack as it stands, back to front (a copy; empty without camera data).
        .InstanceProperty("CameraStack", [](const FishingCG& cg) {
            engine::Camera* c = cg.CameraData.get();
            std::vector<CameraRef>* stack = c ? c->cameraStack() : nullptr;
            return stack ? *stack : std::vector<CameraRef>{};
        });
    r.Class<FishingCGNode>("FishingCGNode")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddCamera", &FishingCGNode::AddCamera)
        .Method("RemoveCamera", &FishingCGNode::RemoveCamera)
        .Method("EditorAddCamera", &FishingCGNode::EditorAddCamera)
        .Field("CameraData", &FishingCGNode::CameraData)
        .Field("Priority", &FishingCGNode::Priority)
        .Field("Order", &FishingCGNode::Order)
        .Field("OrderValue", &FishingCGNode::OrderValue);
    r.Class<CameraPriorityTag>("CameraPriority")
        .Property("None", [] { return 0; })
        .Property("First", [] { return 1; })
        .Property("Second", [] { return 2; })
        .Property("Third", [] { return 3; })
        .Property("Fourth", [] { return 4; })
        .Property("Fifth", [] { return 5; })
        .Property("Sixth", [] { return 6; })
        .Property("Seventh", [] { return 7; })
        .Property("Eighth", [] { return 8; })
        .Property("Ninth", [] { return 9; })
        .Property("Tenth", [] { return 10; });
    r.Class<CameraOrderTag>("CameraOrder").Property("Static", [] { return 0; }).Property("Dynamic", [] { return 1; });

    r.Class<FishShadow>("FishShadow").Base<engine::Component>().ComponentType();

    r.Class<FishSignalReceiver>("FishSignalReceiver")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddReceiver", [](FishSignalReceiver& s, LuaFunction fn) { s.AddReceiver(Receiver(std::move(fn))); })
        .Method("RemoveReceiver", [](FishSignalReceiver& s, LuaFunction fn) { s.RemoveReceiver(Receiver(std::move(fn))); })
        .Method("RemoveAllReceiver", &FishSignalReceiver::RemoveAllReceiver)
        .Method("OnReceive", [](FishSignalReceiver& s, std::string text) { s.OnReceive(text); });
}

}  // namespace angler
