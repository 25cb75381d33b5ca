// Monitor: ids per kind from 1 and never reused, the network's double first report, battery
// reports on change only, name resolution on a worker replacing the host, a ping's callback and
// its time-out, and a ping that never ends with a resolver that hangs: no frame waits on them, ids
// keep counting, disabling stops every routine.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "diagnostics/DiagnosticsReset.h"
#include "diagnostics/Monitor.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

// A resolver that blocks its worker until released (released at the latest when the test ends).
struct HangingResolver {
    struct Latch {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
    };
    std::shared_ptr<Latch> latch = std::make_shared<Latch>();
    engine::Dns::Resolver resolver() {
        return [l = latch](const std::string&, std::string* error) {
            std::unique_lock lock(l->m);
            l->cv.wait(lock, [&] { return l->open; });
            if (error) *error = "released";
            return std::vector<std::string>{};
        };
    }
    void Release() {
        std::lock_guard lock(latch->m);
        latch->open = true;
        latch->cv.notify_all();
    }
    ~HangingResolver() { Release(); }
};

// Waits in real time for the lookup workers to finish (the event the routine will see next).
bool WaitLookups() {
    for (int i = 0; i < 2000 && engine::Dns::inFlight() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return engine::Dns::inFlight() == 0;
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Ping::SetFactory(fake.factory());
        monitor = engine::GameObject::Create("monitor")->AddComponent<Monitor>();
    }
    engine::PingFake fake;  // outlives the player: destroyed objects drop their pings
    test::SteppedPlayer sp{0.1};
    test::ResetScope reset{&ResetDiagnosticsForTests};
    engine::Ref<Monitor> monitor;
};

TEST_F(MonitorTest, IdsCountFromOnePerKindAndAreNeverReused) {
    EXPECT_EQ(monitor->AddBatteryMon({}), 1u);
    EXPECT_EQ(monitor->AddPing({}), 1u);
    EXPECT_EQ(monitor->AddTrackNetwork({}), 1u);
    EXPECT_EQ(monitor->AddPing({}), 2u);
    monitor->StopPing();
    EXPECT_FALSE(monitor->pingRunning());
    EXPECT_EQ(monitor->AddPing({}), 3u);
    monitor->RemoveBatteryMon(99);  // unknown: nothing
    EXPECT_EQ(monitor->batterySubscribers(), 1u);
    monitor->RemoveTrackNetwork(1);  // the last one: the routine stops
    EXPECT_FALSE(monitor->networkRunning());
    EXPECT_EQ(monitor->AddTrackNetwork({}), 2u);
}

TEST_F(MonitorTest, NetworkFirstReportComesTwiceAndBatteryOnlyOnChange) {
    std::vector<engine::NetworkReachability> heard;
    monitor->AddTrackNetwork([&](engine::NetworkReachability r) { heard.push_back(r); });
    const auto lan = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    EXPECT_EQ(heard, (std::vector<engine::NetworkReachability>{lan, lan}));
    engine::Device::mutableState().internetReachability = engine::NetworkReachability::NotReachable;
    sp.Step(10);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back(), engine::NetworkReachability::NotReachable);

    std::vector<float> levels;
    engine::Device::mutableState().batteryStatus = engine::BatteryStatus::Discharging;
    engine::Device::mutableState().batteryLevel = 0.5f;
    monitor->AddBatteryMon([&](engine::BatteryStatus, float v) { levels.push_back(v); });
    sp.Step(30);
    EXPECT_EQ(levels, (std::vector<float>{0.5f}));
    engine::Device::mutableState().batteryLevel = 0.4f;
    sp.Step(10);
    EXPECT_EQ(levels, (std::vector<float>{0.5f, 0.4f}));
    // The last report stays after a stop: a new subscriber hears only of later changes.
    monitor->StopBatteryMon();
    monitor->AddBatteryMon([&](engine::BatteryStatus, float v) { levels.push_back(v); });
    sp.Step(20);
    EXPECT_EQ(levels.size(), 2u);
}

TEST_F(MonitorTest, NameIsResolvedOffTheMainThreadThenPingedAndReported) {
    engine::Dns::SetResolver([](const std::string& host, std::string*) {
        return host == "fish.test" ? std::vector<std::string>{"127.0.0.1", "::1"}
                                   : std::vector<std::string>{};
    });
    Monitor::PingWatchIP = "fish.test";
    fake.pollsUntilDone = 2;
    fake.timeMs = 37;
    std::vector<int> times;
    monitor->AddPing([&](int ms) { times.push_back(ms); });
    ASSERT_TRUE(WaitLookups());
    sp.Step(6);  // the 0.5 s poll sees the answer
    EXPECT_EQ(Monitor::PingWatchIP, "127.0.0.1");
    sp.Step(12);
    EXPECT_EQ(fake.addresses, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(times, (std::vector<int>{37}));
    EXPECT_EQ(engine::Dns::lookups(), 1);
    sp.Step(30);  // later pings go to the address, no more lookups
    EXPECT_GE(times.size(), 2u);
    EXPECT_EQ(engine::Dns::lookups(), 1);
    EXPECT_LE(fake.live, 1);
}

TEST_F(MonitorTest, APingThatNeverEndsAndAHangingLookupStallNothingAndStopWithTheMonitor) {
    // A numeric host whose ping never ends: one time-out, polling goes on.
    Monitor::PingWatchIP = "10.0.0.1";
    fake.pollsUntilDone = -1;
    int timeouts = 0, replies = 0;
    EXPECT_EQ(monitor->AddPing([&](int) { ++replies; }, [&] { ++timeouts; }), 1u);
    sp.Step(100);  // 10 s
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(engine::Ping::started(), 1);
    EXPECT_EQ(fake.live, 1);
    EXPECT_EQ(monitor->AddPing({}), 2u);

    // A name whose lookup hangs: frames go on, one lookup only, ids keep counting.
    HangingResolver hang;
    engine::Dns::SetResolver(hang.resolver());
    monitor->StopPing();
    EXPECT_EQ(fake.live, 0);
    Monitor::PingWatchIP = "hangs.test";
    EXPECT_EQ(monitor->AddPing({}), 3u);
    monitor->AddBatteryMon({});
    monitor->AddTrackNetwork({});
    sp.Step(100);
    EXPECT_EQ(engine::Dns::lookups(), 1);
    EXPECT_EQ(Monitor::PingWatchIP, "hangs.test");
    EXPECT_EQ(engine::Ping::started(), 1);
    EXPECT_TRUE(monitor->pingRunning());

    monitor->SetEnabled(false);
    EXPECT_FALSE(monitor->pingRunning());
    EXPECT_FALSE(monitor->batteryRunning());
    EXPECT_FALSE(monitor->networkRunning());
    EXPECT_EQ(monitor->pingSubscribers() + monitor->batterySubscribers() + monitor->networkSubscribers(), 0u);
    hang.Release();
    ASSERT_TRUE(WaitLookups());
    sp.Step(20);
    EXPECT_EQ(engine::Ping::started(), 1);  // the late answer reaches no routine
    monitor->SetEnabled(true);
    EXPECT_EQ(monitor->AddPing({}), 4u);
}

}  // namespace
}  // namespace angler
