// The video layer from Lua: made for a container, one listener per event, play and pause.
#include "presentation/video/VideoLua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/lua/Lua.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationReset.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// The two helper members outlive each test body. The Lua state sits in the base class, so it is
// built in SetUp and dropped in TearDown.
class VideoLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        // The factory is set before a script can call CreatePlayer, so the player that call makes
        // runs on the fake backend.
        engine::SetMediaBackendFactory(engine::FakeMediaBackendFactory());
        engine::lua::Registry::Global().Add(&RegisterVideoLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
        auto box = engine::GameObject::Create("screen");
        box->AddComponent<engine::RectTransform>()->SetSizeDelta({640, 480});
    }
    // Without this the state, a base class member, would outlive sp and reset, which are destroyed
    // with the derived part of the fixture.
    void TearDown() override { lua_.reset(); }

    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(VideoLuaTest, ScriptsPlayPauseAndListen) {
    Exec(R"lua(
        layer = CS.VideoPlayerLayer.CreatePlayer(CS.GameObject.Find('screen'), true)
        heard = {}
        layer:AddPlayingEvent(function() heard[#heard + 1] = 'first' end)
        layer:AddPlayingEvent(function() heard[#heard + 1] = 'playing' end)
        layer:AddPreparedEvent(function(w, h) heard[#heard + 1] = w .. 'x' .. h end)
        layer:AddImageReadyEvent(function(t) heard[#heard + 1] = 'image ' .. t.width end)
        layer:Play('clip.mp4')
        playing = layer.Pause
        layer.Pause = true
        paused = layer.Pause
        layer.Loop = true
    )lua");
    // The prepared and image listeners are heard before playing, although playing was added first:
    // the order is that of the events. Only 'playing' appears, because the second AddPlayingEvent
    // replaced 'first'. Pause was read once before it was set and once after.
    ExpectEach({
        {"return table.concat(heard, ' ')", "1280x720 image 1280 playing"},
        {"return playing", "false"},
        {"return paused", "true"},
        {"return layer.Loop", "true"},
        {"return layer.stretch", "true"},
    });
}

}  // namespace
}  // namespace angler
