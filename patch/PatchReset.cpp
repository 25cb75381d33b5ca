#include "patch/PatchReset.h"

#include "patch/AssetUpdater.h"
#include "patch/DovAsset.h"
#include "patch/DovAssetProxy.h"
#include "patch/EventManager.h"
#include "patch/PatchUpdater.h"
#include "resources/ResourcesReset.h"

namespace angler {

void ResetPatchForTests() {
    DovAsset::ResetForTests();  // its operations and downloads too
    DovAssetProxy::ResetUpdateStateForTests();
    PatchUpdater::ResetForTests();  // its state machines too
    AssetUpdater::ResetForTests();
    EventManager::ClearListeners();
    ResetResourcesForTests();
}

}  // namespace angler
