// PhysicUtil: the script-facing physics-query helpers. Ray, box and line casts hand the engine's
// queries through (engine/physics/Physics.h); the box overlap writes its hits straight into a Lua
// table the scripts read after each call: the global "PhysicUtil" table's "OverlapBoxResult"
// array, keys 1 to MaxHitNum, each the number in the name of a hit collider's object, nearest z
// first, 0 where nothing was hit or the name is no number.
// State: the collider buffer (its length fixed by Init), MaxHitNum, the overlap's layer mask and
// the two Lua tables. Init creates them in the current Lua state; Clear drops the buffer and the
// result table; Destroy drops both tables too (MaxHitNum and the mask stay). The launcher calls
// Destroy at soft restart and shut-down, before the Lua state goes.
// A box overlap before Init, or after Clear or Destroy, has no buffer or no table: it does nothing.
// The result never holds more hits than the buffer has slots, and every buffer slot is reset on
// each call. The overlap allocates nothing once Init has run.
// Main thread only. Does not: keep hits between calls, sort beyond the z order (equal z in no fixed
// order), reach any Lua state but the one current at Init.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/physics/Physics.h"

namespace angler {

class PhysicUtil {
public:
    static void Init(int32_t opacity, int32_t maxHitNum, int32_t layerMask);
    static void Clear();
    static void Destroy();

    // queryTriggerInteraction: 0 the engine's global setting, 1 ignore triggers, 2 hit them.
    static bool Raycast(const engine::Ray& ray, engine::RaycastHit& hitInfo,
                        float maxDistance = engine::Physics::kInfinity,
                        int32_t layerMask = engine::Physics::kDefaultRaycastLayers, int queryTriggerInteraction = 0);
    static bool Boxcast(engine::Vector3 center, engine::Vector3 extents, engine::Vector3 direction,
                        engine::RaycastHit& hitInfo, engine::Quaternion orientation = engine::Quaternion::identity(),
                        float maxDistance = engine::Physics::kInfinity,
                        int32_t layerMask = engine::Physics::kDefaultRaycastLayers, int queryTriggerInteraction = 0);
    // maxDistance is accepted for the scripts' sake and not used: the line is as long as it is.
    static bool Linecast(engine::Vector3 start, engine::Vector3 end, engine::RaycastHit& hitInfo,
                         float maxDistance = engine::Physics::kInfinity,
                         int32_t layerMask = engine::Physics::kDefaultRaycastLayers, int queryTriggerInteraction = 0);
    static void OverlapBoxNonAlloc(engine::Vector3 center, engine::Vector3 halfExtents,
                                   engine::Quaternion orientation);

    static int32_t MaxHitNum();
    static int32_t LayerMask();
    static size_t BufferSize();    // 0 without a buffer
    static bool HasTables();       // the Lua tables are held
    static size_t DestroyCount();  // tests: how often Destroy ran

    // The number a hit's name stands for: a 32-bit decimal integer with blanks about it and an
    // optional sign; 0 for anything else (out of range included).
    static int32_t ParseName(std::string_view name);
};

// Fills the launcher's physics-table slot with PhysicUtil::Destroy and registers CS.PhysicUtil.
void InstallPhysicUtilLauncherServices();

}  // namespace angler
