// Playable: graph slots, node handles and the graph's start, stop and destroy passes.
#include "engine/timeline/Playable.h"

#include "engine/core/Guard.h"

namespace engine {
namespace {

// Resolves small value handles to graph nodes through a global slot table, and runs the graph's
// callback passes. A graph claims a slot when constructed and gives it back in its destructor; the
// slot's generation moves on when the graph is destroyed, which cuts off handles issued earlier.
// Accessors look the node up afresh on each call and fall back to a default when that fails. The
// passes walk nodes by index and hold each behaviour by value, since a callback may add nodes or
// destroy the graph. The table has no lock, so it belongs to one thread.
struct GraphSlot {
    PlayableGraph* graph = nullptr;
    uint32_t generation = 1;
};
// Slot 0 stays empty so that a default Playable is invalid.
std::vector<GraphSlot> g_graphSlots(1);
// Slots of graphs that are gone, reused last in, first out, so the table grows only when more
// graphs exist at once than before.
std::vector<uint32_t> g_freeSlots;

// GetBehaviour() returns a reference, so an invalid handle needs an empty pointer that outlives
// the call.
const std::shared_ptr<PlayableBehaviour> kNoBehaviour;

}  // namespace

void LogPlayableFailure(const char* what, std::exception_ptr error) noexcept {
    LogFailure(std::string("PlayableBehaviour.") + what, error);
}

// The slot, the generation and the index must all hold before a node is returned. A handle made at
// generation 1 fails once its slot has moved to 2, even if a new graph lives there. Nodes are
// allocated one by one, so the pointer stays good when the node list grows.
Playable::Node* Playable::node() const {
    if (graphSlot_ == 0 || graphSlot_ >= g_graphSlots.size()) return nullptr;
    const GraphSlot& s = g_graphSlots[graphSlot_];
    if (s.generation != graphGeneration_ || !s.graph) return nullptr;
    PlayableGraph* g = s.graph;
    if (index_ < 0 || index_ >= static_cast<int>(g->nodes_.size())) return nullptr;
    return g->nodes_[static_cast<size_t>(index_)].get();
}

PlayableGraph* Playable::GetGraph() const {
    return node() ? g_graphSlots[graphSlot_].graph : nullptr;
}

double Playable::GetTime() const {
    Node* n = node();
    return n ? n->time : 0.0;
}
void Playable::SetTime(double seconds) {
    if (Node* n = node()) n->time = seconds;
}
double Playable::GetDuration() const {
    Node* n = node();
    return n ? n->duration : 0.0;
}
void Playable::SetDuration(double seconds) {
    if (Node* n = node()) n->duration = seconds;
}
double Playable::GetSpeed() const {
    Node* n = node();
    return n ? n->speed : 0.0;
}
void Playable::SetSpeed(double speed) {
    if (Node* n = node()) n->speed = speed;
}
double Playable::GetDelay() const {
    Node* n = node();
    return n ? n->delay : 0.0;
}
void Playable::SetDelay(double seconds) {
    // Negative delays become 0, and so does NaN, because it fails the comparison.
    if (Node* n = node()) n->delay = seconds > 0 ? seconds : 0;
}
PlayState Playable::GetPlayState() const {
    Node* n = node();
    return n ? n->state : PlayState::Paused;
}
void Playable::Play() {
    if (Node* n = node()) n->state = PlayState::Playing;
}
void Playable::Pause() {
    if (Node* n = node()) n->state = PlayState::Paused;
}

int Playable::GetInputCount() const {
    Node* n = node();
    return n ? static_cast<int>(n->inputs.size()) : 0;
}
// Inputs and weights are resized together and must keep equal lengths, as ConnectInput() checks
// one and writes both. Shrinking drops the last connections, and a negative count clears them all.
void Playable::SetInputCount(int count) {
    if (Node* n = node()) {
        size_t c = count > 0 ? static_cast<size_t>(count) : 0;
        n->inputs.resize(c, -1);
        n->weights.resize(c, 0.0f);
    }
}
Playable Playable::GetInput(int index) const {
    Node* n = node();
    if (!n || index < 0 || index >= static_cast<int>(n->inputs.size())) return {};
    Playable p = *this;
    p.index_ = n->inputs[static_cast<size_t>(index)];
    // An unconnected input holds -1, which does not resolve. Returning a default handle, instead
    // of one with a live slot and index -1, makes the result compare equal to Null().
    return p.node() ? p : Playable{};
}
float Playable::GetInputWeight(int index) const {
    Node* n = node();
    if (!n || index < 0 || index >= static_cast<int>(n->weights.size())) return 0.0f;
    return n->weights[static_cast<size_t>(index)];
}
void Playable::SetInputWeight(int index, float weight) {
    Node* n = node();
    if (!n || index < 0 || index >= static_cast<int>(n->weights.size())) return;
    n->weights[static_cast<size_t>(index)] = weight;
}
// Only the source's node index is stored, so a source from another graph is refused: its index
// would point at an unrelated node here. An existing connection at `index` is replaced.
bool Playable::ConnectInput(int index, const Playable& source, float weight) {
    Node* n = node();
    if (!n || index < 0 || !source.node() || source.graphSlot_ != graphSlot_ ||
        source.graphGeneration_ != graphGeneration_) {
        return false;
    }
    // Connecting input 3 of a node that has one input grows it to four, leaving 1 and 2
    // unconnected with weight 0.
    if (index >= static_cast<int>(n->inputs.size())) SetInputCount(index + 1);
    n->inputs[static_cast<size_t>(index)] = source.index_;
    n->weights[static_cast<size_t>(index)] = weight;
    return true;
}

const std::shared_ptr<PlayableBehaviour>& Playable::GetBehaviour() const {
    Node* n = node();
    return n ? n->behaviour : kNoBehaviour;
}

PlayableGraph::PlayableGraph(Ref<Object> resolver) : resolver_(resolver) {
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(g_graphSlots.size());
        g_graphSlots.push_back({});
    }
    g_graphSlots[slot_].graph = this;
    // A reused slot keeps its advanced generation, so handles of its former graph do not match
    // this one.
    generation_ = g_graphSlots[slot_].generation;
}

