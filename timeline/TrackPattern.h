// TrackPattern: the shape every track of the game's own follows.
//   - Clip asset (ClipAssetOf<B>): holds `template_` ("template" to scripts), a behaviour made with
//     the subclass's defaults and then given the authored values; CreatePlayable makes a node
//     whose behaviour is a copy of it, runs the track's extra step (OnNodeCreated) and returns it.
//   - Track asset (TrackOf<Mixer, Clip>): CreateTrackMixer makes the mixer node with one input per
//     clip and hands the mixer the track's clip list; new clips get a clip asset of the track's kind.
//   - Mixer (MixerOf<B>, an engine behaviour, not a TimelineBehaviourBase): its ProcessFrame walks
//     m_Clips with an input index counting from 0 and sets `Clip` on every input behaviour of class
//     B (other inputs are skipped, the index still counts); with no clip list it does nothing.
// Main thread only. Does not: blend, or keep the behaviours it creates (except where a clip asset's
// extra step says so).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/timeline/PlayableDirector.h"

namespace angler {

template <class B>
class MixerOf : public engine::PlayableBehaviour {
public:
    std::optional<std::vector<std::shared_ptr<engine::TimelineClip>>> m_Clips;

    void ProcessFrame(engine::Playable playable, const engine::FrameData&, const engine::Ref<engine::Object>&) override {
        AssignClips(playable);
    }

protected:
    // False when there is no clip list.
    bool AssignClips(engine::Playable& playable) {
        if (!m_Clips) return false;
        const std::vector<B*>& inputs = InputBehaviours(playable);
        for (size_t i = 0; i < m_Clips->size() && i < inputs.size(); ++i) {
            if (B* b = inputs[i]; b && b->Clip != (*m_Clips)[i]) b->Clip = (*m_Clips)[i];
        }
        return true;
    }
    // The behaviour of class B of each input (null for the others), looked up once per graph: the
    // graph owns them with this mixer and never reconnects its inputs.
    const std::vector<B*>& InputBehaviours(engine::Playable& playable) {
        engine::PlayableGraph* graph = playable.GetGraph();
        if (graph != inputsOf_) {
            inputsOf_ = graph;
            inputs_.clear();
            for (int i = 0; i < playable.GetInputCount(); ++i) {
                inputs_.push_back(playable.GetInput(i).template GetBehaviour<B>().get());
            }
        }
        return inputs_;
    }

private:
    engine::PlayableGraph* inputsOf_ = nullptr;
    std::vector<B*> inputs_;
};

template <class B>
class ClipAssetOf : public engine::PlayableAsset {
public:
    std::shared_ptr<B> template_ = std::make_shared<B>();

    engine::Playable CreatePlayable(engine::PlayableGraph& graph, const engine::Ref<engine::GameObject>& owner) override {
        engine::Playable p = engine::ScriptPlayable<B>::Create(graph, template_ ? *template_ : B{});
        OnNodeCreated(p, graph, owner);
        return p;
    }

protected:
    virtual void OnNodeCreated(engine::Playable&, engine::PlayableGraph&, const engine::Ref<engine::GameObject>&) {}
};

// A clip asset whose extra step keeps the new behaviour in `behaviour`.
template <class B>
class KeepingClipAssetOf : public ClipAssetOf<B> {
public:
    std::shared_ptr<B> behaviour;

protected:
    void OnNodeCreated(engine::Playable& p, engine::PlayableGraph&, const engine::Ref<engine::GameObject>&) override {
        behaviour = p.template GetBehaviour<B>();
    }
};

template <class Mixer, class Clip>
class TrackOf : public engine::TrackAsset {
public:
    using engine::TrackAsset::TrackAsset;

    engine::Playable CreateTrackMixer(engine::PlayableGraph& graph, const engine::Ref<engine::GameObject>&,
                                      int inputCount) override {
        engine::Playable p = engine::ScriptPlayable<Mixer>::Create(graph, inputCount);
        if (auto m = p.template GetBehaviour<Mixer>()) m->m_Clips = GetClips();
        return p;
    }
    engine::Ref<engine::PlayableAsset> CreateClipAsset() override { return engine::Object::Create<Clip>(); }
};

}  // namespace angler
