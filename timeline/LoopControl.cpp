// LoopControl: the loop-control state machine at each clip end.
#include "timeline/LoopControl.h"

#include "engine/core/Time.h"
#include "foundation/log/Log.h"

namespace angler {

// Steps a small state machine at the end of each loop clip and sends the director back, onward or
// into a pause. The play hook seeds the pass counter and the wait once and notes the clip's start;
// the pause hook then chooses between holding, counting a pass and looping without end. Counters
// are written before a jump, because the jump evaluates the director at once, inside the callback.
void LoopControlBehaviour::Internal_JumpTo(double time) {
    engine::PlayableDirector* d = m_director.get();
    if (!d) return;
    d->SetTime(time);
    d->Evaluate();
}

void LoopControlBehaviour::Inherit_ResetData() {
    TimelineBehaviourBase::Inherit_ResetData();
    m_LoopTimesCache = LoopTimes;
    m_NextLoopWaitSec = EnterNextLoopWaitSec;
}

void LoopControlBehaviour::Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    TimelineBehaviourBase::Inherit_OnBehaviourPlay(playable, info);
    // Seeded once only: a jump back can play the clip again, and reloading the counter on such a
    // play would keep a counted run from ever ending.
    if (!m_Inited) {
        m_LoopTimesCache = LoopTimes;
        m_NextLoopWaitSec = EnterNextLoopWaitSec;
        m_Inited = true;
    }
    // A Break set before this play is dropped; it has to be set while the clip is playing.
    Break = false;
    if (Clip) m_BeginTime = Clip->start;
}

void LoopControlBehaviour::Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) {
    TimelineBehaviourBase::Inherit_OnBehaviourPause(playable, info, end);
    if (!end || !Clip) return;
    const float now = engine::Time::time();
    const float frameTime = engine::Time::deltaTime();
    const double clipStart = Clip->start;
    const double clipEnd = Clip->end();

    enum class Next { Count, Continue, Endless };
    Next next = Next::Count;
    bool decided = false;
    // 1. The wait held at the clip's end before a further pass.
    if (m_NextLoopWaitSec > 0) {
        if (m_LoopTimesCache == 1) {
            m_NextLoopWaitSec = 0;  // the last pass of a counted run ends without a wait
            decided = true;
        } else {
            // Stamped at the first end of a hold; 0 means no hold is running, so later ends of the
            // same hold keep that first time.
            if (m_EnterWaitTime <= 0) m_EnterWaitTime = now;
            m_BeginTime = clipEnd - frameTime;
            float wait = m_NextLoopWaitSec;
            if (InteruptLoopWaitSec > 0) {
                wait = InteruptLoopWaitSec;
                InteruptLoopWaitSec = 0;
            }
            if (now - m_EnterWaitTime >= wait) {
                m_NextLoopWaitSec = 0;
                m_EnterWaitTime = 0;
                m_BeginTime = clipStart;
            }
        }
    }
    // 2. By the passes left.
    if (!decided) {
        if (m_LoopTimesCache == -1) {
            next = Next::Endless;
        } else if (m_LoopTimesCache == 1) {
            m_NextLoopWaitSec = 0;
            next = Next::Count;
        } else {
            next = m_NextLoopWaitSec <= 0 ? Next::Count : Next::Continue;
        }
    }
    if (next == Next::Endless) {
        if (m_BeginTime <= 0) m_BeginTime = clipStart;
        if (m_NextLoopWaitSec <= 0) m_NextLoopWaitSec = EnterNextLoopWaitSec;
        Internal_JumpTo(m_BeginTime);
        return;
    }
    // 3. Count the pass.
    if (next == Next::Count) {
        // With LoopTimes 3 and no wait, the ends count 3 to 2, 2 to 1 and 1 to 0; the first two
        // jump back, the third ends the run.
        m_LoopTimesCache -= 1;
        m_NextLoopWaitSec = EnterNextLoopWaitSec;
        Log::Info("OnBehaviourPause: current m_LoopTimesCache == {0}", m_LoopTimesCache);
    }
    // 4. Another pass.
    if (m_LoopTimesCache != 0 && !Break) {
        if (m_BeginTime <= 0) m_BeginTime = clipStart;
        Internal_JumpTo(m_BeginTime);
        return;
    }
    // 5. The run is over.
    Break = false;
    // Reloaded here because m_Inited stays true, so a later play would otherwise start with no
    // passes left.
    m_LoopTimesCache = LoopTimes;
    if (EnableJump) {
        Internal_JumpTo(JumpTo);
    } else if (EnablePause) {
        if (engine::PlayableDirector* d = m_director.get()) d->Pause();
    }
}

}  // namespace angler
