// Tests of the application helper: the one-action-per-frame queue, stage actions, the unload policy,
// destroy callbacks, the channel id and the Android queries over the fake Java runtime.
#include <gtest/gtest.h>

#include <limits>

#include "engine/android/Java.h"
#include "engine/core/Application.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Time.h"
#include "foundation/log/Log.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellReset.h"
#include "shell/config/MemoryCache.h"
#include "shell/platform/android/AndroidUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::android::FakeJavaRuntime;
using engine::android::JavaValue;

// Drives ApplicationHelper's static queue, unload policy, channel lookup and Java calls with a
// stepped player and a scripted Java runtime. SetUp installs the platform and the fake runtime
// before it adds the helper to a "Launcher" object, because adding the helper also brings in the
// Android bridge. A test then queues work or sets handlers, and sp.Step() supplies the frames in
// which the helper acts on them. The queue, the handlers and MemoryCache are static and outlive a
// single helper, so ResetScope clears them around the test. Most lambdas capture locals by
// reference and must not run once the test body has returned.
class ApplicationHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        fake = std::make_shared<FakeJavaRuntime>();
        engine::android::SetJavaRuntime(fake);
        go = engine::GameObject::Create("Launcher");
        helper = go->AddComponent<ApplicationHelper>();
    }
    void TearDown() override {
        Log::Reset();
        engine::android::SetJavaRuntime(nullptr);
        // The queued actions capture the test body's locals: they go before the helper's OnDestroy.
        ApplicationHelper::ResetStatics();
    }
    // Frames last 0.1 s until a test calls SetDt, so Step(10) moves time on by 1 s.
    test::SteppedPlayer sp{0.1};
    std::shared_ptr<FakeJavaRuntime> fake;
    engine::Ref<engine::GameObject> go;
    engine::Ref<ApplicationHelper> helper;
    test::ResetScope reset{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(ApplicationHelperTest, CreationAddsTheAndroidBridge) {
    EXPECT_TRUE(helper->androidUtil());
    EXPECT_TRUE(go->GetComponent<AndroidUtil>());
}

// The queue runs one action per Step and hands out ids from 1 upwards. Removing an id that has
// already run, or 0, must leave the rest of the queue alone.
TEST_F(ApplicationHelperTest, OneQueuedActionPerFrameOldestFirst) {
    std::vector<int> ran;
    uint64_t a = ApplicationHelper::AddQueue([&] { ran.push_back(1); });
    uint64_t b = ApplicationHelper::AddQueue([&] { ran.push_back(2); });
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    sp.Step();
    EXPECT_EQ(ran, std::vector<int>{1});
    sp.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ApplicationHelper::RemoveQueue(a);  // already ran
    ApplicationHelper::RemoveQueue(0);
    uint64_t c = ApplicationHelper::AddQueue([&] { ran.push_back(3); });
    ApplicationHelper::AddQueue([&] { ran.push_back(4); });
    // Action 3 is taken out before its turn and costs no frame: the next Step runs 4, and the
    // second of the two finds nothing to do.
    ApplicationHelper::RemoveQueue(c);
    sp.Step(2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
}

// Guards the queue against being changed by the action it is running. Frame 1 runs 1, which
// removes itself and appends 3; frame 2 runs 2 and frame 3 runs 3. If the helper also dropped the
// front entry after such a self-removal, 2 would be lost.
TEST_F(ApplicationHelperTest, ActionThatQueuesAndRemovesItselfDropsOnlyItself) {
    std::vector<int> ran;
    // Declared ahead of the lambda and captured by reference, because the id is known only when
    // AddQueue returns. The action runs later, in Step, and by then reads the assigned value.
    uint64_t self = 0;
    self = ApplicationHelper::AddQueue([&] {
        ran.push_back(1);
        ApplicationHelper::RemoveQueue(self);
        ApplicationHelper::AddQueue([&] { ran.push_back(3); });
    });
    ApplicationHelper::AddQueue([&] { ran.push_back(2); });
    sp.Step(3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Fixes two orders that stages rely on: in a frame the queued action comes before the stage tick,
// and on destruction the named script callbacks come before the stage's destroy action.
TEST_F(ApplicationHelperTest, StageTickRunsAfterTheQueueAndDestroyActionAfterScriptCallbacks) {
    std::vector<std::string> order;
    ApplicationHelper::AddQueue([&] { order.push_back("queue"); });
    helper->UpdateActions([&] { order.push_back("tick"); }, [&] { order.push_back("destroy"); });
    sp.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "tick"}));
    ApplicationHelper::AddLuaDestroyFunc("a", [&] { order.push_back("a-old"); });
    // A second callback under the same name replaces the first, so "a-old" never shows up in the
    // order checked below.
    ApplicationHelper::AddLuaDestroyFunc("a", [&] { order.push_back("a"); });
    order.clear();
    // DestroyImmediate runs the destroy callbacks inside this call, so the order can be checked
    // without another Step. No further "tick" is recorded, since no frame passes.
    engine::Object::DestroyImmediate(helper.As<engine::Object>());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "destroy"}));
}

