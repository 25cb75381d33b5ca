// TransformTween: the easing curves and the two tween behaviours.
#include "timeline/TransformTween.h"

#include <algorithm>

#include "foundation/log/Log.h"

namespace angler {
namespace {

constexpr float kHalfPi = TweenCurves::k_RightAngleInRads;

// A live scene object's transform: the object's own, or the component's object's.
engine::Ref<engine::Transform> TransformOf(const engine::Ref<engine::Object>& value) {
    if (auto t = value.As<engine::Transform>()) return t;
    if (auto go = value.As<engine::GameObject>()) return go->transform();
    if (auto c = value.As<engine::Component>()) return c->transform();
    return {};
}

bool ZeroDuration(const engine::Playable& p) {
    // The comparison is approximate and in single precision, so a tiny duration counts as zero
    // too. This guards the division in StartCurve.
    if (!engine::Approximately(static_cast<float>(p.GetDuration()), 0.0f)) return false;
    Log::Warn("A TransformTween cannot have a duration of zero.");
    return true;
}

}  // namespace

engine::AnimationCurve TweenCurves::Linear() { return {{0, 0, 1, 1}, {1, 1, 1, 1}}; }
// Each key is time, value, incoming slope, outgoing slope. Leaving at pi/2 and arriving flat puts
// the curve ahead of linear: at 0.5 it gives 0.5 + 0.125 * 1.571, about 0.696.
engine::AnimationCurve TweenCurves::Deceleration() { return {{0, 0, -kHalfPi, kHalfPi}, {1, 1, 0, 0}}; }
// Flat at both ends, which makes it 3t^2 - 2t^3: 0.25 gives about 0.156.
engine::AnimationCurve TweenCurves::Harmonic() { return {{0, 0, 0, 0}, {1, 1, 0, 0}}; }
// Speeds (1, 0) give the shape of Deceleration and (0, 0) that of Harmonic. Large speeds
// overshoot: (3, 0) reaches about 1.089 at 0.5.
engine::AnimationCurve TweenCurves::Custom(float startingSpeed, float endingSpeed) {
    return {{0, 0, -kHalfPi * startingSpeed, kHalfPi * startingSpeed}, {1, 1, kHalfPi * endingSpeed, kHalfPi * endingSpeed}};
}

void TransformTweenEasing::StartCurve(const engine::Playable& playable) {
    // The caller must have ruled out a zero duration. A 4 second clip gives 0.25, so local time 1
    // is evaluated at 0.25.
    inverseDuration = 1.0f / static_cast<float>(playable.GetDuration());
    // Rebuilt on every play, so changed speeds take effect at the next play and not during a
    // running clip.
    m_CustomCurve = TweenCurves::Custom(customStartingSpeed, customEndingSpeed);
    switch (tweenType) {  // other values keep the current curve
        case TweenType::Linear: currentCurve = m_LinearCurve; break;
        case TweenType::Deceleration: currentCurve = m_DecelerationCurve; break;
        case TweenType::Harmonic: currentCurve = m_HarmonicCurve; break;
        case TweenType::Custom: currentCurve = m_CustomCurve; break;
    }
}

// Local time (double) times the inverse duration, taken to single precision.
float TransformTweenEasing::Eased(const engine::Playable& playable) const {
    return currentCurve.Evaluate(static_cast<float>(playable.GetTime() * inverseDuration));
}

// Hands over only the names; the objects are looked up at play, when the behaviour has its
// director.
void TransformTweenClip::OnNodeCreated(engine::Playable& p, engine::PlayableGraph&, const engine::Ref<engine::GameObject>&) {
    if (auto b = p.GetBehaviour<TransformTweenBehaviour>()) {
        b->startName = startLocation.exposedName;
        b->endName = endLocation.exposedName;
    }
}

// A name that does not resolve to a transform leaves the earlier location in place. The lookup
// comes before the duration check, so the locations are refreshed even for a clip that is then
// refused.
void TransformTweenBehaviour::Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    TimelineBehaviourBase::Inherit_OnBehaviourPlay(playable, info);
    if (engine::PlayableDirector* d = m_director.get()) {
        bool valid = false;
        engine::Ref<engine::Object> v = d->GetReferenceValue(startName, valid);
        if (valid) {
            if (auto t = TransformOf(v)) startLocation = t;
        }
        valid = false;
        v = d->GetReferenceValue(endName, valid);
        if (valid) {
            if (auto t = TransformOf(v)) endLocation = t;
        }
    }
    if (ZeroDuration(playable)) return;
    // Forgets the target of an earlier play, so a pause that comes before the first processed
    // frame moves nothing.
    clipController = {};
    StartCurve(playable);
}

