// TimelineBehaviourBase: the registry, the play/pause guards and the forwarding to the hooks.
#include "timeline/TimelineBehaviourBase.h"

namespace angler {

// Records which behaviours are live under which director and filters engine callbacks before the
// subclass hooks see them. Graph start stores the director and enters the behaviour in a shared
// registry; graph stop or destruction takes it out, and GetAlive reads it. The registry holds raw
// pointers, so an entry must be gone before its behaviour is. Play and pause share a flag that
// drops repeats.
TimelineBehaviourBase::TimelineBehaviourBase(const TimelineBehaviourBase& other)
    : engine::PlayableBehaviour(other), m_director(other.m_director), Tag(other.Tag), Clip(other.Clip) {}

TimelineBehaviourBase::~TimelineBehaviourBase() { Unregister(); }

TimelineBehaviourBase::Registry& TimelineBehaviourBase::s_BehaviourList() {
    static Registry* registry = new Registry();  // never destroyed: behaviours may outlive statics
    return *registry;
}

std::vector<std::shared_ptr<TimelineBehaviourBase>> TimelineBehaviourBase::GetAlive(
    const engine::Ref<engine::PlayableDirector>& director, const std::string& tag) {
    std::vector<std::shared_ptr<TimelineBehaviourBase>> out;
    if (!director) return out;
    auto it = s_BehaviourList().find(director);
    if (it == s_BehaviourList().end()) return out;
    for (TimelineBehaviourBase* b : it->second) {
        if (!tag.empty() && b->Tag != tag) continue;
        // The lock gives nothing for a behaviour that no shared_ptr owns or that is already being
        // destroyed; such an entry is left out of the answer.
        if (auto shared = std::static_pointer_cast<TimelineBehaviourBase>(b->weak_from_this().lock())) {
            out.push_back(std::move(shared));
        }
    }
    return out;
}

void TimelineBehaviourBase::Unregister() {
    // The flag decides, not m_director: a copy carries its source's director without being in that
    // director's set.
    if (!registered_) return;
    registered_ = false;
    auto& list = s_BehaviourList();
    auto it = list.find(m_director);
    if (it == list.end()) return;
    it->second.erase(this);
    // The last behaviour to leave takes the director's key with it, so the map holds no empty
    // sets.
    if (it->second.empty()) list.erase(it);
}

void TimelineBehaviourBase::OnGraphStart(engine::Playable playable) {
    engine::PlayableGraph* graph = playable.GetGraph();
    m_director = graph ? graph->GetResolver().As<engine::PlayableDirector>() : engine::Ref<engine::PlayableDirector>{};
    if (m_director && !registered_) {
        s_BehaviourList()[m_director].insert(this);
        registered_ = true;
    }
    // Called after the registration, so the hook already finds this behaviour through GetAlive.
    Inherit_OnGraphStart(playable);
}

void TimelineBehaviourBase::OnGraphStop(engine::Playable playable) {
    auto& list = s_BehaviourList();
    auto it = list.find(m_director);
    if (it == list.end()) return;
    it->second.erase(this);
    registered_ = false;
    if (it->second.empty()) list.erase(it);
    Inherit_OnGraphStop(playable);
}

void TimelineBehaviourBase::OnPlayableCreate(engine::Playable playable) { Inherit_OnPlayableCreate(playable); }
void TimelineBehaviourBase::OnPlayableDestroy(engine::Playable playable) { Inherit_OnPlayableDestroy(playable); }

void TimelineBehaviourBase::OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) {
    if (m_IsPlaying) return;
    m_IsPlaying = true;
    Inherit_OnBehaviourPlay(playable, info);
}

void TimelineBehaviourBase::OnBehaviourPause(engine::Playable playable, const engine::FrameData& info) {
    if (!m_IsPlaying) return;
    // Cleared before the director check, so that a pause with no director still lets the next play
    // through.
    m_IsPlaying = false;
    engine::PlayableDirector* director = m_director.get();
    if (!director) return;
    // For a clip from 2 to 5, a pause at time 5 counts as the end and one at 4.9 does not.
    const bool end = Clip && director->time() >= Clip->end();
    Inherit_OnBehaviourPause(playable, info, end);
}

void TimelineBehaviourBase::PrepareData(engine::Playable playable, const engine::FrameData& info) {
    Inherit_PrepareData(playable, info);
}
void TimelineBehaviourBase::PrepareFrame(engine::Playable playable, const engine::FrameData& info) {
    Inherit_PrepareFrame(playable, info);
}
void TimelineBehaviourBase::ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                                         const engine::Ref<engine::Object>& playerData) {
    Inherit_ProcessFrame(playable, info, playerData);
}
void TimelineBehaviourBase::OnBehaviourDelay(engine::Playable playable, const engine::FrameData& info) {
    Inherit_OnBehaviourDelay(playable, info);
}

}  // namespace angler
