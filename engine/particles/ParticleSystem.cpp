/*
 * Simulates particle emitters as bookkeeping on a queue of birth times. Play, Pause, Stop, Clear
 * and Simulate first gather the systems they reach through Family, then change each one's state;
 * Update and Simulate both feed time into Advance, which emits, moves the clocks, expires old
 * births and ends a finished system. Births are dated on totalTime_, which goes back to 0 only
 * when the queue is empty, while time_ follows the current cycle and may reset or wrap under live
 * particles.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (!withChildren) return out;
    GameObject* go = gameObject().get();
    if (!go) return out;
    // The search also returns this system, which is already first in the list, so the loop skips
    // it; otherwise each operation would run on it twice.
    for (const auto& r : go->GetComponentsInChildren<ParticleSystem>(true)) {
        ParticleSystem* p = r.get();
        if (p && p != this) out.push_back(p);
    }
    return out;
}

std::vector<Ref<ParticleSystem>> ParticleSystem::GetActiveInChildren(const Ref<GameObject>& root) {
    GameObject* go = root.get();
    if (!go) return {};
    return go->GetComponentsInChildren<ParticleSystem>(false);
}

// Leaves state_ alone: Simulate, its caller, sets Paused after advancing.
void ParticleSystem::Rewind() {
    time_ = 0;
    totalTime_ = 0;
    carry_ = 0;
    births_.clear();
    emitting_ = true;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (p->state_ == State::Playing) continue;
        if (p->state_ == State::Stopped || !p->emitting_) {
            // A stopped (or stopping) system starts a new cycle; live particles carry on.
            p->time_ = 0;
            // totalTime_ is left as it is, because a paused system that had stopped emitting may
            // still hold births dated on it.
            p->carry_ = 0;
            p->emitting_ = true;
        }
        p->state_ = State::Playing;
        ++p->playStarts_;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (p->state_ != State::Stopped) p->state_ = State::Paused;
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p->births_.clear();
        // Tested after the optional clear, so StopEmitting also ends a system at once when it has
        // no live particles.
        if (p->births_.empty()) {
            p->state_ = State::Stopped;
            p->time_ = 0;
            p->totalTime_ = 0;
            p->carry_ = 0;
        } else if (p->state_ == State::Paused) {
            // A paused system keeps its particles frozen until it plays again.
        } else {
            p->state_ = State::Playing;  // still simulating its last particles; see isPlaying()
        }
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) p->births_.clear();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (ParticleSystem* p : Family(withChildren)) {
        // A stopped system rewinds even without `restart`, since its emitting_ flag may be off and
        // Advance would then make nothing.
        if (restart || p->state_ == State::Stopped) p->Rewind();
        // Negative t counts as 0, and simulationSpeed is not applied here as it is in Update.
        p->Advance(std::max(0.0f, t));
        p->state_ = State::Paused;
    }
}

void ParticleSystem::Start() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    if (state_ != State::Playing) return;
    Advance(static_cast<double>(Time::deltaTime()) * simulationSpeed);
}

void ParticleSystem::Advance(double dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    double emitTime = 0;
    if (emitting_) {
        if (looping || duration <= 0) {
            emitTime = dt;
        } else {
            // Only the part of the step before `duration` emits: with duration 2, time_ 1.95 and
            // dt 0.1, that is 0.05 s.
            emitTime = std::clamp(static_cast<double>(duration) - time_, 0.0, dt);
        }
    }
    if (emitTime > 0 && emissionRate > 0) {
        double owed = carry_ + emitTime * emissionRate;
        double whole = std::floor(owed);
        // Births spread over the step, so ages stay right when a step is long.
        for (int64_t j = 0; j < static_cast<int64_t>(whole); ++j) {
            // With carry_ 0.5, rate 10 and a 0.1 s step, owed is 1.5: one birth 0.05 s into the
            // step, and 0.5 carried on.
            double birth = totalTime_ + (static_cast<double>(j) + 1.0 - carry_) / emissionRate;
            // A birth refused by the cap is lost, not owed later, because carry_ keeps only the
            // fraction.
            if (static_cast<int>(births_.size()) < maxParticles) births_.push_back(birth);
        }
        carry_ = owed - whole;
    }
    totalTime_ += dt;
    time_ += dt;
    if (duration > 0) {
        if (looping) {
            time_ = std::fmod(time_, static_cast<double>(duration));
        } else if (time_ >= duration) {
            time_ = duration;
            emitting_ = false;
        }
    }
    // Births are queued in time order, so checking the front is enough.
    double oldest = totalTime_ - startLifetime;
    while (!births_.empty() && births_.front() <= oldest) births_.pop_front();
    if (!emitting_ && births_.empty() && state_ == State::Playing) {
        state_ = State::Stopped;
        time_ = 0;
        totalTime_ = 0;
        carry_ = 0;
    }
}

}  // namespace engine
