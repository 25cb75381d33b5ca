#include "render/RenderReset.h"

#include "render/ForwardRapidRenderer.h"
#include "render/PipelineAssetManager.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetRenderForTests() {
    PipelineAssetManager::Reset();
    ResetRapidRendererForTests();
    ResetShellForTests();
}

}  // namespace angler
