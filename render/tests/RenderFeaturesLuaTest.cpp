// Tests of the render layer as the scripts see it under CS: the quality switch and the features'
// settings fields, read and written through the feature.
#include "render/RenderFeaturesLua.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/lua/Lua.h"
#include "engine/render/RenderSettings.h"
#include "render/CustomBloom.h"
#include "render/ForwardRapidRenderer.h"
#include "render/PipelineAssetManager.h"
#include "render/RenderReset.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"

namespace angler {
namespace {

class RenderFeaturesLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Debug::SetConsoleEnabled(false);
        engine::lua::Registry::Global().Add(&RegisterRenderFeaturesLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override { lua_.reset(); }
    test::ResetScope reset_{&ResetRenderForTests};
};

TEST_F(RenderFeaturesLuaTest, ScriptsSwitchQualityAndEditFeatureSettings) {
    auto low = engine::Object::Create<engine::Object>("low");
    auto high = engine::Object::Create<engine::Object>("high");
    PipelineAssetManager::Init(low, {}, high);
    auto lobby = engine::Object::Create<LobbyEffectsPassFeature>();
    lobby->Create();
    engine::lua::Stack<engine::Ref<LobbyEffectsPassFeature>>::Push(lua_->L(), lobby);
    lua_setglobal(lua_->L(), "lobby");
    ExpectEach({
        {"CS.PipelineAssetManager.SwitchToLow() return CS.PipelineAssetManager.lowAsset.name", "low"},
        {"return CS.PipelineAssetManager.midAsset == nil", "true"},
        {"lobby.iteration = 5 lobby.threshold = 0.25 lobby.validity = false return lobby.iteration", "5"},
        {"return lobby.renderPassEvent", "500"},
        {"CS.ForwardRapidRenderer.m_Swap = true return CS.ForwardRapidRenderer.m_Swap", "true"},
    });
    EXPECT_EQ(engine::GraphicsSettings::currentRenderPipeline().get(), low.get());
    // The pass shares the settings: the script's change is what the next frame reads.
    EXPECT_EQ(lobby->m_ScriptablePass->settings->iteration, 5);
    EXPECT_EQ(lobby->settings->threshold, 0.25f);
    EXPECT_FALSE(lobby->settings->validity);
    EXPECT_TRUE(ForwardRapidRenderer::m_Swap);
}

}  // namespace
}  // namespace angler
