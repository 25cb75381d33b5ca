#include "render/RenderReset.h"

#include "render/PipelineAssetManager.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetRenderForTests() {
    PipelineAssetManager::Reset();
    ResetShellForTests();
}

}  // namespace angler
