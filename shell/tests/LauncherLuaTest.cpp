// Tests of the script-facing classes under CS: the launcher's static properties, the environment
// record, the application helper's queue and SDK surface, and the Android bridges called from Lua.
#include <gtest/gtest.h>

#include "engine/android/Java.h"
#include "engine/core/Application.h"
#include "engine/lua/Lua.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/LauncherState.h"
#include "shell/ShellReset.h"
#include "shell/config/MemoryCache.h"
#include "shell/platform/android/AndroidUtil.h"
#include "shell/platform/android/LuaJavaInterface.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::android::JavaValue;

// Runs small Lua chunks against the CS classes and compares the results with the C++ state behind
// them. SetUp registers the classes, installs a fake Java class "t.T" and only then opens the Lua
// state. Values cross back through Lua globals, either by Eval or by a later chunk in the same
// state. No launcher is booted, so the tests see the static surface alone.
class LauncherLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Launcher::RegisterLua();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        fake = std::make_shared<engine::android::FakeJavaRuntime>();
        engine::android::SetJavaRuntime(fake);
        fake->Define("t.T")
            .Static("add", "(II)I",
                    [](const std::vector<JavaValue>& a) {
                        return JavaValue{std::get<int32_t>(a[0]) + std::get<int32_t>(a[1])};
                    })
            .Static("ask", "(Ljava/lang/String;)V", [](auto&) { return JavaValue{}; })
            .Static("echo", "(Ljava/lang/String;)Ljava/lang/String;", [](const std::vector<JavaValue>& a) {
                return JavaValue{"<" + std::get<std::string>(a[0]) + ">"};
            });
        lua = std::make_unique<engine::lua::LuaState>();
    }
    // The Lua state is closed first, while the fake runtime and the shell's static state still
    // exist; the shell reset follows once this method has returned.
    void TearDown() override {
        lua.reset();
        engine::android::SetJavaRuntime(nullptr);
    }
    // The chunk must assign its result to the global "out", which is then read as T. Globals
    // survive between calls, so a chunk that forgets to assign it would give the previous value.
    template <class T>
    T Eval(const std::string& code) {
        auto r = lua->DoString(code, "test");
        return engine::lua::LuaTable(lua->Globals()).Get<T>("out");
    }
    test::SteppedPlayer sp;
    std::shared_ptr<engine::android::FakeJavaRuntime> fake;
    std::unique_ptr<engine::lua::LuaState> lua;
    test::ResetScope reset{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(LauncherLuaTest, LauncherStaticsReadAndWrite) {
    lua->DoString("CS.Launcher.EnableDovAsset = false; CS.Launcher.CommandLine = 'abc'", "t");
    EXPECT_FALSE(LauncherState::EnableDovAsset());
    EXPECT_EQ(LauncherState::CommandLine(), "abc");
    // No Launcher component exists in this fixture, and scripts must see that as nil.
    EXPECT_TRUE(Eval<bool>("out = CS.Launcher.Instance == nil"));
}

TEST_F(LauncherLuaTest, EnvHelperFields) {
    // With a command line set, EnvHelper does not look for dirs.txt, so the name can come only
    // from the script's assignment.
    LauncherState::SetCommandLine("x");
    lua->DoString(
        "CS.EnvHelper.GameName = 'g1'; CS.EnvHelper.GameID = '7'; CS.EnvHelper.RuntimeVersion = '1.2'", "t");
    EXPECT_EQ(EnvHelper::GameName(), "g1");
    EXPECT_EQ(EnvHelper::GameID(), "7");
    EXPECT_EQ(Eval<std::string>("out = CS.EnvHelper.GetGameName()"), "g1");
    auto go = engine::GameObject::Create("Root");
    EnvHelper::SetUIRoot(go->transform());
    EXPECT_EQ(Eval<std::string>("out = CS.EnvHelper.UIRoot.gameObject.name"), "Root");
}

TEST_F(LauncherLuaTest, QueueAndSdkSurface) {
    auto go = engine::GameObject::Create("H");
    // Something has to run the queue: AddQueue is static, but its actions are executed by a live
    // helper during a frame.
    go->AddComponent<ApplicationHelper>();
    lua->DoString("ran = 0; id = CS.ApplicationHelper.AddQueue(function() ran = ran + 1 end)", "t");
    sp.Step();
    EXPECT_EQ(Eval<int>("out = ran"), 1);
    EXPECT_EQ(Eval<int>("out = id"), 1);
    EXPECT_EQ(Eval<std::string>("out = CS.ApplicationHelper.GetIDFA()"), "");
    // Scripts receive the text "false" here, not a boolean. In Lua any string counts as true, so
    // they have to compare it.
    EXPECT_EQ(Eval<std::string>("out = CS.ApplicationHelper.IsNotificationEnabled()"), "false");
    EXPECT_TRUE(Eval<bool>("out = CS.ApplicationHelper.CheckATAuthSIM()"));
    EXPECT_FALSE(Eval<bool>("out = CS.ApplicationHelper.IsInstalledWeChat()"));
    // FB_Login is only required to accept two callbacks without a script error; the value that is
    // read follows it in the same chunk.
    EXPECT_EQ(Eval<std::string>("CS.ApplicationHelper.FB_Login(function() end, function() end); out = "
                                "CS.ApplicationHelper.Pre_Key"),
              "com.kemo.pelgo.");
}

TEST_F(LauncherLuaTest, AndroidCallsFromLua) {
    lua->DoString("ok, r = CS.AndroidUtil.CallStaticMethod('t.T', 'add', '(II)I', 40, 2)", "t");
    EXPECT_TRUE(Eval<bool>("out = ok"));
    EXPECT_EQ(Eval<int>("out = r"), 42);
    // Lua numbers are checked against the Java signature: 1.5 does not fit an int parameter, so
    // the call reports false with a nil result instead of rounding.
    lua->DoString("ok, r = CS.AndroidUtil.CallStaticMethod('t.T', 'add', '(II)I', 1.5, 2)", "t");
    EXPECT_FALSE(Eval<bool>("out = ok"));
    EXPECT_TRUE(Eval<bool>("out = r == nil"));
    lua->DoString(R"(
      got = {}
      CS.AndroidUtil.CallStaticMethodAsync('t.T', 'ask', 'key1', function(v) got[#got + 1] = v end))",
                  "t");
    // The bridge is called directly instead of through a posted message, so the Lua callback has
    // run when this line returns and no Step is needed.
    AndroidUtil::JavaCallCSharp("key1" + std::string(AndroidUtil::MD5_KEY) + "payload");
    EXPECT_EQ(Eval<std::string>("out = got[1]"), "payload");
}

TEST_F(LauncherLuaTest, LuaJavaInterfaceFailuresAreScriptErrors) {
    EXPECT_EQ(Eval<std::string>("out = CS.LuaJavaInterface.CallStatic('t.T', 'echo', 'x')"), "<x>");
    // Unlike AndroidUtil, which returns a success flag, LuaJavaInterface raises a Lua error. pcall
    // returns false plus the message, and the single assignment keeps just the false.
    EXPECT_EQ(Eval<bool>("out = pcall(CS.LuaJavaInterface.CallStatic, 'no.Such', 'echo', 'x')"), false);
    EXPECT_EQ(
        Eval<bool>("out = pcall(CS.LuaJavaInterface.CallStaticAsync, 'no.Such', 'ask', 'k', function() end)"),
        false);
    // A failed asynchronous call must not leave its key waiting, or the callback would stay
    // registered for an answer that cannot come.
    EXPECT_FALSE(LuaJavaInterface::IsWaiting("k"));
}

}  // namespace
}  // namespace angler
