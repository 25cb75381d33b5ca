// ShakeEvent: the viewport jitter only moves left and down, follows the seeded stream at the preset
// rate, and goes back to the full view when the preset time is up.
#include "presentation/effects/ShakeEvent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "presentation/PresentationReset.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class ShakeEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto camGo = engine::GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camera = camGo->AddComponent<engine::Camera>();
        shaker = engine::GameObject::Create("shaker")->AddComponent<ShakeEvent>();
        sp.Step();  // Start takes the camera
    }
    test::SteppedPlayer sp{0.05};
    test::ResetScope reset{&ResetPresentationForTests};
    engine::Ref<engine::Camera> camera;
    engine::Ref<ShakeEvent> shaker;
};

TEST_F(ShakeEventTest, StartTakesTheMainCameraAndTheStartValues) {
    EXPECT_EQ(shaker->cam, camera);
    EXPECT_EQ(shaker->shakeTime, 1.0f);
    EXPECT_EQ(shaker->fps, 20.0f);
    EXPECT_EQ(shaker->shakeDelta, 0.01f);
    EXPECT_FALSE(shaker->isShakeCamera);
}

TEST_F(ShakeEventTest, ViewportMovesOnlyLeftAndDownAndComesBack) {
    shaker->_shakeTime = 0.5f;
    shaker->_fps = 10;  // a step once more than 0.1 s has gathered
    shaker->_frameTime = 0;
    shaker->_shakeDelta = 0.4f;
    shaker->Shake();
    EXPECT_TRUE(shaker->isShakeCamera);
    engine::Random::InitState(11);
    float rx = engine::Random::value(), ry = engine::Random::value();
    engine::Random::InitState(11);
    int moves = 0;
    engine::Rect last = camera->rect();
    for (int frame = 0; frame < 9; ++frame) {  // 0.45 s: still shaking
        sp.Step();
        engine::Rect r = camera->rect();
        EXPECT_LE(r.x, 0.0f);
        EXPECT_LE(r.y, 0.0f);
        EXPECT_EQ(r.width, 1.0f);
        if (!(r == last)) ++moves;
        if (moves == 1 && !(r == last)) {
            EXPECT_FLOAT_EQ(r.x, -std::fabs(0.4f * (2 * rx - 1)));
            EXPECT_FLOAT_EQ(r.y, -std::fabs(0.4f * (2 * ry - 1)));
        }
        last = r;
    }
    EXPECT_GE(moves, 3);
    EXPECT_TRUE(shaker->isShakeCamera);
    sp.Step(2);
    EXPECT_FALSE(shaker->isShakeCamera);
    EXPECT_EQ(camera->rect(), (engine::Rect{0, 0, 1, 1}));
    EXPECT_EQ(shaker->shakeTime, 0.5f);  // the presets again
}

}  // namespace
}  // namespace angler