void TransformTweenBehaviour::Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                                                   const engine::Ref<engine::Object>& playerData) {
    TimelineBehaviourBase::Inherit_ProcessFrame(playable, info, playerData);
    engine::Transform* end = endLocation.get();
    // The start location only has to exist: its pose is never read, and the tween starts from
    // startingPosition and startingRotation.
    if (!startLocation || !end) return;
    clipController = playerData.As<engine::Transform>();
    engine::Transform* target = clipController.get();
    if (!target) return;
    const float e = Eased(playable);
    if (tweenPosition) {
        // The end pose is read anew each frame, so a moving end object is followed while the clip
        // runs. The clamp keeps an overshooting curve from carrying the position past either end.
        target->SetPosition(engine::Vector3::Lerp(startingPosition, end->position() + offsetPosition, std::clamp(e, 0.0f, 1.0f)));
    }
    if (tweenRotation) {
        // The offset is added to the Euler angles axis by axis, not composed as a rotation: 350
        // degrees plus 20 gives 370, the same turn as 10.
        const engine::Quaternion to = engine::Quaternion::Euler(end->rotation().eulerAngles() + offsetRotation);
        target->SetRotation(engine::Quaternion::Lerp(startingRotation.normalized(), to.normalized(), e));
    }
}

void TransformTweenBehaviour::Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) {
    TimelineBehaviourBase::Inherit_OnBehaviourPause(playable, info, end);
    engine::Transform* target = clipController.get();
    engine::Transform* to = endLocation.get();
    // Only a pause that ends the clip snaps; one midway leaves the target where the last frame put
    // it. The last frame may fall short of the clip's end, hence the snap.
    if (!end || !target || !startLocation || !to) return;
    if (tweenRotation) target->SetRotation(engine::Quaternion::Euler(to->rotation().eulerAngles() + offsetRotation));
    if (tweenPosition) target->SetPosition(to->position() + offsetPosition);
}

void CustomTransformTweenBehaviour::Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    TimelineBehaviourBase::Inherit_OnBehaviourPlay(playable, info);
    // Cleared before the duration check, so a refused clip drops its old target as well.
    clipController = {};
    if (ZeroDuration(playable)) return;
    StartCurve(playable);
    // The Euler angles are converted once per play, so later edits to them wait for the next play,
    // whereas the positions are read every frame.
    q_StartingRotation = engine::Quaternion::Euler(startingRotation);
    q_EndingRotation = engine::Quaternion::Euler(endingRotation);
}

void CustomTransformTweenBehaviour::Inherit_ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                                                         const engine::Ref<engine::Object>& playerData) {
    TimelineBehaviourBase::Inherit_ProcessFrame(playable, info, playerData);
    // Taken again each frame. If the bound object is not a transform this becomes null, and the
    // pause then has nothing to snap.
    clipController = playerData.As<engine::Transform>();
    engine::Transform* target = clipController.get();
    if (!target) return;
    const float e = Eased(playable);
    if (tweenPosition) target->SetPosition(engine::Vector3::Lerp(startingPosition, endingPosition, std::clamp(e, 0.0f, 1.0f)));
    if (tweenRotation) {
        target->SetRotation(engine::Quaternion::Lerp(q_StartingRotation.normalized(), q_EndingRotation.normalized(), e));
    }
}

void CustomTransformTweenBehaviour::Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info,
                                                             bool end) {
    TimelineBehaviourBase::Inherit_OnBehaviourPause(playable, info, end);
    engine::Transform* target = clipController.get();
    if (!end || !target) return;
    // Uses the rotation converted at play, so the snap agrees with the end the frames were heading
    // for.
    if (tweenRotation) target->SetRotation(q_EndingRotation);
    if (tweenPosition) target->SetPosition(endingPosition);
}

}  // namespace angler
