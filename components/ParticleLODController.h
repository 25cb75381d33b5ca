// ParticleLODController: shows one of up to three quality variants of a particle effect. An effect
// carries its variants as the children "High", "Mid" and "Low" of a group object named "Lod". On
// creation a controller registers every such group below its object (itself and inactive ones
// included) in a process-wide registry keyed by the group object's instance id (a group already
// registered stays as it is), then applies the process-wide level to every registered group.
// Destroying a controller removes its groups from the registry. SetLodLevel only stores the level
// for controllers created later; SyncLOD applies a level to every registered group.
// The registry is emptied by InitOnPlayMode, the engine's run-at-load hook.
// Main thread only. Does not: pick a level by itself (the scripts measure performance).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Object.h"

namespace angler {

enum class ParticleLODLevel { High = 0, Mid = 1, Low = 2 };

struct ParticleLOD {
    engine::Ref<engine::GameObject> LodParent;
    engine::Ref<engine::GameObject> High;
    engine::Ref<engine::GameObject> Mid;
    engine::Ref<engine::GameObject> Low;
};

class ParticleLODController final : public engine::Component {
public:
    static std::map<int32_t, ParticleLOD>& dict();
    static ParticleLODLevel particleLODLevel;

    static void SetLodLevel(ParticleLODLevel level) { particleLODLevel = level; }
    static void SyncLOD(ParticleLODLevel level);
    // Any level but 0..2 leaves all three variants inactive; a null group does nothing.
    static void SetLOD(const ParticleLOD* lod, ParticleLODLevel level);
    void SetLODByPerformance() { SyncLOD(particleLODLevel); }
    static void InitOnPlayMode();

    void Awake() override;
    void OnDestroy() override;

    const std::vector<engine::Ref<engine::Transform>>& groups() const { return groups_; }

private:
    std::vector<engine::Ref<engine::Transform>> groups_;
    std::vector<int32_t> groupIds_;  // kept beside: a group destroyed first still leaves the registry
};

}  // namespace angler
