// Fps and ShowFPS: the whole statistics block with fake device values and counters, the frame-rate
// line and its colour grades, size texts, battery and network texts, the particle line, the bloom
// slot, the recorder average; the immediate-mode box drawn red at 40 frames a second.
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticsReset.h"
#include "diagnostics/Fps.h"
#include "diagnostics/ShowFPS.h"
#include "engine/particles/ParticleSystem.h"
#include "shell/config/MemoryCache.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::ProfilerCategory;
using engine::ProfilerCounters;

class FpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before a test makes an Fps, whose monitor starts pinging, so that the pings
        // come from the fake.
        engine::Ping::SetFactory(fake.factory());
        engine::DeviceState& d = engine::Device::mutableState();
        d.deviceModel = "Pixel";
        d.deviceName = "rod";
        d.graphicsMemorySize = 2048;
        d.maxTextureSize = 8192;
        d.systemMemorySize = 6000;
        d.graphicsDeviceName = "Adreno";
        d.graphicsDeviceType = "Vulkan";
        d.graphicsDeviceVendor = "Qualcomm";
        d.screenWidth = 1280;
        d.screenHeight = 720;
        d.targetFrameRate = 60;
        d.batteryStatus = engine::BatteryStatus::Discharging;
        d.batteryLevel = 0.5f;
        d.internetReachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    // The text is attached before the caller steps a frame, so the first refresh already has a
    // place to write to.
    engine::Ref<Fps> MakeFps() {
        auto go = engine::GameObject::Create("stats");
        text = go->AddComponent<engine::Text>();
        auto fps = go->AddComponent<Fps>();
        fps->txtInfo = text;
        fps->updateInterval = 0.001f;  // every frame refreshes
        return fps;
    }
    // Declared first and therefore destroyed last: the player's objects can still hold pings of
    // this fake when they go.
    engine::PingFake fake;
    test::SteppedPlayer sp{0.016};
    test::ResetScope reset{&ResetDiagnosticsForTests};
    engine::Ref<engine::Text> text;
};

TEST_F(FpsTest, BlockCarriesEveryLineInOrder) {
    // Must be set before MakeFps: the new component passes this host on to Monitor::PingWatchIP,
    // which is checked right after.
    Fps::DefaultPingHost = "10.1.2.3";
    Fps::SetRenderScaleSource([] { return std::optional<float>(0.75f); });
    MemoryCache::SetValue("local_channel_id", std::string("ch42"));
    fake.timeMs = 12;
    auto fps = MakeFps();
    ASSERT_TRUE(fps->mMonitor);
    EXPECT_EQ(Monitor::PingWatchIP, "10.1.2.3");
    auto psGo = engine::GameObject::Create("fx");
    auto ps = psGo->AddComponent<engine::ParticleSystem>();
    // Emission starts with the explicit Play below, not by itself.
    ps->playOnAwake = false;
    ps->Play();
    ps->emissionRate = 100;

    const std::pair<const char*, int64_t> counters[] = {
        {"Draw Calls Count", 12},           {"Batches Count", 7},       {"Triangles Count", 3000},
        {"Vertices Count", 4500},           {"SetPass Calls Count", 5}, {"Shadow Casters Count", 2},
        {"Visible Skinned Meshes Count", 1}};
    for (auto& [name, v] : counters) ProfilerCounters::Set(ProfilerCategory::Render, name, v);
    // One value sits exactly on the megabyte (1024 * 1024) and the other just under the kilobyte,
    // so the memory line shows both a scaled size and plain bytes.
    ProfilerCounters::Set(ProfilerCategory::Memory, "Total Used Memory", 1048576);
    ProfilerCounters::Set(ProfilerCategory::Memory, "Total Reserved Memory", 1023);
    sp.player().Step(0.016);
    sp.player().StepFrames(10, 0.016);  // the ping (one poll) answers after 0.5 s
    // A longer last frame makes the rate line distinctive: 18.00 ms is halfway between 16 and 20,
    // and 1000 / 18 gives 55.56.
    sp.player().Step(0.020);
    const std::string particles = " 粒子发射器:1 粒子数量:" + std::to_string(ps->particleCount()) + "\n";
    // Stops before the particle number, because the number in the block is older than the one in
    // customInfo.
    const std::string want = std::string("<b><size=30><color=#00FF00> 55.56FPS (18.00ms)</color>\n") +
                             " Draw Call: 12 Batches: 7 \n"
                             " Tris: 3000  Verts: 4500 \n"
                             " SetPass calls: 5  \n"
                             // the particle line of the frame before (LateUpdate runs after the refresh)
                             " 粒子发射器:1 粒子数量:";
    const std::string& got = text->text();
    EXPECT_EQ(got.rfind(want, 0), 0u) << got;
    // Searched for anywhere in the text instead of at a fixed place, since the particle number in
    // front of it can vary in length.
    const std::string tail = std::string("</size></b><size=18>\n") +
                             " Screen: 1280*720  MaxTextureSize: 8192 \n"
                             " FrameRate:60  RenderScale:0.75\n"
                             "Shadow casters: 2 Visible skinned meshes: 1\n"
                             " Pixel rod SysMemory:(6000MB)\n"
                             " Adreno(2048MB) Qualcomm(Vulkan)\n"
                             " Used Mem: 1.00 MB Reserved Mem: 1023 B\n"
                             " Addr: 10.1.2.3 Ping: 12 ms!\n"
                             " 网络状态:移动网络 电池状态: Discharging 电量:50% \n"
                             " 渠道号:ch42 \n"
                             "</size>";
    EXPECT_NE(got.find(tail), std::string::npos) << got;
    // customInfo was rebuilt after the text was refreshed, so it agrees with the particle count
    // read now.
    EXPECT_EQ(fps->customInfo, particles);
    std::vector<std::string> lines = Fps::ConsoleLines(got);
    // Five lines come from the large block and nine from the small one. Tags are stripped, and a
    // line that held nothing but tags is not counted.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], " 55.56FPS (18.00ms)");
    EXPECT_EQ(lines[13], " 渠道号:ch42 ");
    EXPECT_EQ(fps->mParticleSystemCount, 1);
}

