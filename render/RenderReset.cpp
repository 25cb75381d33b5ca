/*
 * Clears process-wide render state for tests, the render layer's own first and the shell below it
 * last.
 */
#include "render/RenderReset.h"

#include "render/ForwardRapidRenderer.h"
#include "render/PipelineAssetManager.h"
#include "render/PipelineAssets.h"
#include "shell/ShellReset.h"

namespace angler {

void ResetRenderForTests() {
    PipelineAssetManager::Reset();
    PipelineAssets::Reset();
    ResetRapidRendererForTests();
    ResetShellForTests();
}

}  // namespace angler
