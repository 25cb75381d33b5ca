// ParticleSystem: the engine's particle emitter as far as the effects need it: play, pause and stop
// (each with or without the systems on the object's descendants), rewinding and fast-forwarding by
// Simulate, the particle count, and the search for the systems of an object and its active
// descendants. Headless: a particle is only a birth time; nothing moves or is drawn.
//
// Model. A playing system advances its own time by the scaled frame time times simulationSpeed, in
// its Update. While it emits it makes emissionRate particles a second (the fractions carried over),
// never more than maxParticles alive; a particle dies startLifetime seconds after its birth. A
// non-looping system stops emitting at `duration` and stops by itself once its last particle is
// gone; a looping one wraps its time at `duration` and goes on. With playOnAwake (the default) a
// system plays, alone, when it starts (the Start phase of its first enabled frame, so settings
// made right after AddComponent count).
// Stop with StopEmitting lets the live particles die out (the system counts as playing, not
// emitting, until the last one is gone); StopEmittingAndClear drops them and stops at once.
// "With children" reaches every ParticleSystem on the object's descendants, inactive ones included
// (they keep the state, and an inactive object's systems do not advance until it is active again).
// Main thread only. Does not: move, colour or draw particles, run sub-emitters, collide.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
public:
    // Settings (main module and emission), read as the simulation runs.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float emissionRate = 10.0f;  // particles per second
    int maxParticles = 1000;
    float simulationSpeed = 1.0f;

    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Drops every live particle (the play state stays).
    void Clear(bool withChildren = true);
    // Advances the simulation by t seconds at once and leaves the system paused there. With
    // `restart` it first goes back to time 0 without particles (so Simulate(0, ..., true) rewinds).
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ != State::Stopped && emitting_; }
    // The system's own time in seconds (wraps at duration when looping).
    float time() const { return static_cast<float>(time_); }
    int particleCount() const { return static_cast<int>(births_.size()); }
    // How many times the system went from not playing to playing (tests, diagnostics).
    int playStarts() const { return playStarts_; }

    // The systems on `root` and on its descendants that are active in the hierarchy, in depth-first
    // order; none when `root` itself is not active.
    static std::vector<Ref<ParticleSystem>> GetActiveInChildren(const Ref<GameObject>& root);

    void Start() override;
    void Update() override;

private:
    enum class State : uint8_t { Stopped, Playing, Paused };
    // The systems "with children" reaches: this one first, then the descendants' (all of them).
    std::vector<ParticleSystem*> Family(bool withChildren);
    void Advance(double dt);
    void Rewind();

    State state_ = State::Stopped;
    bool emitting_ = false;
    double time_ = 0;        // within the current loop
    double totalTime_ = 0;   // since the last rewind, for particle ages
    double carry_ = 0;       // fraction of a particle owed to the next step
    std::deque<double> births_;
    int playStarts_ = 0;
};

}  // namespace engine
