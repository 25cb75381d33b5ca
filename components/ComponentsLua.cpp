// Registration of the scene components' script-facing members.
#include "components/ComponentsLua.h"

#include <optional>
#include <string>

#include "components/AnimationAdapter.h"
#include "components/AnimationEventListener.h"
#include "components/FrameAnimation.h"
#include "components/ParticleLODController.h"
#include "components/ParticleSystemMask.h"
#include "components/RenderTextureTemporary.h"
#include "components/SmoothNormal.h"
#include "components/TemplateLocalize.h"
#include "components/TqSwitchMaterial.h"
#include "engine/lua/Lua.h"
#include "engine/lua/LuaMath.h"

namespace angler {

namespace {

using engine::lua::LuaFunction;

// The Lua function's own identity is the delegate's key, so the same function removes what it added.
AnimEventDelegate Delegate(const LuaFunction& f) {
    // The key stays 0 when the function has no Lua state or cannot be pushed. Otherwise it is the
    // address of the Lua function object, so two Delegate calls on one function give equal keys
    // although each builds its own closure. A script has to keep the function it added: writing
    // the same function text again at removal can create another object with another address.
    uintptr_t key = 0;
    if (lua_State* L = f.State(); L && f.Push(L)) {
        key = reinterpret_cast<uintptr_t>(lua_topointer(L, -1));
        // Push left one value on the Lua stack; without this pop each call would leave the stack
        // one slot higher.
        lua_pop(L, 1);
    }
    // The lambda captures f by value because the delegate is stored in the listener and outlives
    // the reference passed in. For a callback at 0.5 on a clip "run" the script receives
    // ("run_0.5", 0.5, "OnAnimEvent").
    return AnimEventDelegate(
        [f](const engine::AnimationEvent& e) { f.Invoke(e.stringParameter, e.time, e.functionName); }, key);
}

}  // namespace

// The quoted strings are the names scripts use, so renaming a C++ member must leave its string
// alone. Entries added with Function take no object; those added with Method act on the component
// they are called on.
void RegisterComponentsLua(engine::lua::Registry& r) {
    // Levels arrive as plain integers (0 High, 1 Mid, 2 Low) and are cast without a range check;
    // 3, for example, reaches SetLOD as it is and leaves every variant inactive.
    // SetLODByPerformance needs an instance to be called on, yet it applies the stored level to
    // all registered groups, not just that controller's.
    r.Class<ParticleLODController>("ParticleLODController")
        .Base<engine::Component>()
        .ComponentType()
        .Function("SetLodLevel",
                  [](int level) { ParticleLODController::SetLodLevel(static_cast<ParticleLODLevel>(level)); })
        .Function("SyncLOD",
                  [](int level) { ParticleLODController::SyncLOD(static_cast<ParticleLODLevel>(level)); })
        .Method("SetLODByPerformance", &ParticleLODController::SetLODByPerformance);

    // A target set before Start is kept; with none set, Start fills in the component's own
    // RectTransform.
    r.Class<ParticleSystemMask>("ParticleSystemMask")
        .Base<engine::Component>()
        .ComponentType()
        .Field("targetRectTransform", &ParticleSystemMask::targetRectTransform);

    // Each call wraps its Lua function in a new delegate, so removal depends on the key that
    // Delegate derives and not on the delegate object.
    r.Class<AnimationEventListener>("AnimationEventListener")
        .Base<engine::Component>()
        .ComponentType()
        .Method("AddEvent",
                [](AnimationEventListener& l, std::string anim, engine::lua::LuaRef second,
                   std::optional<LuaFunction> third) {
                    // The presence of a third argument picks the overload: with it, the second is
                    // the time and the third the function; without it, the second is the function
                    // itself.
                    if (third) {
                        // The time is narrowed to float, as RemoveEvent's parameter is, because
                        // the event name is built from the single-precision value: 0.1 given to
                        // both calls yields the same float and so the same name. lua_tonumber
                        // gives 0 for a value that is not convertible to a number.
                        float time = 0;
                        if (lua_State* L = second.State(); L && second.Push(L)) {
                            time = static_cast<float>(lua_tonumber(L, -1));
                            lua_pop(L, 1);
                        }
                        return l.AddEvent(anim, time, Delegate(*third));
                    }
                    return l.AddEvent(anim, Delegate(LuaFunction(second)));
                })
        .Method("AddListener", [](AnimationEventListener& l, std::string anim, std::string eventName,
                                  LuaFunction f) { return l.AddListener(anim, eventName, Delegate(f)); })
        .Method("RemoveEvent", [](AnimationEventListener& l, std::string anim, float time,
                                  LuaFunction f) { return l.RemoveEvent(anim, time, Delegate(f)); })
        .Method("RemoveAllListeners", &AnimationEventListener::RemoveAllListeners);

    // The spelling "desingWorld" is part of the script interface; scripts that use it depend on
    // it.
    r.Class<AnimationAdapter>("AnimationAdapter")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Init", &AnimationAdapter::Init)
        .Field("desingWorld", &AnimationAdapter::desingWorld)
        .Field("winWorld", &AnimationAdapter::winWorld)
        .Field("xReverse", &AnimationAdapter::xReverse)
        .Field("yReverse", &AnimationAdapter::yReverse);

    // Play is wrapped in a lambda because a member pointer loses the default argument; the
    // optional lets scripts leave the name out. Fields written here take effect at different
    // times: speed and updateMode are read while playing, but samples changes the playing rate
    // only at the next Play, which computes the frame length. Clearing isPlaying pauses without
    // changing the frame, whereas Stop goes to frame 0.
    r.Class<FrameAnimation>("FrameAnimation")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Play", [](FrameAnimation& f, std::optional<std::string> name) { f.Play(name); })
        .Method("Stop", &FrameAnimation::Stop)
        .Function("SampleAnimation",
                  [](engine::Ref<FrameAnimation> f, float time) {
                      // SampleAnimation needs a real object to bind its reference to, so a
                      // reference with nothing behind it makes the call do nothing.
                      if (FrameAnimation* p = f.get()) FrameAnimation::SampleAnimation(*p, time);
                  })
        .Field("type", &FrameAnimation::type)
        .Field("samples", &FrameAnimation::samples)
        .Field("playOnAwake", &FrameAnimation::playOnAwake)
        .Field("animation", &FrameAnimation::animation)
        .Field("updateMode", &FrameAnimation::updateMode)
        .Field("speed", &FrameAnimation::speed)
        .Field("isPlaying", &FrameAnimation::isPlaying)
        .Field("frameImage", &FrameAnimation::frameImage)
        .Field("frameRenderer", &FrameAnimation::frameRenderer);

    // The format fields are read only inside GetTemporary, so a change shows after
    // ReleaseTemporary followed by GetTemporary. Release before assigning another Image or
    // OutCamera, because ReleaseTemporary detaches the texture from whichever two are set at that
    // moment.
    r.Class<RenderTextureTemporary>("RenderTextureTemporary")
        .Base<engine::Component>()
        .ComponentType()
        .Method("GetTemporary", &RenderTextureTemporary::GetTemporary)
        .Method("ReleaseTemporary", &RenderTextureTemporary::ReleaseTemporary)
        .Field("Image", &RenderTextureTemporary::Image)
        .Field("OutCamera", &RenderTextureTemporary::OutCamera)
        .Field("antiAliasing", &RenderTextureTemporary::antiAliasing)
        .Field("ColorFormat", &RenderTextureTemporary::ColorFormat)
        .Field("depthBuffer", &RenderTextureTemporary::depthBuffer);

    r.Class<TqSwitchMaterial>("TqSwitchMaterial")
        .Base<engine::Component>()
        .ComponentType()
        .Method("Switch", &TqSwitchMaterial::Switch)
        .Method("ResetNormal", &TqSwitchMaterial::ResetNormal)
        .Field("isSwitch", &TqSwitchMaterial::isSwitch);

    // These two expose no members of their own here, only the type and its Component base.
    r.Class<SmoothNormal>("SmoothNormal").Base<engine::Component>().ComponentType();
    r.Class<TemplateLocalize>("TemplateLocalize").Base<engine::Component>().ComponentType();
}

}  // namespace angler
