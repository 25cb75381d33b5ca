/*
 * Returns the components' process-wide state to its starting values, then resets the shell's.
 */
#include "components/ComponentsReset.h"

#include "components/ParticleLODController.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetComponentsForTests() {
    ParticleLODController::InitOnPlayMode();
    // InitOnPlayMode empties only the registry, so the level is set back separately.
    ParticleLODController::particleLODLevel = ParticleLODLevel::High;
    ResetShellForTests();
}

}  // namespace angler
