// CustomSignal: the signal track. Each clip's behaviour signals its message through SignalManager
// when the clip starts playing (ExecAtBeginFrame) or when it ends (a pause with the director's time
// at or past the clip's end; a pause in the middle delivers nothing), and can pause the director
// right before the script hears of it (PauseAfterExec). A director paused and played again while a
// clip is inside plays that clip again (the director's rule), so a start signal comes again then.
// Main thread only, inside the timeline's callbacks. Does not: retry a signal, or signal twice for
// one play (the base's guards).
#pragma once

#include <string>

#include "timeline/TimelineBehaviourBase.h"
#include "timeline/TrackPattern.h"

namespace angler {

class CustomSignalBehaviour : public TimelineBehaviourBase {
public:
    std::string MsgName;
    std::string Params;
    bool ExecAtBeginFrame = true;
    bool PauseAfterExec = false;

    void Exec();

protected:
    void Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) override;
    void Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) override;
};

class CustomSignalMixerBehaviour : public MixerOf<CustomSignalBehaviour> {};

class CustomSignalClip : public KeepingClipAssetOf<CustomSignalBehaviour> {};

class CustomSignalTrack : public TrackOf<CustomSignalMixerBehaviour, CustomSignalClip> {
public:
    using TrackOf::TrackOf;
};

}  // namespace angler