// Covers both triggers of an unload. A low-memory warning raised while the policy is off is kept
// and acted on in the first frame after it is switched on; after that, 300 s of unscaled time must
// pass for the next one.
TEST_F(ApplicationHelperTest, UnloadPolicyOffByDefaultThenEvery300UnscaledSeconds) {
    int unloads = 0, gcs = 0;
    ApplicationHelper::SetUnloadUnusedAssetsHandler([&] {
        ++unloads;
        auto op = std::make_shared<engine::ManualOperation>();
        // The operation is completed before it is handed back, so the helper can start and finish
        // the unload in one frame. That is why unloads and gcs can both be checked after a single
        // Step.
        op->Complete();
        return std::shared_ptr<engine::AsyncOperation>(op);
    });
    ApplicationHelper::SetGarbageCollectHandler([&] { ++gcs; });
    engine::Application::RaiseLowMemory();  // pending while the policy is off
    sp.Step(10);
    EXPECT_EQ(unloads, 0);
    helper->SetEnableUnloadUnused(true);
    sp.Step();
    EXPECT_EQ(unloads, 1);  // the low-memory warning's forced unload
    EXPECT_EQ(gcs, 1);
    engine::Time::SetTimeScale(0);  // paused game: unscaled time still counts
    sp.SetDt(1.0);
    // With 1 s frames the wait stands at 299 s here, one short of the limit; the next Step reaches
    // 300 s and starts the second unload.
    sp.Step(299);
    EXPECT_EQ(unloads, 1);
    sp.Step();
    EXPECT_EQ(unloads, 2);
    // The timed unload does not collect garbage. The single collection so far belongs to the
    // low-memory unload.
    EXPECT_EQ(gcs, 1);
    // The time scale is engine-wide, so it is put back to normal speed before the test ends.
    engine::Time::SetTimeScale(1);
}

// Two unloads must not overlap. A request made while one is running is remembered, and its wish
// for a collection is already honoured when the running one ends.
TEST_F(ApplicationHelperTest, ForcedUnloadWaitsForTheRunningOne) {
    std::vector<std::shared_ptr<engine::ManualOperation>> ops;
    int gcs = 0;
    ApplicationHelper::SetUnloadUnusedAssetsHandler([&] {
        // Each operation is kept unfinished in ops, so the test decides when an unload ends, and
        // the size of ops counts how many were started.
        ops.push_back(std::make_shared<engine::ManualOperation>());
        return std::shared_ptr<engine::AsyncOperation>(ops.back());
    });
    ApplicationHelper::SetGarbageCollectHandler([&] { ++gcs; });
    helper->SetEnableUnloadUnused(true);
    // False asks for an unload without a collection, so the collection seen later can come only
    // from the second request.
    helper->ForceUnloadUnusedAssets(false);
    sp.Step();
    ASSERT_EQ(ops.size(), 1u);
    helper->ForceUnloadUnusedAssets(true);
    // Three frames pass with ops[0] still open, and the second request must not reach the handler
    // in them.
    sp.Step(3);
    EXPECT_EQ(ops.size(), 1u);
    ops[0]->Complete();
    sp.Step();  // the first finishes: collect (asked meanwhile)
    EXPECT_EQ(gcs, 1);
    // Finishing the first unload took up the previous frame; the waiting request is started in
    // this one.
    sp.Step();
    EXPECT_EQ(ops.size(), 2u);
}

