#include "resources/ResourcesReset.h"

#include "resources/AssetBundleLoader.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceLoader_Lite.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetResourcesForTests() {
    // The facades' script tables point into the shared Lua environment the shell drops.
    ResourceLoader_Lite::Destory();
    ResourceLoader::Destory();
    ResourceLoader::ResetSceneSwitch();
    AssetBundleLoader::SetInGame(false);
    if (AssetBundleLoader::HasInstance()) AssetBundleLoader::Instance()->OnDispose();
    ResetShellForTests();
}

}  // namespace angler
