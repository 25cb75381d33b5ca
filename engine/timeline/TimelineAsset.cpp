// TimelineAsset: tracks, clips and outputs.
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>

namespace engine {

float TimelineClip::WeightAt(double t) const {
    if (t < start || t >= end()) return 0.0f;
    if (!HasCaps(clipCaps(), ClipCaps::Blending)) return 1.0f;
    double w = 1.0;
    if (easeInDuration > 0) w = std::min(w, (t - start) / easeInDuration);
    if (easeOutDuration > 0) w = std::min(w, (end() - t) / easeOutDuration);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

std::shared_ptr<TimelineClip> TrackAsset::CreateDefaultClip() {
    auto clip = std::make_shared<TimelineClip>();
    clip->asset = CreateClipAsset();
    if (!clips_.empty()) clip->start = clips_.back()->end();
    clips_.push_back(clip);
    return clip;
}

void TrackAsset::AddClip(std::shared_ptr<TimelineClip> clip) {
    if (clip) clips_.push_back(std::move(clip));
}

bool TrackAsset::DeleteClip(const std::shared_ptr<TimelineClip>& clip) {
    auto it = std::find(clips_.begin(), clips_.end(), clip);
    if (it == clips_.end()) return false;
    clips_.erase(it);
    return true;
}

Playable TrackAsset::CreateTrackMixer(PlayableGraph& graph, const Ref<GameObject>&, int inputCount) {
    return graph.CreatePlayable(nullptr, inputCount);
}

void TimelineAsset::AddTrack(const Ref<TrackAsset>& track) {
    if (track) tracks_.push_back(track);
}

bool TimelineAsset::DeleteTrack(const Ref<TrackAsset>& track) {
    auto it = std::find(tracks_.begin(), tracks_.end(), track);
    if (it == tracks_.end()) return false;
    tracks_.erase(it);
    return true;
}

std::vector<PlayableBinding> TimelineAsset::outputs() const {
    std::vector<PlayableBinding> out;
    for (const auto& t : tracks_) {
        if (TrackAsset* track = t.get()) out.push_back({track->name(), Ref<Object>(t)});
    }
    return out;
}

double TimelineAsset::duration() const {
    double d = 0;
    for (const auto& t : tracks_) {
        TrackAsset* track = t.get();
        if (!track || track->muted) continue;
        for (const auto& c : track->GetClips()) d = std::max(d, c->end());
    }
    return d;
}

}  // namespace engine
