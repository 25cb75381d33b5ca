// TimelineLua: registration of the timeline tracks' classes (see TimelineLua.h).
#include "timeline/TimelineLua.h"

#include "engine/lua/Lua.h"
#include "timeline/AdjustAnimation.h"
#include "timeline/CustomSignal.h"
#include "timeline/LoopControl.h"
#include "timeline/SignalManager.h"
#include "timeline/TimeDilation.h"
#include "timeline/TimelineWrapper.h"
#include "timeline/TransformTween.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using engine::lua::Registry;

// Publishes the timeline classes to Lua: behaviours with their fields, clips and tracks with
// constructors, and the signal registry with its tables. Three templates cover the shapes that
// repeat (clips, tracks and keyed animation channels), and one long function applies them and adds
// what is special to each class. Script arguments that may be nil come in as optionals or raw
// pointers and are turned into empty strings or empty references, which the C++ side then handles.
// Tables are built by hand on the Lua stack and returned as references.
template <class Clip, class B>
auto ClipClass(Registry& r, const char* name) {
    // The class builder is returned so that a caller can chain further properties onto the clip.
    // The template getter hands out the shared pointer itself, so a script that edits the result
    // edits the clip's own template; the setter takes a pointer to the clip's own behaviour type
    // B.
    return r.Class<Clip>(name)
        .template Base<engine::PlayableAsset>()
        .Function("New", [] { return engine::Object::Create<Clip>(); })
        .InstanceProperty(
            "template", [](const Clip& c) { return c.template_; },
            [](Clip& c, std::shared_ptr<B> b) { c.template_ = std::move(b); });
}

// Registers a track with the engine's track base and a New that takes an optional name; a nil name
// creates the track with an empty one. Unlike ClipClass it returns nothing, so there is no
// chaining after it.
template <class Track>
void TrackClass(Registry& r, const char* name) {
    r.Class<Track>(name).template Base<engine::TrackAsset>().Function("New", [](std::optional<std::string> n) {
        return engine::Object::Create<Track>(n.value_or(""));
    });
}

// Registers one keyed channel, where V is the value type stored under each time key and has to fit
// Node's Datas, since the getter, the setter and SetData all convert through it. No New is
// registered for these classes.
template <class Node, class V>
void ChannelClass(Registry& r, const char* name) {
    r.Class<Node>(name)
        .Variable("ErrorVal", &Node::ErrorVal)
        .InstanceProperty(
            "Datas",
            [](const Node& n, lua_State* L) {
                // Builds a new table at each read, sized for the entries as hash slots. A script
                // that changes the table changes only its copy, and has to assign it back or use
                // SetData.
                lua_createtable(L, 0, static_cast<int>(n.Datas.size()));
                for (const auto& [k, v] : n.Datas.entries()) {
                    // A key that passed through a float parameter comes back with float precision:
                    // 0.5 is exact, but 0.1 returns as about 0.1000000015, so looking it up in Lua
                    // with the literal 0.1 misses.
                    lua_pushnumber(L, k);
                    engine::lua::Push(L, v);
                    // The value is on top, the key below it and the table third from the top; the
                    // call pops key and value and leaves the table for the next round.
                    lua_rawset(L, -3);
                }
                // The reference is taken while the table is still on the stack; the pop then
                // leaves the stack as it was found.
                LuaRef t = LuaRef::FromStack(L, -1);
                lua_pop(L, 1);
                return t;
            },
            [](Node& n, LuaTable t) {
                // Old keys go first, so assigning a table replaces the channel's data instead of
                // merging into it.
                n.Datas.clear();
                for (auto& [k, v] : t.Entries<float, V>()) n.Datas.Set(k, v);
            })
        .Method("SetData", [](Node& n, float key, V value) { n.Datas.Set(key, value); })
        .Method("RemoveData", [](Node& n, float key) { return n.Datas.Remove(key); })
        .Method("Evaluate", [](const Node& n, float t) { return n.Evaluate(t); })
        .Method("OnBeforeSerialize", [](Node& n) { n.OnBeforeSerialize(); })
        .Method("OnAfterDeserialize", [](Node& n) { n.OnAfterDeserialize(); });
}

}  // namespace

