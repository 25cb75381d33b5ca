// TimelineRig: a director on its own object with an empty timeline, for the timeline layer's tests:
// tracks and clips are added by kind, and frames stepped on the shared stepped player.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Player.h"
#include "engine/timeline/PlayableDirector.h"

namespace angler::test {

class TimelineRig {
public:
    explicit TimelineRig(const std::string& name = "director") {
        go = engine::GameObject::Create(name);
        director = go->AddComponent<engine::PlayableDirector>();
        asset = engine::Object::Create<engine::TimelineAsset>(name + " timeline");
        director->SetPlayableAsset(asset);
    }

    template <class Track>
    engine::Ref<Track> AddTrack(const std::string& name, const engine::Ref<engine::Object>& binding = {}) {
        auto t = engine::Object::Create<Track>(name);
        asset->AddTrack(t);
        if (binding) director->SetGenericBinding(engine::Ref<engine::Object>(t), binding);
        return t;
    }

    // A clip on `track` with a fresh clip asset of the track's kind; the asset as ClipAsset.
    template <class ClipAsset>
    std::pair<std::shared_ptr<engine::TimelineClip>, engine::Ref<ClipAsset>> AddClip(
        const engine::Ref<engine::TrackAsset>& track, double start, double duration, const std::string& name = "") {
        auto clip = track->CreateDefaultClip();
        clip->start = start;
        clip->duration = duration;
        clip->displayName = name;
        return {clip, clip->asset.As<ClipAsset>()};
    }

    static void Step(double dt, int frames = 1) { engine::Player::Current().StepFrames(frames, dt); }

    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::PlayableDirector> director;
    engine::Ref<engine::TimelineAsset> asset;
};

}  // namespace angler::test