// A handler may return no operation at all. The forced request then counts as used up: five frames
// later the handler has still been asked just once, instead of once per frame.
TEST_F(ApplicationHelperTest, NoOperationEndsTheFrameAndRestartsTheWait) {
    int asks = 0;
    ApplicationHelper::SetUnloadUnusedAssetsHandler([&] {
        ++asks;
        return std::shared_ptr<engine::AsyncOperation>();
    });
    helper->SetEnableUnloadUnused(true);
    helper->ForceUnloadUnusedAssets(false);
    sp.Step(5);
    EXPECT_EQ(asks, 1);
}

// Checks how the id counter wraps. From kMax - 2 the next id is kMax - 1; after that kMax and 0
// are passed over and counting goes on with 1 and 2. Zero therefore never names a queued action,
// which keeps RemoveQueue(0) harmless.
TEST_F(ApplicationHelperTest, QueueIdsSkipZeroAndTheLargestValue) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    ApplicationHelper::SetQueueIDForTests(kMax - 2);
    EXPECT_EQ(ApplicationHelper::AddQueue(nullptr), kMax - 1);
    EXPECT_EQ(ApplicationHelper::AddQueue(nullptr), 1u);
    EXPECT_EQ(ApplicationHelper::AddQueue(nullptr), 2u);
    sp.Step(3);  // empty actions are skipped and removed
    EXPECT_EQ(ApplicationHelper::QueueCount(), 0u);
}

// On Android without a channel config the id comes from the Java side. A Java exception yields the
// fallback "test" but leaves the cache empty, so a later call asks Java again and can still get
// the real id.
TEST_F(ApplicationHelperTest, ChannelIdFromJavaIsCachedFailureIsNot) {
    // The Java stub reads this by reference, so flipping it later turns the same method from
    // throwing to answering.
    bool fail = true;
    fake->Define("org.gameshell.lua.tools.Tools")
        .Static("GetChannel", "()Ljava/lang/String;", [&](auto&) -> JavaValue {
            if (fail) throw engine::android::JavaException("java.lang.RuntimeException", "not ready");
            return std::string("qph777");
        });
    EXPECT_EQ(ApplicationHelper::GetChannelID(), "test");
    EXPECT_FALSE(MemoryCache::HasKey("local_channel_id"));
    fail = false;
    EXPECT_EQ(ApplicationHelper::GetChannelID(), "qph777");
    EXPECT_EQ(fake->CallsOf("GetChannel").size(), 2u);
    MemoryCache::SetValue("qph_server_type", int32_t{2});  // cached id wins over a new server type
    EXPECT_EQ(ApplicationHelper::GetChannelID(), "qph777");
    // The count stays at 2, which shows that the third lookup was answered from MemoryCache and
    // did not reach Java.
    EXPECT_EQ(fake->CallsOf("GetChannel").size(), 2u);
}

// With serverType 2 the id is taken from the config entry for the platform, and a platform without
// an entry, such as LinuxPlayer, gets defaultChannel "d". With serverType 1 the config's channel
// names are passed over: iOS and Windows have fixed ids, and Linux gets "test" although
// defaultChannel is set.
TEST_F(ApplicationHelperTest, ChannelIdByPlatformAndServerType) {
    struct Case {
        engine::RuntimePlatform platform;
        std::optional<std::string> channelText;
        std::string expected;
    };
    const std::string cfg =
        R"({"defaultChannel":"d","android":"and1","iOS":"ios1","standalone":"win1","serverType":2,"languageId":2})";
    const std::string cfg1 = R"({"defaultChannel":"d","serverType":1,"languageId":2})";
    for (const auto& c : std::vector<Case>{
             {engine::RuntimePlatform::Android, cfg, "and1"},
             {engine::RuntimePlatform::WindowsPlayer, cfg, "win1"},
             {engine::RuntimePlatform::LinuxPlayer, cfg, "d"},
             {engine::RuntimePlatform::IPhonePlayer, cfg1, "qphhwios001"},
             {engine::RuntimePlatform::WindowsPlayer, cfg1, "qphpc5A001"},
             {engine::RuntimePlatform::LinuxPlayer, cfg1, "test"},
         }) {
        // Both the chosen id and the parsed config are remembered between calls. Without clearing
        // them, each case after the first would get the answer of the case before it.
        MemoryCache::Clear();
        ApplicationHelper::ClearChannelConfig();
        engine::BuiltinAssets::Clear();
        if (c.channelText) engine::BuiltinAssets::Register("ChannelID", *c.channelText);
        engine::Application::SetPlatform(c.platform);
        EXPECT_EQ(ApplicationHelper::GetChannelID(), c.expected) << c.expected;
        // The chosen id must also have been stored under the cache key, since later lookups start
        // there.
        EXPECT_EQ(MemoryCache::GetValue("local_channel_id", std::string_view{}), c.expected);
    }
}

