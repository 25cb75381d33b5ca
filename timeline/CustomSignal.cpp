// CustomSignal: when a signal clip delivers its message.
#include "timeline/CustomSignal.h"

#include "timeline/SignalManager.h"

namespace angler {

void CustomSignalBehaviour::Inherit_OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    TimelineBehaviourBase::Inherit_OnBehaviourPlay(playable, info);
    if (ExecAtBeginFrame) Exec();
}

void CustomSignalBehaviour::Inherit_OnBehaviourPause(engine::Playable playable, const engine::FrameData& info, bool end) {
    TimelineBehaviourBase::Inherit_OnBehaviourPause(playable, info, end);
    if (end && !ExecAtBeginFrame) Exec();
}

void CustomSignalBehaviour::Exec() {
    // Held: the pause below may reach scripts that drop the graph holding this behaviour.
    std::shared_ptr<engine::PlayableBehaviour> self = weak_from_this().lock();
    engine::Ref<engine::PlayableDirector> director = m_director;
    if (PauseAfterExec) {
        if (engine::PlayableDirector* d = director.get()) d->Pause();
    }
    SignalManager::Notify(director, MsgName, self, Params);
}

}  // namespace angler
