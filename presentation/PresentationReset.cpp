/*
 * Runs the static resets in a fixed order, the shell last because PhysicUtil's tables point into
 * its Lua environment.
 */
#include "presentation/PresentationReset.h"

#include "presentation/fishing/FishingRuntime.h"
#include "presentation/ui/PhysicUtil.h"
#include "presentation/ui/SceneObjectAlign.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetPresentationForTests() {
    FishingRuntime::Clear();
    PhysicUtil::Clear();
    SceneObjectAlign::Clear();
    ResetShellForTests();
}

}  // namespace angler
