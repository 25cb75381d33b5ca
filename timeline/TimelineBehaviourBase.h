// TimelineBehaviourBase: the base of every per-clip behaviour of the game's own timeline tracks. It
// remembers the director that plays it (the graph's resolver, at graph start), keeps the
// process-wide registry of live behaviours per director (GetAlive), carries the script tag `Tag`
// and the clip `Clip` the track's mixer hands it, lets repeated play or pause callbacks through
// once, works out at a pause whether the director's time has reached the clip's end (`end`; no
// Clip yet counts as not at the end), and forwards each engine callback to its Inherit_ hook.
// Behaviours copied from a clip template start unregistered and not playing.
// A behaviour whose graph has no director as resolver is kept out of the registry.
// Main thread only, inside the timeline's callbacks or script calls. Does not: order GetAlive's
// answer, clear the registry as a whole, or keep a director alive.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/timeline/PlayableDirector.h"

namespace angler {

class TimelineBehaviourBase : public engine::PlayableBehaviour {
public:
    using Registry =
        std::unordered_map<engine::Ref<engine::PlayableDirector>, std::unordered_set<TimelineBehaviourBase*>>;

    TimelineBehaviourBase() = default;
    TimelineBehaviourBase(const TimelineBehaviourBase& other);
    TimelineBehaviourBase& operator=(const TimelineBehaviourBase&) = delete;
    ~TimelineBehaviourBase() override;

    // Live behaviours per director (created empty at start-up).
    static Registry& s_BehaviourList();

    engine::Ref<engine::PlayableDirector> m_director;
    bool m_IsPlaying = false;
    std::string Tag;
    std::shared_ptr<engine::TimelineClip> Clip;

    // The director's live behaviours, only those whose Tag equals `tag` when it is not empty.
    static std::vector<std::shared_ptr<TimelineBehaviourBase>> GetAlive(const engine::Ref<engine::PlayableDirector>& director,
                                                                        const std::string& tag);
    template <class T>
    static std::vector<std::shared_ptr<T>> GetAlive(const engine::Ref<engine::PlayableDirector>& director,
                                                    const std::string& tag) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& b : GetAlive(director, tag)) {
            if (auto t = std::dynamic_pointer_cast<T>(b)) out.push_back(std::move(t));
        }
        return out;
    }

    void ResetData() { Inherit_ResetData(); }

    void OnGraphStart(engine::Playable playable) final;
    void OnGraphStop(engine::Playable playable) final;
    void OnPlayableCreate(engine::Playable playable) final;
    void OnPlayableDestroy(engine::Playable playable) final;
    void OnBehaviourPlay(engine::Playable playable, const engine::FrameData& info) final;
    void OnBehaviourPause(engine::Playable playable, const engine::FrameData& info) final;
    void PrepareData(engine::Playable playable, const engine::FrameData& info) final;
    void PrepareFrame(engine::Playable playable, const engine::FrameData& info) final;
    void ProcessFrame(engine::Playable playable, const engine::FrameData& info,
                      const engine::Ref<engine::Object>& playerData) final;
    void OnBehaviourDelay(engine::Playable playable, const engine::FrameData& info) final;

protected:
    virtual void Inherit_ResetData() {}
    virtual void Inherit_OnGraphStart(engine::Playable) {}
    virtual void Inherit_OnGraphStop(engine::Playable) {}
    virtual void Inherit_OnPlayableCreate(engine::Playable) {}
    virtual void Inherit_OnPlayableDestroy(engine::Playable) {}
    virtual void Inherit_OnBehaviourPlay(engine::Playable, const engine::FrameData&) {}
    virtual void Inherit_OnBehaviourPause(engine::Playable, const engine::FrameData&, bool /*end*/) {}
    virtual void Inherit_PrepareData(engine::Playable, const engine::FrameData&) {}
    virtual void Inherit_PrepareFrame(engine::Playable, const engine::FrameData&) {}
    virtual void Inherit_ProcessFrame(engine::Playable, const engine::FrameData&, const engine::Ref<engine::Object>&) {}
    virtual void Inherit_OnBehaviourDelay(engine::Playable, const engine::FrameData&) {}

private:
    void Unregister();
    bool registered_ = false;
};

}  // namespace angler
