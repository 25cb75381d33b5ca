// Animator: clips, controllers and the animator component, as far as the view components and the
// tools need them. A clip (AnimationClip) has a name, a length, a loop flag, a list of animation
// events and an optional sampler that writes the clip's pose onto an object at a time. A controller
// (RuntimeAnimatorController) is a list of named states, each playing one clip; its clip list
// (animationClips) is what scripts search by name. The Animator plays one state at a time:
//  - Play(state) enters the state at once (time 0); CrossFade(state, d) starts the state and keeps
//    the old one running for d seconds of animator time, after which the new one is current.
//  - Each Update advances the playing states by the scaled frame time times `speed`, samples their
//    clips onto the object and fires the events they passed: on entering a state the interval
//    [0, t] (so an event at 0 fires), afterwards (previous, t]; a looping clip that wraps fires
//    what is left up to its length, then [0, rest]. A clip that does not loop stops at its length
//    (isPlaying false, the state stays current).
//  - An event is sent by its function name to the object's components that implement
//    AnimationEventReceiver, in component order; an event that no component takes logs the
//    warning "AnimationEvent '<name>' has no receiver!".
// Events live on the clip, so they fire for every animator that plays it.
// Main thread only. Does not: blend poses (the newer state's sampler runs last), layers,
// parameters, root motion or state-machine transitions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

class AnimationClip final : public Object {
public:
    // Writes the clip's pose at `time` (seconds, within [0, length]) onto the object.
    using Sampler = std::function<void(GameObject& target, float time)>;

    explicit AnimationClip(std::string name = "New Animation", float length = 1.0f, bool loop = true)
        : Object(std::move(name)), length_(length), loop_(loop) {}

    float length() const { return length_; }
    void SetLength(float length) { length_ = length < 0 ? 0 : length; }
    bool isLooping() const { return loop_; }
    void SetLooping(bool loop) { loop_ = loop; }

    // Events are kept sorted by time; an event added at an equal time goes after the earlier ones.
    void AddEvent(AnimationEvent event);
    const std::vector<AnimationEvent>& events() const { return events_; }

    void SetSampler(Sampler sampler) { sampler_ = std::move(sampler); }
    // Writes the pose at `time` (clamped into [0, length]) onto `target`; nothing without a sampler.
    void SampleAnimation(const Ref<GameObject>& target, float time) const;

private:
    float length_;
    bool loop_;
    std::vector<AnimationEvent> events_;
    Sampler sampler_;
};

class RuntimeAnimatorController final : public Object {
public:
    struct State {
        std::string name;
        Ref<AnimationClip> clip;
        float speed = 1.0f;
    };

    explicit RuntimeAnimatorController(std::string name = "New Animator Controller") : Object(std::move(name)) {}

    // The first state added is the default state the animator enters.
    void AddState(std::string stateName, const Ref<AnimationClip>& clip, float speed = 1.0f);
    const std::vector<State>& states() const { return states_; }
    const State* FindState(std::string_view stateName) const;
    // The clips of every state, in state order, each once.
    std::vector<Ref<AnimationClip>> animationClips() const;

private:
    std::vector<State> states_;
};

// Implemented by components that take animation events; answers whether it has a function of that name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual bool ReceiveAnimationEvent(std::string_view functionName, const AnimationEvent& event) = 0;
};

class Animator final : public Component {
public:
    Animator() = default;
    Animator(const Animator& other) : Component(other), speed(other.speed), controller_(other.controller_) {}

    float speed = 1.0f;

    Ref<RuntimeAnimatorController> runtimeAnimatorController() const { return controller_; }
    // Setting a controller enters its default state (none without states).
    void SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller);

    // Empty text on success, else why nothing changed (also logged as a warning).
    std::string Play(std::string_view stateName, float normalizedTime = 0);
    std::string CrossFade(std::string_view stateName, float durationSeconds);

    // The current state's name (empty when none); during a cross-fade, the state faded from.
    const std::string& currentStateName() const { return current_.name; }
    bool IsInState(std::string_view stateName) const { return current_.name == stateName; }
    const std::string& nextStateName() const { return next_.name; }
    bool isInTransition() const { return fading_; }
    // A state is advancing (false without a state, and when a clip that does not loop has ended).
    bool isPlaying() const;
    // The current state's time in seconds and as a fraction of its clip's length (loops counted).
    float stateTime() const { return current_.time; }
    float normalizedTime() const;

    // Advances by dt seconds of animator time (Update calls it with the scaled frame time).
    void Advance(float dt);
    void Update() override;
    void Start() override;

private:
    struct Playing {
        std::string name;
        Ref<AnimationClip> clip;
        float stateSpeed = 1.0f;
        float time = 0;        // within the current loop
        float totalTime = 0;   // since entering, for normalizedTime
        bool entered = false;  // the first advance includes time 0
        bool ended = false;
    };
    Playing Enter(const RuntimeAnimatorController::State& state, float startTime) const;
    void Run(Playing& p, float dt);
    void Fire(const AnimationClip& clip, float from, float to, bool includeFrom);
    void Send(const AnimationEvent& event);

    Ref<RuntimeAnimatorController> controller_;
    Playing current_;
    Playing next_;
    bool fading_ = false;
    float fadeLeft_ = 0;
    bool autoEntered_ = false;
};

}  // namespace engine
