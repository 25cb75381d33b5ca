// ParticleTimeControl: restarts the particle systems of its object and of its active descendants
// (collected once, on creation) and calls a script callback every `duration` seconds of scaled
// time while one is stored. Restarting rewinds each system alone to time 0 and plays it alone.
// With startOnBegin the systems restart each time the component is enabled.
// Main thread only (engine callbacks). Does not: pick up systems added after creation, or stop the
// systems.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
}

namespace angler {

using ParticleCompleteDelegate = std::function<void()>;

class ParticleTimeControl : public engine::Component {
public:
    float duration = 0.0f;
    float time = 0.0f;
    bool startOnBegin = false;
    ParticleCompleteDelegate onComplete;
    std::vector<engine::Ref<engine::ParticleSystem>> particles;

    void PlayParticle();
    void Restart();
    // Stores the callback (replacing any previous one); it is called every `duration` seconds.
    void OnComplete(ParticleCompleteDelegate callback);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace angler
