// Shared set-up of the render features' tests: the engine's render test fixture with the render
// layer's own state reset too, a feature that queues passes a test builds itself, and a frame run.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/tests/RenderTestSupport.h"
#include "render/RenderReset.h"

namespace angler::test {

class RenderFeatureTest : public engine::test::RenderTest {
protected:
    void SetUp() override {
        engine::test::RenderTest::SetUp();
        ResetRenderForTests();
        engine::Screen::SetResolution(64, 36);
    }
    void TearDown() override {
        engine::test::RenderTest::TearDown();
        ResetRenderForTests();
    }

    // Renders one frame; the context of it.
    const engine::ScriptableRenderContext& Frame() {
        EXPECT_TRUE(engine::RenderPipelineManager::RenderFrame());
        return *engine::RenderPipelineManager::lastFrame();
    }
};

// Queues the passes it is given, after setting them up with the camera colour target as source and
// the camera target as destination (what a script does with a pass it builds).
template <class Pass>
class ScriptedPassFeature final : public engine::ScriptableRendererFeature {
public:
    Pass* pass = nullptr;
    void Create() override {}
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) override {
        if (!pass) return;
        pass->Setup(renderer.cameraColorTarget(), engine::RenderTargetHandle::CameraTarget());
        renderer.EnqueuePass(pass);
    }
};

}  // namespace angler::test
