// TimeDilation: the time-dilation track. Each clip contributes the Scale of a TimeDilation
// component (resolved through the graph's resolver when the clip's node is made; a reference that
// resolves to nothing counts as scale 1) weighted by the clip's input weight; the mixer sets, on
// every frame, the speed of the whole timeline (its root node):
//   no input with a positive weight: defaultTimeScale; else sum(w * scale) + (1 - sum(w)) * defaultTimeScale
// worked out in single precision. The mixer never restores the speed on its own.
// Main thread only, inside the timeline's callbacks. Does not: change the engine's time scale.
#pragma once

#include "engine/core/Object.h"
#include "timeline/TimelineBehaviourBase.h"
#include "timeline/TrackPattern.h"

namespace angler {

class TimeDilation : public engine::Component {
public:
    float Scale = 1;
};

class TimeDilationBehaviour : public TimelineBehaviourBase {
public:
    engine::Ref<TimeDilation> Dilation;
};

class TimeDilationMixerBehaviour : public MixerOf<TimeDilationBehaviour> {
public:
    float defaultTimeScale = 1;

    void ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                      const engine::Ref<engine::Object>& playerData) override;
    // Sets the speed of the first root node of the playable's graph.
    static void SetSpeed(engine::Playable playable, double speed);
};

class TimeDilationClip : public ClipAssetOf<TimeDilationBehaviour> {
public:
    engine::ExposedReference<TimeDilation> Dilation;
    engine::ClipCaps clipCaps() const override { return engine::ClipCaps::Blending | engine::ClipCaps::Extrapolation; }

protected:
    void OnNodeCreated(engine::Playable& p, engine::PlayableGraph& graph, const engine::Ref<engine::GameObject>&) override;
};

class TimeDilationTrack : public TrackOf<TimeDilationMixerBehaviour, TimeDilationClip> {
public:
    using TrackOf::TrackOf;
};

}  // namespace angler
