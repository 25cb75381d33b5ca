// PhysicUtil: the script-facing physics-query helpers. So far only the part the launcher calls:
// Destroy, which drops the collider buffer and the Lua result tables before a Lua state goes away.
// With no queries built yet there is nothing to drop, so Destroy only counts its calls.
// Does not (yet): ray, box or line casts, the box overlap query, the "PhysicUtil" Lua table.
#pragma once

#include <cstddef>

namespace angler {

class PhysicUtil {
public:
    static void Destroy();
    static size_t DestroyCount();  // tests: how often the launcher asked
};

// Fills the launcher's physics-table slot with PhysicUtil::Destroy.
void InstallPhysicUtilLauncherServices();

}  // namespace angler
