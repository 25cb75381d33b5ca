// TimeDilation: the mixer's speed step.
#include "timeline/TimeDilation.h"

namespace angler {

// Blends the scales of the active clips into one speed for the whole timeline. Creating a clip's
// node resolves its reference into the behaviour; each frame the mixer reads the behaviours by
// input index, sums their weighted scales and hands the result to the graph's first root node.
void TimeDilationClip::OnNodeCreated(engine::Playable& p, engine::PlayableGraph& graph, const engine::Ref<engine::GameObject>&) {
    if (auto b = p.GetBehaviour<TimeDilationBehaviour>()) b->Dilation = Dilation.Resolve(graph.resolverTable());
}

void TimeDilationMixerBehaviour::SetSpeed(engine::Playable playable, double speed) {
    if (engine::PlayableGraph* g = playable.GetGraph()) g->GetRootPlayable(0).SetSpeed(speed);
}

void TimeDilationMixerBehaviour::ProcessFrame(engine::Playable playable, const engine::FrameData&,
                                              const engine::Ref<engine::Object>&) {
    if (!AssignClips(playable)) return;  // the speed step needs the clip list
    const std::vector<TimeDilationBehaviour*>& inputs = InputBehaviours(playable);
    const int n = playable.GetInputCount();
    float speed = defaultTimeScale;
    if (n > 0) {
        float sum = 0, weights = 0;
        int positive = 0;
        for (int i = 0; i < n; ++i) {
            const float w = playable.GetInputWeight(i);
            TimeDilationBehaviour* b = i < static_cast<int>(inputs.size()) ? inputs[static_cast<size_t>(i)] : nullptr;
            TimeDilation* d = b ? b->Dilation.get() : nullptr;
            sum += d ? w * d->Scale : w;
            weights += w;
            if (w > 0) ++positive;
        }
        // The default fills the weight left over: one clip at weight 0.6 and scale 0.5 with
        // default 1 gives 0.3 + 0.4 = 0.7.
        if (positive > 0) speed = sum + (1 - weights) * defaultTimeScale;
    }
    SetSpeed(playable, static_cast<double>(speed));
}

}  // namespace angler