PlayableGraph::~PlayableGraph() {
    Destroy();
    // Taken only after Destroy(), whose callbacks may create graphs and so reallocate the slot
    // table, which would leave an earlier reference dangling.
    GraphSlot& s = g_graphSlots[slot_];
    s.graph = nullptr;
    ++s.generation;
    g_freeSlots.push_back(slot_);
}

IExposedPropertyTable* PlayableGraph::resolverTable() const {
    // A cross-cast from the object to an interface it may also implement, so it depends on the
    // runtime type. An empty resolver gives null.
    return dynamic_cast<IExposedPropertyTable*>(resolver_.get());
}

Playable PlayableGraph::CreatePlayable(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount) {
    if (destroyed_) return {};
    auto node = std::make_unique<Playable::Node>();
    node->behaviour = std::move(behaviour);
    size_t c = inputCount > 0 ? static_cast<size_t>(inputCount) : 0;
    node->inputs.assign(c, -1);
    node->weights.assign(c, 0.0f);
    // The node joins the list before its callback runs, so the handle passed to OnPlayableCreate
    // already resolves.
    nodes_.push_back(std::move(node));
    Playable p;
    p.graphSlot_ = slot_;
    p.graphGeneration_ = generation_;
    p.index_ = static_cast<int>(nodes_.size()) - 1;
    // Kept by value: the callback may create further nodes (and move the node list).
    if (std::shared_ptr<PlayableBehaviour> b = nodes_.back()->behaviour) {
        Call("OnPlayableCreate", [&] { b->OnPlayableCreate(p); });
    }
    return p;
}

Playable PlayableGraph::GetPlayable(int index) const {
    if (destroyed_ || index < 0 || index >= static_cast<int>(nodes_.size())) return {};
    Playable p;
    p.graphSlot_ = slot_;
    p.graphGeneration_ = generation_;
    p.index_ = index;
    return p;
}

void PlayableGraph::AddRoot(const Playable& root) {
    // Invalid handles and those of other graphs are dropped silently. The same root added twice is
    // listed twice.
    if (root.graphSlot_ == slot_ && root.graphGeneration_ == generation_ && root.IsValid()) roots_.push_back(root.index_);
}

Playable PlayableGraph::GetRootPlayable(int index) const {
    if (index < 0 || index >= static_cast<int>(roots_.size())) return {};
    return GetPlayable(roots_[static_cast<size_t>(index)]);
}

void PlayableGraph::Start() {
    if (destroyed_ || started_) return;
    // Set ahead of the callbacks, so a nested Start() returns at once.
    started_ = true;
    // The size is read again on each turn, so nodes created by a callback are started too. The
    // flags end the pass if a callback stops or destroys the graph.
    for (size_t i = 0; i < nodes_.size() && !destroyed_ && started_; ++i) {
        if (std::shared_ptr<PlayableBehaviour> b = nodes_[i]->behaviour) {
            Playable p = GetPlayable(static_cast<int>(i));
            Call("OnGraphStart", [&] { b->OnGraphStart(p); });
        }
    }
}

void PlayableGraph::Stop() {
    if (destroyed_ || !started_) return;
    started_ = false;
    for (size_t i = 0; i < nodes_.size() && !destroyed_; ++i) {
        if (std::shared_ptr<PlayableBehaviour> b = nodes_[i]->behaviour) {
            Playable p = GetPlayable(static_cast<int>(i));
            Call("OnGraphStop", [&] { b->OnGraphStop(p); });
        }
    }
}

// Handles stay valid through both callback passes, so behaviours can still read their nodes; only
// afterwards is the graph marked destroyed. A graph that was never started skips OnGraphStop.
void PlayableGraph::Destroy() {
    if (destroyed_ || destroying_) return;
    // Stops a callback that calls Destroy() again from starting a second round.
    destroying_ = true;
    Stop();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (std::shared_ptr<PlayableBehaviour> b = nodes_[i]->behaviour) {
            Playable p = GetPlayable(static_cast<int>(i));
            Call("OnPlayableDestroy", [&] { b->OnPlayableDestroy(p); });
        }
    }
    destroyed_ = true;
    roots_.clear();
    // Handles read invalid from here on, also before the slot itself is given back.
    ++g_graphSlots[slot_].generation;
    // Kept equal to the slot's value. From generation 1, this step gives 2 and the destructor 3,
    // which is what the slot's next graph starts with.
    generation_ = g_graphSlots[slot_].generation;
}

}  // namespace engine
