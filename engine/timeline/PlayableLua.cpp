// PlayableLua: registration of the engine's timeline classes (see PlayableLua.h).
#include "engine/timeline/PlayableLua.h"

#include "engine/lua/Lua.h"
#include "engine/timeline/PlayableDirector.h"

namespace engine::lua {

// Registers the timeline classes with the Lua registry, from clips and tracks up to the director.
// A script makes a timeline and its clips with New, adds clips to tracks and tracks to the
// timeline, then hands the timeline to a director and plays it. The bindings keep no state: each
// forwards to the C++ object, so the director's rules on nested calls hold for scripts as well.
// Enums cross the border as plain integers, and raw object pointers are wrapped in Ref before they
// are passed on.
void RegisterPlayableLua(Registry& r) {
    r.Class<PlayableBehaviour>("PlayableBehaviour");

    r.Class<PlayableAsset>("PlayableAsset").Base<Object>();

    // Clips are held by shared_ptr, the same objects a built graph refers to. A script that
    // changes start or duration therefore affects the next evaluation, while the director's
    // duration stays as built until RebuildGraph.
    r.Class<TimelineClip>("TimelineClip")
        .Function("New", [] { return std::make_shared<TimelineClip>(); })
        .Field("start", &TimelineClip::start)
        .Field("duration", &TimelineClip::duration)
        .Field("displayName", &TimelineClip::displayName)
        .Field("asset", &TimelineClip::asset)
        .Field("easeInDuration", &TimelineClip::easeInDuration)
        .Field("easeOutDuration", &TimelineClip::easeOutDuration)
        .InstanceProperty("end", [](const TimelineClip& c) { return c.end(); });

    // GetClips hands back a copy of the list: adding to it does not change the track, but its
    // clips are the shared ones.
    r.Class<TrackAsset>("TrackAsset")
        .Base<Object>()
        .Method("GetClips", [](const TrackAsset& t) { return t.GetClips(); })
        .Method("CreateDefaultClip", [](TrackAsset& t) { return t.CreateDefaultClip(); })
        .Method("AddClip", [](TrackAsset& t, std::shared_ptr<TimelineClip> c) { t.AddClip(std::move(c)); })
        .Field("muted", &TrackAsset::muted);

    r.Class<TimelineAsset>("TimelineAsset")
        .Base<Object>()
        .Function("New", [](std::optional<std::string> name) {
            // The name may be left out; the timeline is then called "Timeline".
            return Object::Create<TimelineAsset>(name.value_or("Timeline"));
        })
        .Method("AddTrack", [](TimelineAsset& a, TrackAsset* t) { a.AddTrack(Ref<TrackAsset>(t)); })
        .Method("GetTracks", [](const TimelineAsset& a) { return a.GetTracks(); })
        .InstanceProperty("duration", [](const TimelineAsset& a) { return a.duration(); });

    // Assigning time only stores it, so a paused director shows the new position after Evaluate.
    // state has no setter; it changes through Play, Pause and Stop.
    r.Class<PlayableDirector>("PlayableDirector")
        .Base<Component>()
        .ComponentType()
        .InstanceProperty(
            "playableAsset", [](const PlayableDirector& d) { return d.playableAsset(); },
            [](PlayableDirector& d, TimelineAsset* a) { d.SetPlayableAsset(Ref<TimelineAsset>(a)); })
        .InstanceProperty(
            "time", [](const PlayableDirector& d) { return d.time(); }, [](PlayableDirector& d, double t) { d.SetTime(t); })
        .InstanceProperty("duration", [](const PlayableDirector& d) { return d.duration(); })
        .InstanceProperty("state", [](const PlayableDirector& d) { return static_cast<int>(d.state()); })
        .InstanceProperty(
            "extrapolationMode", [](const PlayableDirector& d) { return static_cast<int>(d.extrapolationMode); },
            [](PlayableDirector& d, int m) {
                // Checked before the cast, so 3 or -1 raises a Lua argument error instead of
                // becoming an enum value that the switch in Update() does not handle.
                if (m < 0 || m > 2) throw LuaArgError("extrapolationMode is 0 (Hold), 1 (Loop) or 2 (None)");
                d.extrapolationMode = static_cast<DirectorWrapMode>(m);
            })
        .Method("Play",
                [](PlayableDirector& d, TimelineAsset* a) {
                    // Without an asset this resumes or starts the current one; a different asset
                    // stops the running graph first.
                    if (a) d.Play(Ref<TimelineAsset>(a));
                    else d.Play();
                })
        .Method("Pause", &PlayableDirector::Pause)
        .Method("Resume", &PlayableDirector::Resume)
        .Method("Stop", &PlayableDirector::Stop)
        .Method("Evaluate", &PlayableDirector::Evaluate)
        .Method("RebuildGraph", &PlayableDirector::RebuildGraph)
        .Method("GetHashCode", &PlayableDirector::GetHashCode)
        .Method("SetGenericBinding",
                [](PlayableDirector& d, Object* key, Object* value) {
                    d.SetGenericBinding(Ref<Object>(key), Ref<Object>(value));
                })
        .Method("GetGenericBinding",
                [](const PlayableDirector& d, Object* key) { return d.GetGenericBinding(Ref<Object>(key)); })
        .Method("SetReferenceValue",
                [](PlayableDirector& d, std::string id, Object* value) { d.SetReferenceValue(id, Ref<Object>(value)); })
        // Two results: the value and whether the name is in the table.
        .Method("GetReferenceValue",
                [](const PlayableDirector& d, std::string id) {
                    bool valid = false;
                    Ref<Object> v = d.GetReferenceValue(id, valid);
                    // A stored null gives null and true, an unknown name null and false.
                    return std::make_tuple(v, valid);
                })
        .Method("ClearReferenceValue", [](PlayableDirector& d, std::string id) { d.ClearReferenceValue(id); });
}

}  // namespace engine::lua
