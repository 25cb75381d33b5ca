// PhysicUtil: the launcher's drop of the physics-query tables.
#include "presentation/ui/PhysicUtil.h"

#include "shell/LauncherServices.h"

namespace angler {

namespace {
size_t g_destroyCount = 0;
}

void PhysicUtil::Destroy() { ++g_destroyCount; }
size_t PhysicUtil::DestroyCount() { return g_destroyCount; }

void InstallPhysicUtilLauncherServices() { LauncherServices::Get().physicDestroy = [] { PhysicUtil::Destroy(); }; }

}  // namespace angler
