#include "presentation/PresentationReset.h"

#include "presentation/fishing/FishingRuntime.h"
#include "presentation/ui/PhysicUtil.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetPresentationForTests() {
    FishingRuntime::Clear();
    PhysicUtil::Clear();
    ResetShellForTests();
}

}  // namespace angler
