// TransformTween: the two transform-tween tracks. Both move and turn the track's bound transform
// along an easing curve of the clip's normalised time (local time / duration):
//   - TransformTweenBehaviour: from an authored start pose (startingPosition, startingRotation) to
//     the world pose of an end object the director names (endName) plus an offset;
//   - CustomTransformTweenBehaviour: between authored start and end poses (Euler degrees).
// Each ends exactly on its end pose when its clip ends (the pause at the end snaps to it).
// The easing curves are two-key Hermite curves from (0, 0) to (1, 1), held outside [0, 1]
// (TweenCurves). Positions and rotations are world space.
// Main thread only, inside the timeline's callbacks. Does not: tween scale, or follow an end object
// that moves after the clip ended.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "timeline/TimelineBehaviourBase.h"
#include "timeline/TrackPattern.h"

namespace angler {

enum class TweenType { Linear = 0, Deceleration = 1, Harmonic = 2, Custom = 3 };

struct TweenCurves {
    static constexpr float k_RightAngleInRads = 1.5707964f;
    static engine::AnimationCurve Linear();
    static engine::AnimationCurve Deceleration();
    static engine::AnimationCurve Harmonic();
    // Slopes at the two ends in units of pi/2.
    static engine::AnimationCurve Custom(float startingSpeed, float endingSpeed);
};

// What both tween behaviours share: which parts they tween, the easing curve and the clip's timing.
struct TransformTweenEasing {
    bool tweenPosition = true;
    bool tweenRotation = true;
    TweenType tweenType = TweenType::Linear;
    float customStartingSpeed = 0;
    float customEndingSpeed = 0;
    float inverseDuration = 0;
    engine::AnimationCurve currentCurve;
    engine::AnimationCurve m_LinearCurve = TweenCurves::Linear();
    engine::AnimationCurve m_DecelerationCurve = TweenCurves::Deceleration();
    engine::AnimationCurve m_HarmonicCurve = TweenCurves::Harmonic();
    engine::AnimationCurve m_CustomCurve;

    // On play: takes the clip's duration (not zero) and picks the curve of tweenType.
    void StartCurve(const engine::Playable& playable);
    // The clip's normalised time through the current curve.
    float Eased(const engine::Playable& playable) const;
};

class TransformTweenBehaviour : public TimelineBehaviourBase, public TransformTweenEasing {
public:
    static constexpr float k_RightAngleInRads = TweenCurves::k_RightAngleInRads;

    engine::PropertyName startName, endName;
    engine::Ref<engine::Transform> startLocation, endLocation;
    engine::Vector3 startingPosition;
    engine::Quaternion startingRotation;
    engine::Vector3 offsetPosition;
    engine::Vector3 offsetRotation;
    engine::Ref<engine::Transform> clipController;

protected:
    void Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) override;
    void Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) override;
    void Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                              const engine::Ref<engine::Object>& playerData) override;
};

class TransformTweenMixerBehaviour : public MixerOf<TransformTweenBehaviour> {};

class TransformTweenClip : public ClipAssetOf<TransformTweenBehaviour> {
public:
    engine::ExposedReference<engine::Transform> startLocation, endLocation;

protected:
    void OnNodeCreated(engine::Playable& p, engine::PlayableGraph&, const engine::Ref<engine::GameObject>&) override;
};

class TransformTweenTrack : public TrackOf<TransformTweenMixerBehaviour, TransformTweenClip> {
public:
    using TrackOf::TrackOf;
};

class CustomTransformTweenBehaviour : public TimelineBehaviourBase, public TransformTweenEasing {
public:
    engine::Vector3 startingPosition;
    engine::Vector3 startingRotation;
    engine::Vector3 endingPosition;
    engine::Vector3 endingRotation;
    engine::Quaternion q_StartingRotation;
    engine::Quaternion q_EndingRotation;
    engine::Ref<engine::Transform> clipController;

protected:
    void Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) override;
    void Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) override;
    void Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                              const engine::Ref<engine::Object>& playerData) override;
};

class CustomTransformTweenMixerBehaviour : public MixerOf<CustomTransformTweenBehaviour> {};

class CustomTransformTweenClip : public KeepingClipAssetOf<CustomTransformTweenBehaviour> {};

class CustomTransformTweenTrack : public TrackOf<CustomTransformTweenMixerBehaviour, CustomTransformTweenClip> {
public:
    using TrackOf::TrackOf;
};

}  // namespace angler