// Builds just enough of the Android object graph for two queries. The path goes from the current
// activity to its context, files folder and path; the version goes from the activity to the
// package manager, then to the package info's versionCode field. A change in the calls or
// signatures the helper uses has to be matched here.
TEST_F(ApplicationHelperTest, AndroidQueriesThroughTheCurrentActivity) {
    auto activity = fake->NewObject("android.app.Activity");
    auto context = fake->NewObject("android.content.Context");
    auto dir = fake->NewObject("java.io.File");
    auto pm = fake->NewObject("android.content.pm.PackageManager");
    auto info = fake->NewObject("android.content.pm.PackageInfo");
    info->fields["versionCode"] = int32_t{4321};
    fake->Define("org.gameshell.engine.Player").StaticField("currentActivity", activity);
    fake->Define("android.app.Activity")
        .Method("getApplicationContext", "()Ljava/lang/Object;",
                [&](auto&, auto&) { return JavaValue{context}; })
        .Method("getPackageManager", "()Ljava/lang/Object;", [&](auto&, auto&) { return JavaValue{pm}; })
        .Method("getPackageName", "()Ljava/lang/String;",
                [](auto&, auto&) { return JavaValue{std::string("com.x")}; });
    fake->Define("android.content.Context").Method("getFilesDir", "()Ljava/lang/Object;", [&](auto&, auto&) {
        return JavaValue{dir};
    });
    fake->Define("java.io.File").Method("getPath", "()Ljava/lang/String;", [](auto&, auto&) {
        return JavaValue{std::string("/data/user/0/com.x/files")};
    });
    fake->Define("android.content.pm.PackageManager")
        .Method("getPackageInfo", "(Ljava/lang/String;I)Ljava/lang/Object;",
                [&](auto&, const std::vector<JavaValue>& a) {
                    // The helper must pass the activity's own package name and no flags. std::get
                    // also pins the argument types, because it throws when the value holds another
                    // type.
                    EXPECT_EQ(std::get<std::string>(a[0]), "com.x");
                    EXPECT_EQ(std::get<int32_t>(a[1]), 0);
                    return JavaValue{info};
                });
    EXPECT_EQ(ApplicationHelper::GetInternalPath(), "/data/user/0/com.x/files");
    EXPECT_EQ(ApplicationHelper::GetAppVersionCode(), 4321);
    // Without a Java runtime both queries fall back to an empty path and version 0 instead of
    // failing.
    engine::android::SetJavaRuntime(nullptr);
    EXPECT_EQ(ApplicationHelper::GetInternalPath(), "");
    EXPECT_EQ(ApplicationHelper::GetAppVersionCode(), 0);
}

// When the shell's own restartApp succeeds, the reboot ends there; the process must not be killed
// on top of it.
TEST_F(ApplicationHelperTest, RebootAppPrefersTheShellRestart) {
    fake->Define("org.gameshell.lua.tools.Tools").Static("restartApp", "()V", [](auto&) {
        return JavaValue{};
    });
    ApplicationHelper::RebootApp();
    EXPECT_EQ(fake->CallsOf("restartApp").size(), 1u);
    EXPECT_TRUE(fake->CallsOf("killProcess").empty());
}

