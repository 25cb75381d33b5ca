/*
 * Rewinds and plays the particle systems collected in Awake, and runs a repeating timer for one
 * callback. Restart resets that timer as well, while PlayParticle leaves it alone.
 */
#include "presentation/effects/ParticleTimeControl.h"

#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"

namespace angler {

void ParticleTimeControl::Awake() { particles = engine::ParticleSystem::GetActiveInChildren(gameObject()); }

void ParticleTimeControl::PlayParticle() {
    for (const auto& ps : particles) {
        if (engine::ParticleSystem* p = ps.get()) {
            p->Simulate(0.0f, false, true);
            p->Play(false);
        }
    }
}

void ParticleTimeControl::Restart() {
    time = 0.0f;
    PlayParticle();
}

void ParticleTimeControl::OnComplete(ParticleCompleteDelegate callback) { onComplete = std::move(callback); }

void ParticleTimeControl::OnEnable() {
    if (startOnBegin) Restart();
}

void ParticleTimeControl::Update() {
    if (!onComplete) return;
    time += engine::Time::deltaTime();
    if (time >= duration) {
        // Cleared before the call, so a time set by the callback survives. Overshoot is dropped:
        // duration 0.5 with 0.2 s frames calls every 0.6 s.
        time = 0.0f;
        // A copy: the callback may replace itself.
        ParticleCompleteDelegate call = onComplete;
        call();
    }
}

}  // namespace angler