TEST_F(FpsTest, ColourGradesSizeTextsAndBatteryTexts) {
    struct Grade {
        double fps;
        // Both limits belong to the better grade: 45 is still green and 30 still yellow, while a
        // hundredth less drops a grade.
        const char* colour;
    } grades[] = {{60, "#00FF00"}, {45, "#00FF00"}, {44.99, "#FFFA32"}, {30, "#FFFA32"}, {29.99, "#F6221B"}};
    for (const Grade& g : grades) EXPECT_EQ(Fps::ColorOf(g.fps), g.colour) << g.fps;
    struct Size {
        int64_t n;
        // Each unit is tried at its first value and one byte below. The unit follows the raw size,
        // not the rounded text: 1048575 / 1024 is 1023.999, which prints as 1024.00 but stays in
        // KB.
        const char* text;
    } sizes[] = {{1023, "1023 B"},     {1024, "1.00 KB"},          {1048575, "1024.00 KB"},
                 {1048576, "1.00 MB"}, {1073741823, "1024.00 MB"}, {1073741824, "1.00 GB"}};
    for (const Size& s : sizes) EXPECT_EQ(Fps::FormatSize(s.n), s.text) << s.n;

    // No frame is stepped before the checks below: the battery and network texts must be filled as
    // soon as the component is there.
    auto fps = MakeFps();
    EXPECT_EQ(fps->batteryStatus, "Discharging");
    EXPECT_EQ(fps->batteryVal, "50%");
    EXPECT_EQ(fps->networkStatus, "移动网络");
    // The rows cover the special texts: a charging battery at 1.0 reads as not charging, and 1.0,
    // -1 and 0.999 all read as full. The last row shows that the percentage is cut, not rounded:
    // 25.7 becomes 25.
    struct Battery {
        engine::BatteryStatus s;
        float v;
        const char* status;
        const char* val;
    } batteries[] = {{engine::BatteryStatus::Charging, 1.0f, "未在充电", "满电"},
                     {engine::BatteryStatus::Discharging, -1.0f, "Discharging", "满电"},
                     {engine::BatteryStatus::Full, 0.999f, "Full", "满电"},
                     {engine::BatteryStatus::Charging, 0.257f, "Charging", "25%"}};
    // Every row differs from the state before it, which matters because the monitor reports the
    // battery on change only.
    for (const Battery& b : batteries) {
        engine::Device::mutableState().batteryStatus = b.s;
        engine::Device::mutableState().batteryLevel = b.v;
        sp.player().StepFrames(70, 0.016);  // past the routine's one-second wait
        EXPECT_EQ(fps->batteryStatus, b.status) << b.v;
        EXPECT_EQ(fps->batteryVal, b.val) << b.v;
    }
    engine::Device::mutableState().internetReachability = engine::NetworkReachability::NotReachable;
    sp.player().StepFrames(70, 0.016);
    EXPECT_EQ(fps->networkStatus, "无网");

    // Disabling drops the three subscriptions and the recorders.
    int running = ProfilerCounters::RunningRecorders();
    fps->SetEnabled(false);
    // Compared with the count taken just before, so recorders owned by others do not disturb the
    // check; this component accounts for ten.
    EXPECT_EQ(ProfilerCounters::RunningRecorders(), running - 10);
    // The counts are unsigned, so a sum of 0 means that none of the three kinds has a subscriber
    // left.
    EXPECT_EQ(fps->mMonitor->pingSubscribers() + fps->mMonitor->batterySubscribers() +
                  fps->mMonitor->networkSubscribers(),
              0u);
}

