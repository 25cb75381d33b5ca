// Playable: the engine's playable graph. A PlayableGraph owns nodes; each node may carry a
// PlayableBehaviour (shared, so a script that holds one keeps a valid object after the graph has
// gone) and has inputs with weights, a local time, a duration, a speed, a delay and a play state.
// A Playable is a handle (graph slot, generation, node index): once its graph is destroyed every
// handle to it reads as invalid and its getters give defaults. The graph's resolver is the object
// that answers exposed references (the director that built it).
//
// Behaviour callbacks (PlayableBehaviour), and who calls them:
//   OnPlayableCreate   when the node is created (CreatePlayable, ScriptPlayable<T>::Create);
//   OnGraphStart       PlayableGraph::Start, once per start, in node creation order;
//   OnGraphStop        PlayableGraph::Stop, in node creation order;
//   OnPlayableDestroy  PlayableGraph::Destroy (and the graph's destructor), in node creation order;
//   OnBehaviourPlay, OnBehaviourPause, OnBehaviourDelay, PrepareData, PrepareFrame, ProcessFrame:
//                      the director's evaluation (PlayableDirector.h gives the order).
// Every callback is guarded: an exception is logged ("PlayableBehaviour.<callback>: <what>") and the
// graph goes on.
// Main thread only. Does not: evaluate anything by itself (the director walks the graph), blend
// outputs, or own the objects behaviours act on.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum class PlayState { Paused = 0, Playing = 1 };

// What one callback of an evaluation is told.
struct FrameData {
    enum class EvaluationType { Evaluate = 0, Playback = 1 };
    uint64_t frameId = 0;        // the player's frame count
    float deltaTime = 0;         // timeline seconds this evaluation moved on (0 when seeking)
    float weight = 1;            // the node's input weight in its mixer
    float effectiveWeight = 1;   // the same (no nested mixers)
    double effectiveSpeed = 1;   // the root node's speed
    EvaluationType evaluationType = EvaluationType::Evaluate;
    bool seekOccurred = false;   // the time was set rather than played on
    bool timeHeld = false;       // the director holds at its end
    PlayState effectivePlayState = PlayState::Paused;
};

class PlayableGraph;
class PlayableBehaviour;

class Playable {
public:
    Playable() = default;
    static Playable Null() { return {}; }

    bool IsValid() const { return node() != nullptr; }
    bool IsNull() const { return !IsValid(); }
    PlayableGraph* GetGraph() const;

    double GetTime() const;
    void SetTime(double seconds);
    double GetDuration() const;  // +infinity until set
    void SetDuration(double seconds);
    double GetSpeed() const;
    void SetSpeed(double speed);
    double GetDelay() const;
    void SetDelay(double seconds);
    bool IsDelayed() const { return GetDelay() > 0; }
    PlayState GetPlayState() const;
    void Play();
    void Pause();

    int GetInputCount() const;
    void SetInputCount(int count);
    Playable GetInput(int index) const;
    float GetInputWeight(int index) const;
    void SetInputWeight(int index, float weight);
    // Connects `source` as input `index` (grown when needed) with a weight.
    bool ConnectInput(int index, const Playable& source, float weight = 0);

    const std::shared_ptr<PlayableBehaviour>& GetBehaviour() const;
    template <class T>
    std::shared_ptr<T> GetBehaviour() const {
        return std::dynamic_pointer_cast<T>(GetBehaviour());
    }

    bool operator==(const Playable& o) const {
        return graphSlot_ == o.graphSlot_ && graphGeneration_ == o.graphGeneration_ && index_ == o.index_;
    }

    struct Node;
    // The node itself (null when the handle is invalid): for the director's evaluation walk.
    Node* RawNode() const { return node(); }

private:
    friend class PlayableGraph;
    Node* node() const;
    uint32_t graphSlot_ = 0;
    uint32_t graphGeneration_ = 0;
    int index_ = -1;
};

class PlayableBehaviour : public std::enable_shared_from_this<PlayableBehaviour> {
public:
    PlayableBehaviour() = default;
    PlayableBehaviour(const PlayableBehaviour&) : std::enable_shared_from_this<PlayableBehaviour>() {}
    PlayableBehaviour& operator=(const PlayableBehaviour&) { return *this; }
    virtual ~PlayableBehaviour() = default;

    virtual void OnGraphStart(Playable) {}
    virtual void OnGraphStop(Playable) {}
    virtual void OnPlayableCreate(Playable) {}
    virtual void OnPlayableDestroy(Playable) {}
    virtual void OnBehaviourDelay(Playable, const FrameData&) {}
    virtual void OnBehaviourPlay(Playable, const FrameData&) {}
    virtual void OnBehaviourPause(Playable, const FrameData&) {}
    virtual void PrepareData(Playable, const FrameData&) {}
    virtual void PrepareFrame(Playable, const FrameData&) {}
    // playerData: the object bound to the node's track (null when none).
    virtual void ProcessFrame(Playable, const FrameData&, const Ref<Object>& /*playerData*/) {}
};

