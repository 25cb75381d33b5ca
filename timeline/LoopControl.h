// LoopControl: the loop-control track. When the director's time reaches the end of a loop clip
// the director is sent back to the clip's start LoopTimes passes in all (-1: without end; 0: the
// first end counts down to -1, so also without end), holding at the clip's end for
// EnterNextLoopWaitSec seconds of game time before each further pass when that is positive (the
// hold jumps back to just before the end, one frame time, until the wait is over). After the last
// pass it jumps to JumpTo (EnableJump), pauses (EnablePause) or plays on. Scripts end a counted run
// early with Break and cut a wait short (or lengthen it) once with InteruptLoopWaitSec.
// Jumps set the director's time and evaluate at once, inside the pause callback of the clip.
// A first play before the mixer has handed the behaviour its Clip leaves m_BeginTime as it was
// (the pause step takes the clip's start when it is still 0 or less).
// Main thread only, inside the timeline's callbacks. Does not: count passes of other clips.
#pragma once

#include "timeline/TimelineBehaviourBase.h"
#include "timeline/TrackPattern.h"

namespace angler {

class LoopControlBehaviour : public TimelineBehaviourBase {
public:
    int LoopTimes = -1;
    float EnterNextLoopWaitSec = -1;
    float InteruptLoopWaitSec = 0;
    bool EnableJump = false;
    double JumpTo = 0;
    bool EnablePause = false;
    bool Break = false;
    double m_BeginTime = -1;
    int m_LoopTimesCache = -1;
    float m_NextLoopWaitSec = -1;
    float m_EnterWaitTime = 0;
    bool m_Inited = false;

    void Internal_JumpTo(double time);

protected:
    void Inherit_ResetData() override;
    void Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) override;
    void Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) override;
};

class LoopControlMixerBehaviour : public MixerOf<LoopControlBehaviour> {};

class LoopControlClip : public KeepingClipAssetOf<LoopControlBehaviour> {};

class LoopControlTrack : public TrackOf<LoopControlMixerBehaviour, LoopControlClip> {
public:
    using TrackOf::TrackOf;
};

}  // namespace angler
