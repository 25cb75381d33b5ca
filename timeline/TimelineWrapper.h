// TimelineWrapper: a script-facing name index of one director's timeline, taken when it is made:
// tracks by output name (the first track of a name wins; the later ones are logged) and clips by
// (output name, display name), clips of every track of that name in track order and clip order.
// Clips without a display name are not indexed. It does not follow later changes of the timeline.
// Main thread only. Does not: keep the director, or own the tracks and clips it names.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/timeline/PlayableDirector.h"

namespace angler {

class TimelineWrapper {
public:
    std::unordered_map<std::string, engine::Ref<engine::TrackAsset>> dictTrackAssets;
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<engine::TimelineClip>>> dictTimelineClip;

    // Null (and "InitDirectorInfo pd is null" at info level) for a missing or destroyed director.
    static std::shared_ptr<TimelineWrapper> InitDirectorInfo(const engine::Ref<engine::PlayableDirector>& director);
    engine::Ref<engine::TrackAsset> GetTrackAsset(const std::string& key) const;
    // A copy of the pair's clips; none for an empty text or a pair not indexed.
    std::optional<std::vector<std::shared_ptr<engine::TimelineClip>>> GetClipAsset(const std::string& outputName,
                                                                                 const std::string& clipName) const;
};

}  // namespace angler