// Runs through the classes group by group, with TimelineBehaviourBase ahead of the behaviours that
// name it as their base. The quoted names are what scripts see, so changing one breaks the scripts
// that use it even though the C++ code still builds.
void RegisterTimelineLua(Registry& r) {
    using engine::PlayableDirector;
    using engine::Ref;

    // Clip has a getter only, because the track's mixer sets it. Tag and ResetData are open to
    // scripts on every behaviour that has this class as its base.
    r.Class<TimelineBehaviourBase>("TimelineBehaviourBase")
        .Base<engine::PlayableBehaviour>()
        .Function("GetAlive",
                  [](PlayableDirector* d, std::optional<std::string> tag) {
                      // A nil tag becomes the empty string, which GetAlive takes as no filter; a
                      // nil director becomes an empty reference, for which the answer is an empty
                      // list.
                      return TimelineBehaviourBase::GetAlive(Ref<PlayableDirector>(d), tag.value_or(""));
                  })
        .Method("ResetData", &TimelineBehaviourBase::ResetData)
        .Field("Tag", &TimelineBehaviourBase::Tag)
        .InstanceProperty("Clip", [](const TimelineBehaviourBase& b) { return b.Clip; });

    // The registry is made of static members, so scripts call it through the class and there is no
    // New. Seq and NeedResetCnt are bound to the live variables: lowering NeedResetCnt below Seq
    // makes the next accepted registration renumber.
    r.Class<SignalManager>("SignalManager")
        .Function("Register",
                  [](PlayableDirector* d, std::optional<std::string> msgName, LuaFunction fn) -> int64_t {
                      // Left empty when the function is not valid, and Register answers an empty
                      // callback with -1.
                      SignalManager::Callback cb;
                      if (fn.IsValid()) {
                          // An inert function (its state disposed) is an empty callback; a script
                          // error reaches Notify's caller.
                          cb = [fn](const std::shared_ptr<engine::PlayableBehaviour>& b, const std::string& params) {
                              // Tested again at each call, since the Lua state may have been
                              // disposed after the registration. The captured copy of the function
                              // lives as long as the callback does.
                              if (fn.IsValid()) fn.Call<>(b, params);
                          };
                      }
                      // A nil name or nil director takes the same path as an empty one: Register
                      // changes nothing and returns -1.
                      return SignalManager::Register(Ref<PlayableDirector>(d), msgName.value_or(""), std::move(cb));
                  })
        .Function("Notify",
                  [](PlayableDirector* d, std::optional<std::string> msgName,
                     std::shared_ptr<engine::PlayableBehaviour> b, std::optional<std::string> params) {
                      // Nil params reach the callback as an empty string, while a nil name,
                      // director or behaviour ends in a logged warning with no call.
                      SignalManager::Notify(Ref<PlayableDirector>(d), msgName.value_or(""), b, params.value_or(""));
                  })
        .Function("Remove", [](int64_t id) { SignalManager::Remove(id); })
        .Function("RemoveAll", [] { SignalManager::RemoveAll(); })
        .Variable("Seq", &SignalManager::Seq)
        .Variable("NeedResetCnt", &SignalManager::NeedResetCnt)
        // key -> {director = ..., id = ...}; assigning a table of the same shape replaces the map.
        .Property(
            "KVWithIDs",
            [](lua_State* L) {
                // The result is a snapshot in a new table; edits to it reach the registry only
                // when the script assigns the table back to KVWithIDs.
                lua_createtable(L, 0, static_cast<int>(SignalManager::KVWithIDs.size()));
                for (const auto& [key, e] : SignalManager::KVWithIDs.entries()) {
                    // The key goes down before its value is built, because the raw set below
                    // expects the key directly under the value.
                    engine::lua::Push(L, key);
                    lua_createtable(L, 0, 2);
                    engine::lua::Push(L, e.director);
                    // Takes the director off the top and stores it in the inner table, now one
                    // below; the id follows in the same way.
                    lua_setfield(L, -2, "director");
                    lua_pushinteger(L, e.id);
                    lua_setfield(L, -2, "id");
                    // By now the stack holds the outer table, the key and the inner table, so -3
                    // is the outer one; key and inner table are popped.
                    lua_rawset(L, -3);
                }
                LuaRef t = LuaRef::FromStack(L, -1);
                lua_pop(L, 1);
                return t;
            },
            [](LuaTable t) {
                // Filled aside and moved in at the end, so the old map stays whole until the
                // entire script table has been read. Event and Seq are not touched, so an id in
                // the table needs a callback that is already in Event for Notify to reach it. Lua
                // tables keep no insertion order, so the map's order may no longer be that of
                // registration.
                SignalManager::KeyTable table;
                for (auto& [key, entry] : t.Entries<std::string, LuaTable>()) {
                    table.Add(key, {entry.RawGet<Ref<PlayableDirector>>("director"), entry.RawGet<int64_t>("id")});
                }
                SignalManager::KVWithIDs = std::move(table);
            });

    // No New is registered; scripts begin with InitDirectorInfo, whose lambda only turns the raw
    // pointer into a reference. The two lookups take their names by value, converted from Lua
    // strings.
    r.Class<TimelineWrapper>("TimelineWrapper")
        .Function("InitDirectorInfo",
                  [](PlayableDirector* d) { return TimelineWrapper::InitDirectorInfo(Ref<PlayableDirector>(d)); })
        .Method("GetTrackAsset", [](const TimelineWrapper& w, std::string key) { return w.GetTrackAsset(key); })
        .Method("GetClipAsset", [](const TimelineWrapper& w, std::string output, std::string clip) {
            return w.GetClipAsset(output, clip);
        });

    // Signals.
    r.Class<CustomSignalBehaviour>("CustomSignalBehaviour")
        .Base<TimelineBehaviourBase>()
        .Field("MsgName", &CustomSignalBehaviour::MsgName)
        .Field("Params", &CustomSignalBehaviour::Params)
        .Field("ExecAtBeginFrame", &CustomSignalBehaviour::ExecAtBeginFrame)
        .Field("PauseAfterExec", &CustomSignalBehaviour::PauseAfterExec);
    // Adds the clip's behaviour to what ClipClass gives; it has a getter and no setter, so a
    // script can work on the behaviour but not swap it.
    ClipClass<CustomSignalClip, CustomSignalBehaviour>(r, "CustomSignalClip")
        .InstanceProperty("behaviour", [](const CustomSignalClip& c) { return c.behaviour; });
    // Mixers get a name and a base, with no constructor. The base is the engine's behaviour class,
    // so Tag, Clip and ResetData are not offered on them.
    r.Class<CustomSignalMixerBehaviour>("CustomSignalMixerBehaviour").Base<engine::PlayableBehaviour>();
    TrackClass<CustomSignalTrack>(r, "CustomSignalTrack");

    // Loop control.
    r.Class<LoopControlBehaviour>("LoopControlBehaviour")
        .Base<TimelineBehaviourBase>()
        .Field("LoopTimes", &LoopControlBehaviour::LoopTimes)
        .Field("EnterNextLoopWaitSec", &LoopControlBehaviour::EnterNextLoopWaitSec)
        .Field("InteruptLoopWaitSec", &LoopControlBehaviour::InteruptLoopWaitSec)
        .Field("EnableJump", &LoopControlBehaviour::EnableJump)
        .Field("JumpTo", &LoopControlBehaviour::JumpTo)
        .Field("EnablePause", &LoopControlBehaviour::EnablePause)
        .Field("Break", &LoopControlBehaviour::Break)
        .Field("m_BeginTime", &LoopControlBehaviour::m_BeginTime);
    // The running counters are not bound, only the settings and m_BeginTime. A LoopTimes written
    // after the first play therefore takes effect once ResetData is called or the current run
    // ends.
    ClipClass<LoopControlClip, LoopControlBehaviour>(r, "LoopControlClip")
        .InstanceProperty("behaviour", [](const LoopControlClip& c) { return c.behaviour; });
    r.Class<LoopControlMixerBehaviour>("LoopControlMixerBehaviour").Base<engine::PlayableBehaviour>();
    TrackClass<LoopControlTrack>(r, "LoopControlTrack");

    // Time dilation.
    r.Class<TimeDilation>("TimeDilation").Base<engine::Component>().ComponentType().Field("Scale", &TimeDilation::Scale);
    // On the behaviour, Dilation is the resolved component itself, so assigning another one
    // changes the scale used from the mixer's next frame.
    r.Class<TimeDilationBehaviour>("TimeDilationBehaviour")
        .Base<TimelineBehaviourBase>()
        .Field("Dilation", &TimeDilationBehaviour::Dilation);
    // On the clip, the same word stands for the exposed name, a string. Writing it affects nodes
    // created afterwards, because the name is resolved only when a node is made.
    ClipClass<TimeDilationClip, TimeDilationBehaviour>(r, "TimeDilationClip")
        .InstanceProperty(
            "Dilation", [](const TimeDilationClip& c) { return c.Dilation.exposedName.name; },
            [](TimeDilationClip& c, std::string n) { c.Dilation.exposedName = std::move(n); });
    // The mixer reads defaultTimeScale on every frame, so a script's change shows on the next one.
    // With a default of 0.5 and one clip at weight 0.25 and scale 2, the speed is 0.5 + 0.75 * 0.5
    // = 0.875.
    r.Class<TimeDilationMixerBehaviour>("TimeDilationMixerBehaviour")
        .Base<engine::PlayableBehaviour>()
        .Field("defaultTimeScale", &TimeDilationMixerBehaviour::defaultTimeScale);
    TrackClass<TimeDilationTrack>(r, "TimeDilationTrack");

    // Transform tweens.
    r.Class<TransformTweenBehaviour>("TransformTweenBehaviour")
        .Base<TimelineBehaviourBase>()
        .InstanceProperty(
            "startName", [](const TransformTweenBehaviour& b) { return b.startName.name; },
            [](TransformTweenBehaviour& b, std::string n) { b.startName = std::move(n); })
        .InstanceProperty(
            "endName", [](const TransformTweenBehaviour& b) { return b.endName.name; },
            [](TransformTweenBehaviour& b, std::string n) { b.endName = std::move(n); })
        .Field("startLocation", &TransformTweenBehaviour::startLocation)
        .Field("endLocation", &TransformTweenBehaviour::endLocation)
        .Field("tweenPosition", &TransformTweenBehaviour::tweenPosition)
        .Field("tweenRotation", &TransformTweenBehaviour::tweenRotation)
        .Field("tweenType", &TransformTweenBehaviour::tweenType)
        .Field("customStartingSpeed", &TransformTweenBehaviour::customStartingSpeed)
        .Field("customEndingSpeed", &TransformTweenBehaviour::customEndingSpeed)
        .Field("inverseDuration", &TransformTweenBehaviour::inverseDuration)
        .Field("startingPosition", &TransformTweenBehaviour::startingPosition)
        .Field("startingRotation", &TransformTweenBehaviour::startingRotation)
        .Field("offsetPosition", &TransformTweenBehaviour::offsetPosition)
        .Field("offsetRotation", &TransformTweenBehaviour::offsetRotation)
        .Field("clipController", &TransformTweenBehaviour::clipController);
    // As with time dilation, startLocation and endLocation are exposed names on the clip, though
    // the behaviour binds fields of the same names directly.
    ClipClass<TransformTweenClip, TransformTweenBehaviour>(r, "TransformTweenClip")
        .InstanceProperty(
            "startLocation", [](const TransformTweenClip& c) { return c.startLocation.exposedName.name; },
            [](TransformTweenClip& c, std::string n) { c.startLocation.exposedName = std::move(n); })
        .InstanceProperty(
            "endLocation", [](const TransformTweenClip& c) { return c.endLocation.exposedName.name; },
            [](TransformTweenClip& c, std::string n) { c.endLocation.exposedName = std::move(n); });
    r.Class<TransformTweenMixerBehaviour>("TransformTweenMixerBehaviour").Base<engine::PlayableBehaviour>();
    TrackClass<TransformTweenTrack>(r, "TransformTweenTrack");

    // This behaviour has no location fields; its end pose is open to scripts as endingPosition and
    // endingRotation, next to the starting pair.
    r.Class<CustomTransformTweenBehaviour>("CustomTransformTweenBehaviour")
        .Base<TimelineBehaviourBase>()
        .Field("tweenPosition", &CustomTransformTweenBehaviour::tweenPosition)
        .Field("tweenRotation", &CustomTransformTweenBehaviour::tweenRotation)
        .Field("tweenType", &CustomTransformTweenBehaviour::tweenType)
        .Field("customStartingSpeed", &CustomTransformTweenBehaviour::customStartingSpeed)
        .Field("customEndingSpeed", &CustomTransformTweenBehaviour::customEndingSpeed)
        .Field("inverseDuration", &CustomTransformTweenBehaviour::inverseDuration)
        .Field("startingPosition", &CustomTransformTweenBehaviour::startingPosition)
        .Field("startingRotation", &CustomTransformTweenBehaviour::startingRotation)
        .Field("endingPosition", &CustomTransformTweenBehaviour::endingPosition)
        .Field("endingRotation", &CustomTransformTweenBehaviour::endingRotation)
        .Field("q_StartingRotation", &CustomTransformTweenBehaviour::q_StartingRotation)
        .Field("q_EndingRotation", &CustomTransformTweenBehaviour::q_EndingRotation)
        .Field("clipController", &CustomTransformTweenBehaviour::clipController);
    ClipClass<CustomTransformTweenClip, CustomTransformTweenBehaviour>(r, "CustomTransformTweenClip")
        .InstanceProperty("behaviour", [](const CustomTransformTweenClip& c) { return c.behaviour; });
    r.Class<CustomTransformTweenMixerBehaviour>("CustomTransformTweenMixerBehaviour").Base<engine::PlayableBehaviour>();
    TrackClass<CustomTransformTweenTrack>(r, "CustomTransformTweenTrack");

    // Adjust animation.
    ChannelClass<AdjustAnimationNodeVec, engine::Vector3>(r, "AdjustAnimationNodeVec");
    // Same members as the vector channel above, with quaternions going through the Datas table and
    // SetData.
    ChannelClass<AdjustAnimationNodeQuaternion, engine::Quaternion>(r, "AdjustAnimationNodeQuaternion");
    r.Class<AdjustAnimationAsset>("AdjustAnimationAsset")
        .Base<engine::Object>()
        .Function("New", [] { return engine::Object::Create<AdjustAnimationAsset>(); })
        .Function("GetTimestamp", &AdjustAnimationAsset::GetTimestamp)
        .Function("GetDateTime", &AdjustAnimationAsset::GetDateTime)
        .Field("Duration", &AdjustAnimationAsset::Duration)
        .Field("CreateTime", &AdjustAnimationAsset::CreateTime)
        .Field("Reverse", &AdjustAnimationAsset::Reverse)
        .Field("Position", &AdjustAnimationAsset::Position)
        .Field("Scale", &AdjustAnimationAsset::Scale)
        .Field("Rotation", &AdjustAnimationAsset::Rotation)
        // Evaluate(t, isPosition): a position or scale; Evaluate(t): a rotation.
        .Method("Evaluate",
                [](const AdjustAnimationAsset& a, float t, std::optional<bool> isPosition, lua_State* L) {
                    // What counts is whether the argument was given, not its value: Evaluate(1.5,
                    // false) still takes the two-argument form, while Evaluate(1.5) gives a
                    // rotation. The two forms push different types, which is why the lambda
                    // returns a generic reference.
                    if (isPosition) engine::lua::Push(L, a.Evaluate(t, *isPosition));
                    else engine::lua::Push(L, a.Evaluate(t));
                    LuaRef v = LuaRef::FromStack(L, -1);
                    lua_pop(L, 1);
                    return v;
                })
        .Method("OnBeforeSerialize", [](AdjustAnimationAsset& a) { a.OnBeforeSerialize(); })
        .Method("OnAfterDeserialize", [](AdjustAnimationAsset& a) { a.OnAfterDeserialize(); })
        // The stored form as text, and back (the reason of a refused text; empty on success).
        .Method("Save", [](AdjustAnimationAsset& a) { return engine::DataAssetSerializer::Save(a); })
        .Method("Load", [](AdjustAnimationAsset& a, std::string text) { return engine::DataAssetSerializer::Load(a, text); });
    r.Class<AdjustAnimationBehaviour>("AdjustAnimationBehaviour")
        .Base<TimelineBehaviourBase>()
        .Field("AnimationAsset", &AdjustAnimationBehaviour::AnimationAsset);
    // Only New and template here, with no behaviour property; the asset to play is set through the
    // template's AnimationAsset.
    ClipClass<AdjustAnimationClip, AdjustAnimationBehaviour>(r, "AdjustAnimationClip");
    r.Class<AdjustAnimationMixerBehaviour>("AdjustAnimationMixerBehaviour").Base<engine::PlayableBehaviour>();
    TrackClass<AdjustAnimationTrack>(r, "AdjustAnimationTrack");
}

// Passes on the function's address and registers no class itself; the classes appear when the
// global registry calls the function with a Registry to fill.
void InstallTimelineLua() { engine::lua::Registry::Global().Add(&RegisterTimelineLua); }

}  // namespace angler
