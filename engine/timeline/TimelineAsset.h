// TimelineAsset: the engine's timeline data. A TimelineAsset lists tracks (TrackAsset objects);
// each track has clips (TimelineClip: start, duration, display name, the clip's PlayableAsset,
// ease-in and ease-out lengths) and creates its mixer node when a director builds its graph; each
// clip asset creates its own node. The asset's outputs are one binding per track, named after the
// track, in track order.
// Tracks and clip assets are engine objects (Object::Create, destroyed like any other); clips are
// shared plain records. Main thread only.
// Does not: evaluate (PlayableDirector does), load timelines from files, nest tracks or groups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/timeline/Playable.h"

namespace engine {

// What a clip asset lets the timeline do with its clips (bit flags).
enum class ClipCaps : uint32_t {
    None = 0,
    Looping = 1,
    Extrapolation = 2,
    ClipIn = 4,
    SpeedMultiplier = 8,
    Blending = 16,
    All = 31,
};
constexpr ClipCaps operator|(ClipCaps a, ClipCaps b) { return ClipCaps(uint32_t(a) | uint32_t(b)); }
constexpr bool HasCaps(ClipCaps caps, ClipCaps want) { return (uint32_t(caps) & uint32_t(want)) == uint32_t(want); }

class PlayableAsset : public Object {
public:
    using Object::Object;
    // A node for one clip of this asset in `graph`; `owner` is the director's object.
    virtual Playable CreatePlayable(PlayableGraph& graph, const Ref<GameObject>& owner) = 0;
    virtual ClipCaps clipCaps() const { return ClipCaps::None; }
};

class TrackAsset;

class TimelineClip {
public:
    double start = 0;
    double duration = 1;
    std::string displayName;
    Ref<PlayableAsset> asset;
    // Only clips whose asset reports Blending are weighted by these; the others weigh 1 inside.
    double easeInDuration = 0;
    double easeOutDuration = 0;

    double end() const { return start + duration; }
    ClipCaps clipCaps() const {
        PlayableAsset* a = asset.get();
        return a ? a->clipCaps() : ClipCaps::None;
    }
    // The input weight at timeline time t (0 outside [start, end)).
    float WeightAt(double t) const;
};

class TrackAsset : public Object {
public:
    using Object::Object;

    const std::vector<std::shared_ptr<TimelineClip>>& GetClips() const { return clips_; }
    // A clip with a fresh clip asset of the track's kind (CreateClipAsset), appended to the track.
    std::shared_ptr<TimelineClip> CreateDefaultClip();
    void AddClip(std::shared_ptr<TimelineClip> clip);
    bool DeleteClip(const std::shared_ptr<TimelineClip>& clip);

    // The mixer node of this track with `inputCount` inputs; the default is a node without behaviour.
    virtual Playable CreateTrackMixer(PlayableGraph& graph, const Ref<GameObject>& owner, int inputCount);
    // A new clip asset of this track's kind (none for the base track).
    virtual Ref<PlayableAsset> CreateClipAsset() { return {}; }

    bool muted = false;

private:
    std::vector<std::shared_ptr<TimelineClip>> clips_;
};

struct PlayableBinding {
    std::string streamName;   // the output name: the track's name
    Ref<Object> sourceObject;  // the track
};

class TimelineAsset : public Object {
public:
    using Object::Object;

    void AddTrack(const Ref<TrackAsset>& track);
    bool DeleteTrack(const Ref<TrackAsset>& track);
    const std::vector<Ref<TrackAsset>>& GetTracks() const { return tracks_; }
    std::vector<PlayableBinding> outputs() const;
    // The end of the last clip of a track that is not muted (0 without clips).
    double duration() const;

private:
    std::vector<Ref<TrackAsset>> tracks_;
};

}  // namespace engine