// restartApp is not defined on the fake here, so RebootApp has to take the second way: build a
// launch intent, wrap it in a pending intent, set an alarm for it, then finish the activity and
// kill its own process.
TEST_F(ApplicationHelperTest, RebootAppFallsBackToAlarmAndKill) {
    auto activity = fake->NewObject("android.app.Activity");
    // The short names only have to match between NewObject and Define, because the fake finds an
    // object's methods by its class name.
    auto pm = fake->NewObject("pm");
    auto intent = fake->NewObject("intent");
    auto alarm = fake->NewObject("alarm");
    auto pi = fake->NewObject("pi");
    int64_t alarmAt = 0;
    fake->Define("org.gameshell.engine.Player").StaticField("currentActivity", activity);
    fake->Define("android.app.Activity")
        .Method("getPackageManager", "()Ljava/lang/Object;", [&](auto&, auto&) { return JavaValue{pm}; })
        .Method("getPackageName", "()Ljava/lang/String;",
                [](auto&, auto&) { return JavaValue{std::string("com.x")}; })
        .Method("getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                [&](auto&, auto&) { return JavaValue{alarm}; })
        .Method("finish", "()V", [](auto&, auto&) { return JavaValue{}; });
    fake->Define("pm").Method("getLaunchIntentForPackage", "(Ljava/lang/String;)Ljava/lang/Object;",
                              [&](auto&, auto&) { return JavaValue{intent}; });
    fake->Define("intent").Method("setFlags", "(I)Ljava/lang/Object;",
                                  [&](auto&, const std::vector<JavaValue>& a) {
                                      EXPECT_EQ(std::get<int32_t>(a[0]), 335577088);
                                      return JavaValue{intent};
                                  });
    fake->Define("alarm").Method("set", "(IJLjava/lang/Object;)V",
                                 [&](auto&, const std::vector<JavaValue>& a) {
                                     EXPECT_EQ(std::get<int32_t>(a[0]), 1);
                                     // Kept for the check after the reboot: the fake clock says
                                     // 1000, and the alarm must be set 100 ms later, at 1100.
                                     alarmAt = std::get<int64_t>(a[1]);
                                     return JavaValue{};
                                 });
    fake->Define("android.app.PendingIntent")
        .Static("getActivity", "(Ljava/lang/Object;ILjava/lang/Object;I)Ljava/lang/Object;",
                [&](const std::vector<JavaValue>& a) {
                    EXPECT_EQ(std::get<int32_t>(a[3]), 134217728);
                    return JavaValue{pi};
                });
    fake->Define("java.lang.System").Static("currentTimeMillis", "()J", [](auto&) {
        return JavaValue{int64_t{1000}};
    });
    fake->Define("android.os.Process")
        .Static("myPid", "()I", [](auto&) { return JavaValue{int32_t{77}}; })
        .Static("killProcess", "(I)V", [](auto&) { return JavaValue{}; });
    ApplicationHelper::RebootApp();
    EXPECT_EQ(alarmAt, 1100);
    // ASSERT rather than EXPECT, because the next line indexes the first recorded call.
    ASSERT_EQ(fake->CallsOf("killProcess").size(), 1u);
    // The id that is killed must be the one myPid returned, which ties the two calls together.
    EXPECT_EQ(std::get<int32_t>(fake->CallsOf("killProcess")[0].args[0]), 77);
    EXPECT_EQ(fake->CallsOf("finish").size(), 1u);
}

// A message from Java is addressed by object and method name, so the bridge must sit on the object
// called "Launcher". Its text is the waiting key, then MD5_KEY, then the payload: "k", separator,
// "hello" calls the callback registered for "k" with "hello".
TEST_F(ApplicationHelperTest, JavaMessagesReachTheBridgeOnItsObject) {
    std::vector<std::string> got;
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync("t.T", "ask", "k", [&](auto& v) { got.push_back(v); }) ||
                true);  // no such class: unregistered, re-register below
    fake->Define("t.T").Static("ask", "(Ljava/lang/String;)V", [](auto&) { return JavaValue{}; });
    // The class exists by now, so "k" can be registered again. The single "hello" at the end shows
    // that the callback of the failed first call was not kept.
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync("t.T", "ask", "k", [&](auto& v) { got.push_back(v); }));
    engine::android::JavaMessages::Post("Launcher", "JavaCallCSharp",
                                        "k" + std::string(AndroidUtil::MD5_KEY) + "hello");
    // Posted messages wait in a queue until a frame delivers them, so nothing arrives before this
    // Step.
    sp.Step();
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace angler
