// PhysicUtil: the script-facing physics-query helpers' state: the collider buffer, the number of
// result slots the scripts read, the layer mask, and the two Lua tables: the global "PhysicUtil"
// and its "OverlapBoxResult" array. Init creates them in the current Lua state; Clear drops the
// buffer and the result table; Destroy drops both tables too. The launcher calls Destroy at soft
// restart and shut-down, before the Lua state goes.
// Does not (yet): the ray, box and line casts and the box overlap query, which need the engine's
// physics; until then OverlapBoxResult stays all zeros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace angler {

class PhysicUtil {
public:
    static void Init(int32_t opacity, int32_t maxHitNum, int32_t layerMask);
    static void Clear();
    static void Destroy();

    static int32_t MaxHitNum();
    static int32_t LayerMask();
    static size_t BufferSize();    // 0 without a buffer
    static bool HasTables();       // the Lua tables are held
    static size_t DestroyCount();  // tests: how often Destroy ran
};

// Fills the launcher's physics-table slot with PhysicUtil::Destroy and registers CS.PhysicUtil.
void InstallPhysicUtilLauncherServices();

}  // namespace angler