// The engine's property-name identifier for exposed references.
struct PropertyName {
    std::string name;
    PropertyName() = default;
    PropertyName(std::string n) : name(std::move(n)) {}
    PropertyName(const char* n) : name(n ? n : "") {}
    bool IsNullOrEmpty() const { return name.empty(); }
    bool operator==(const PropertyName&) const = default;
};

// A table of named object references (the director's): `idValid` tells whether the name is in the
// table at all, whatever it holds.
class IExposedPropertyTable {
public:
    virtual ~IExposedPropertyTable() = default;
    virtual void SetReferenceValue(const PropertyName& id, const Ref<Object>& value) = 0;
    virtual Ref<Object> GetReferenceValue(const PropertyName& id, bool& idValid) const = 0;
    virtual void ClearReferenceValue(const PropertyName& id) = 0;
};

// A reference to an object held by a resolver under `exposedName`; the default value when the name
// is not there. A GameObject stored for a component type resolves to that object's component.
template <class T>
struct ExposedReference {
    PropertyName exposedName;
    Ref<T> defaultValue;

    Ref<T> Resolve(const IExposedPropertyTable* table) const {
        if (table) {
            bool valid = false;
            Ref<Object> v = table->GetReferenceValue(exposedName, valid);
            if (valid) return Convert(v);
        }
        return defaultValue;
    }
    static Ref<T> Convert(const Ref<Object>& v) {
        if (auto t = v.As<T>()) return t;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto go = v.As<GameObject>()) return go->template GetComponent<T>();
        }
        return {};
    }
};

class PlayableGraph {
public:
    explicit PlayableGraph(Ref<Object> resolver = {});
    ~PlayableGraph();  // Destroy()
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    const Ref<Object>& GetResolver() const { return resolver_; }
    // The resolver as a reference table (null when it is none or not one).
    IExposedPropertyTable* resolverTable() const;

    // A node with `inputCount` unconnected inputs; calls the behaviour's OnPlayableCreate.
    Playable CreatePlayable(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount = 0);
    int GetPlayableCount() const { return static_cast<int>(nodes_.size()); }
    Playable GetPlayable(int index) const;

    // Roots are the nodes an output plays (the director's timeline node).
    void AddRoot(const Playable& root);
    int GetRootPlayableCount() const { return static_cast<int>(roots_.size()); }
    Playable GetRootPlayable(int index) const;

    bool IsStarted() const { return started_; }
    void Start();    // OnGraphStart everywhere (once until Stop)
    void Stop();     // OnGraphStop everywhere (once per Start)
    // Stop, then OnPlayableDestroy everywhere; every handle goes invalid. The nodes and their
    // behaviours stay in memory until the graph object itself goes, so a callback that destroyed
    // its own graph returns safely.
    void Destroy();
    bool IsValid() const { return !destroyed_; }

    // The node's callbacks run through here (guarded).
    template <class F>
    static void Call(const char* what, F&& f);

private:
    friend class Playable;
    std::vector<std::unique_ptr<Playable::Node>> nodes_;
    std::vector<int> roots_;
    Ref<Object> resolver_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool started_ = false;
    bool destroying_ = false;
    bool destroyed_ = false;
};

struct Playable::Node {
    std::shared_ptr<PlayableBehaviour> behaviour;
    std::vector<int> inputs;  // -1: not connected
    std::vector<float> weights;
    double time = 0;
    double duration = std::numeric_limits<double>::infinity();
    double speed = 1;
    double delay = 0;
    PlayState state = PlayState::Playing;
};

void LogPlayableFailure(const char* what, std::exception_ptr error) noexcept;

template <class F>
void PlayableGraph::Call(const char* what, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (...) {
        LogPlayableFailure(what, std::current_exception());
    }
}

// A node whose behaviour is a T: made fresh, or copied from a template.
template <class T>
struct ScriptPlayable {
    static_assert(std::is_base_of_v<PlayableBehaviour, T>);
    static Playable Create(PlayableGraph& graph, int inputCount = 0) {
        return graph.CreatePlayable(std::make_shared<T>(), inputCount);
    }
    static Playable Create(PlayableGraph& graph, const T& templ, int inputCount = 0) {
        return graph.CreatePlayable(std::make_shared<T>(templ), inputCount);
    }
};

}  // namespace engine
