// LifeBar: segment rounding (halves to even), total time, the preset fallback and the runs that
// have no preset, the fill trajectory against a fixed step and a seeded stream, the fade order, and
// a restart in the middle of a run.
#include "presentation/ui/LifeBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationReset.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Vector4;
using From = test::LogCapture::From;

class LifeBarTest : public ::testing::Test {
protected:
    // A bar 200 wide with `segments` clot images; built inactive so the fields count on enable.
    engine::Ref<LifeBar> Make(int segments) {
        auto go = engine::GameObject::Create("lifebar");
        go->SetActive(false);
        auto barGo = engine::GameObject::Create("bar", go->transform());
        auto image = barGo->AddComponent<engine::Image>();
        engine::RectTransform::Require(*barGo)->SetSizeDelta({200, 20});
        auto clotsGo = engine::GameObject::Create("clots", go->transform());
        for (int i = 0; i < segments; ++i) {
            engine::GameObject::Create("clot" + std::to_string(i), clotsGo->transform())->AddComponent<engine::Image>();
        }
        auto fx = engine::GameObject::Create("fx", barGo->transform());
        auto lb = go->AddComponent<LifeBar>();
        lb->bar = image;
        lb->clotsRoot = clotsGo->transform();
        lb->fxEffct = fx->transform();
        go->SetActive(true);
        return lb;
    }
    static std::vector<bool> Shown(const LifeBar& lb) {
        std::vector<bool> out;
        for (const auto& c : lb.clots) out.push_back(c->gameObject()->activeSelf());
        return out;
    }

    test::SteppedPlayer sp{0.25};
    test::ResetScope reset{&ResetPresentationForTests};
    test::LogCapture logs{test::LogCapture::Logs::SystemAndEngine};
};

TEST_F(LifeBarTest, EnableCollectsTheSegmentsAndShowsNone) {
    auto lb = Make(5);
    EXPECT_EQ(lb->clotsAmount, 5);
    ASSERT_EQ(lb->clots.size(), 5u);
    EXPECT_EQ(lb->bar->fillAmount(), 0.0f);
    EXPECT_EQ(Shown(*lb), std::vector<bool>(5, false));
}

TEST_F(LifeBarTest, SegmentsRoundHalvesToEven) {
    struct Case {
        int segments;
        float fill;
        int shown;
    };
    for (const Case& c : {Case{5, 0.5f, 2}, Case{4, 0.375f, 2}, Case{4, 0.625f, 2}, Case{4, 0.875f, 4},
                          Case{5, 0.7f, 4}, Case{5, 1.5f, 5}, Case{5, 0.0f, 0}, Case{5, 0.05f, 0}}) {
        auto lb = Make(c.segments);
        EXPECT_EQ(lb->UpdateClots(c.fill), c.shown) << c.segments << " x " << c.fill;
        std::vector<bool> want(static_cast<size_t>(c.segments), false);
        for (int i = 0; i < c.shown; ++i) want[static_cast<size_t>(i)] = true;
        EXPECT_EQ(Shown(*lb), want) << c.segments << " x " << c.fill;
        engine::Object::DestroyImmediate(lb->gameObject());
    }
}

TEST_F(LifeBarTest, TotalTimeSumsTheTurnsAndTheFinalTurn) {
    auto lb = Make(4);
    lb->upDown = {upDownValue{{Vector4{0.6f, 0.3f, 1, 0.5f}, Vector4{0.9f, 0.2f, 0.8f, 0.4f}}}};
    lb->lastTurnDuration = {1.5f, 2};
    EXPECT_NEAR(lb->GetLifeTotalTime(0, true), 4.2f, 1e-5f);
    EXPECT_NEAR(lb->GetLifeTotalTime(0, false), 4.7f, 1e-5f);
}

TEST_F(LifeBarTest, IndexBeyondThePresetsLogsAndPlaysPresetZero) {
    auto lb = Make(4);
    lb->upDown = {upDownValue{{Vector4{0.5f, 0.5f, 0.5f, 0}}}, upDownValue{}, upDownValue{}};
    lb->lastTurnDuration = {0.5f, 0.5f};
    EXPECT_NEAR(lb->GetLifeTotalTime(7, true), 1.0f, 1e-6f);
    EXPECT_EQ(logs.CountContaining("ERROR: upDown.Length: 3 <= Index: 7", From::Engine), 1u);
    int ended = 0;
    lb->OnLifeBarEnd = [&] { ++ended; };
    lb->StartLifeBar(true, 3);
    EXPECT_EQ(logs.CountContaining("ERROR: upDown.Length: 3 <=RandomIndex: 3", From::Engine), 1u);
    EXPECT_EQ(lb->upDownIndex, 0);
    ASSERT_TRUE(sp.StepUntil([&] { return ended == 1; }, 40));
    EXPECT_EQ(lb->bar->fillAmount(), 1.0f);
}

