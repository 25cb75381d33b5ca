#include "presentation/PresentationReset.h"

#include "presentation/fishing/FishColorProperty.h"
#include "presentation/fishing/FishingCG.h"
#include "presentation/fishing/FishingRuntime.h"
#include "presentation/ui/PhysicUtil.h"
#include "presentation/ui/SceneObjectAlign.h"
#include "presentation/ui/UIHelper.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetPresentationForTests() {
    FishingRuntime::Clear();
    FishColorProperty::Clear();
    FishingCG::ResetStatics();
    PhysicUtil::Clear();
    SceneObjectAlign::Clear();
    UIHelper::INVALIDID = -1;
    ResetShellForTests();
}

}  // namespace angler
