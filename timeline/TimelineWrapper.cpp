// TimelineWrapper: building the name index.
#include "timeline/TimelineWrapper.h"

#include "foundation/log/Log.h"

namespace angler {

std::shared_ptr<TimelineWrapper> TimelineWrapper::InitDirectorInfo(const engine::Ref<engine::PlayableDirector>& director) {
    engine::PlayableDirector* d = director.get();
    if (!d) {
        Log::Info("InitDirectorInfo pd is null");
        return nullptr;
    }
    auto w = std::make_shared<TimelineWrapper>();
    w->dictTrackAssets.clear();
    w->dictTimelineClip.clear();
    engine::TimelineAsset* asset = d->playableAsset().get();
    // A live director with no timeline gives an empty index, so a null result means only that the
    // director is missing or destroyed.
    if (!asset) return w;
    for (const engine::PlayableBinding& binding : asset->outputs()) {
        auto track = binding.sourceObject.As<engine::TrackAsset>();
        if (!track) continue;
        const std::string& name = binding.streamName;
        // A repeated name keeps its first track, but the clip loop below still runs for the later
        // one. Two tracks "A" with a clip "x" each leave one track under "A" and two clips under
        // ("A", "x").
        if (w->dictTrackAssets.count(name)) {
            Log::Info("[InitDirectorInfo] trackAssets " + name + " already exists!");
        } else {
            w->dictTrackAssets.emplace(name, track);
        }
        for (const auto& clip : track->GetClips()) {
            if (!clip || clip->displayName.empty()) continue;
            w->dictTimelineClip[{name, clip->displayName}].push_back(clip);
        }
    }
    return w;
}

engine::Ref<engine::TrackAsset> TimelineWrapper::GetTrackAsset(const std::string& key) const {
    // An unnamed output may be indexed under the empty name, yet lookups refuse it.
    if (key.empty()) return {};
    auto it = dictTrackAssets.find(key);
    return it == dictTrackAssets.end() ? engine::Ref<engine::TrackAsset>{} : it->second;
}

std::optional<std::vector<std::shared_ptr<engine::TimelineClip>>> TimelineWrapper::GetClipAsset(
    const std::string& outputName, const std::string& clipName) const {
    if (outputName.empty() || clipName.empty()) return std::nullopt;
    auto it = dictTimelineClip.find({outputName, clipName});
    if (it == dictTimelineClip.end()) return std::nullopt;
    // The list is copied but its clips are shared: changing the list leaves the index alone,
    // changing a clip does not.
    return it->second;
}

}  // namespace angler