TEST_F(LifeBarTest, RunWithoutAPresetEndsAtOnce) {
    auto lb = Make(4);
    int ended = 0;
    lb->OnLifeBarEnd = [&] { ++ended; };
    lb->StartLifeBar(false, 0);  // no presets at all
    EXPECT_EQ(ended, 1);
    lb->upDown = {upDownValue{{Vector4{0.5f, 0.5f, 1, 1}}}};
    lb->StartLifeBar(false, -1);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(lb->GetLifeTotalTime(-2, true), 0.0f);
    EXPECT_EQ(logs.CountContaining("[LifeBar] no preset", From::Engine), 3u);
    EXPECT_FALSE(lb->running());
}

TEST_F(LifeBarTest, FillFollowsTheStepAndTheSeededJitter) {
    auto lb = Make(4);
    lb->shakeInterval = 0.5f;
    lb->shakeMagnitude = 0.1f;
    lb->upDown = {upDownValue{{Vector4{1.0f, 0.0f, 2.0f, 0.0f}}}};
    lb->lastTurnDuration = {0, 0};
    engine::Random::InitState(5);
    float j1 = engine::Random::Range(-0.1f, 0.1f);
    float j2 = engine::Random::Range(-0.1f, 0.1f);
    engine::Random::InitState(5);
    // The first step runs inside the start with this frame's time step (0.25 s after a first frame).
    sp.Step();
    std::vector<float> fills;
    lb->StartLifeBar(true, 0);
    fills.push_back(lb->bar->fillAmount());
    for (int i = 0; i < 7; ++i) {
        sp.Step();
        fills.push_back(lb->bar->fillAmount());
    }
    // v = elapsed / 2 with elapsed 0.25, 0.5, ...; the jitter clock reaches 0.5 every second step.
    std::vector<float> want{0.125f, 0.25f + j1, 0.375f, 0.5f + j2};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(fills[i], want[i], 1e-6f) << i;
    EXPECT_NEAR(lb->fxEffct->localPosition().x, 200 * fills.back(), 1e-3f);
}

TEST_F(LifeBarTest, SegmentsFadeOnePerFrameHighestFirst) {
    auto lb = Make(4);
    lb->upDown = {upDownValue{{Vector4{0.75f, 0.25f, 0.25f, 0}}}};
    lb->lastTurnDuration = {10, 10};
    sp.Step();
    lb->StartLifeBar(false, 0);
    // The rise to 0.75 shows three segments, the drop to 0.25 is instant, then the fade runs.
    int firstZero[4] = {-1, -1, -1, -1};
    for (int frame = 0; frame < 8; ++frame) {
        sp.Step();
        for (int i = 0; i < 4; ++i) {
            if (firstZero[i] < 0 && lb->clots[static_cast<size_t>(i)]->color().a == 0.0f) firstZero[i] = frame;
        }
    }
    ASSERT_GE(firstZero[2], 0);
    EXPECT_EQ(firstZero[1], firstZero[2] + 1);
    EXPECT_EQ(firstZero[0], firstZero[1] + 1);
    EXPECT_EQ(firstZero[3], -1);  // never shown, never faded
}

TEST_F(LifeBarTest, StartDuringARunStartsAfreshFromTheCurrentFill) {
    auto lb = Make(4);
    lb->upDown = {upDownValue{{Vector4{1, 1, 4, 0}}}};
    lb->lastTurnDuration = {0, 0};
    lb->shakeInterval = 100;
    int ended = 0;
    lb->OnLifeBarEnd = [&] { ++ended; };
    lb->StartLifeBar(true, 0);
    sp.Step(3);
    const float mid = lb->bar->fillAmount();
    EXPECT_GT(mid, 0.0f);
    lb->upDown = {upDownValue{{Vector4{0, 0, 1, 0}}}};
    lb->StartLifeBar(false, 0);
    sp.Step();
    EXPECT_LT(lb->bar->fillAmount(), mid);
    ASSERT_TRUE(sp.StepUntil([&] { return ended > 0; }, 40));
    EXPECT_EQ(ended, 1);  // the first run never ended
    EXPECT_EQ(lb->bar->fillAmount(), 0.0f);
}

}  // namespace
}  // namespace angler