TEST_F(FpsTest, BloomSlotAndRecorderAverage) {
    // Without a lookup set, the slot must answer empty instead of failing.
    EXPECT_FALSE(Fps::GetBloomHandle());
    auto bloomHolder = engine::GameObject::Create("volume")->AddComponent<engine::Text>();
    Fps::SetBloomLookup([bloomHolder] { return bloomHolder.As<engine::Component>(); });
    EXPECT_EQ(Fps::GetBloomHandle(), bloomHolder.As<engine::Component>());

    auto main = engine::ProfilerRecorder::StartNew(ProfilerCategory::Render, "Main Thread", 8);
    EXPECT_EQ(Fps::GetRecorderFrameAverage(main), 0);
    // Each Set leaves one sample, so two of the recorder's eight places are filled.
    for (int v : {8, 16}) ProfilerCounters::Set(ProfilerCategory::Render, "Main Thread", v);
    EXPECT_EQ(Fps::GetRecorderFrameAverage(main), 3.0);  // (8 + 16) / 8: empty places count as 0
    // With a capacity of 0 there is nothing to divide by, and the average must still be 0.
    engine::ProfilerRecorder none(ProfilerCategory::Render, "x", 0);
    EXPECT_EQ(Fps::GetRecorderFrameAverage(none), 0);
}

TEST_F(FpsTest, ShowFpsDrawsRedAtFortyAndRestoresTheColour) {
    auto show = engine::GameObject::Create("fps")->AddComponent<ShowFPS>();
    // Runs Update over real frames only; the rate it measures is not checked, since the loop below
    // sets currFPS by hand.
    sp.player().StepFrames(40, 0.025);  // a second at 40 frames a second
    // 40 is the last red rate and 40.5 lies just above it. No frame runs inside the loop, so
    // Update cannot overwrite the value before the pass draws it.
    for (float rate : {40.0f, 40.5f}) {
        show->currFPS = rate;
        const auto& cmds = engine::GUI::RunPass();
        ASSERT_EQ(cmds.size(), 4u);
        EXPECT_EQ(cmds[0].text, rate == 40.0f ? "FPS:40.00" : "FPS:40.50");
        // Green tells the colours apart: red has 0 there and white has 1.
        EXPECT_EQ(cmds[0].color.g, rate == 40.0f ? 0.0f : 1.0f);
        EXPECT_EQ(cmds[0].fontSize, 35);
        EXPECT_EQ(cmds[0].rect.y, 180);
        EXPECT_EQ(cmds[1].text, "Vulkan");
        EXPECT_EQ(cmds[2].text, "Qualcomm");
        EXPECT_EQ(cmds[3].text, "Adreno");
        // White even in the red round: the colour is put back before the device boxes are drawn,
        // not only at the end of the pass.
        EXPECT_EQ(cmds[3].color.g, 1.0f);
        EXPECT_EQ(engine::GUI::color().g, 1.0f);
    }
    EXPECT_EQ(engine::GUI::skin().box.fontSize, 0);  // the skin's own style is left alone
}

}  // namespace
}  // namespace angler
