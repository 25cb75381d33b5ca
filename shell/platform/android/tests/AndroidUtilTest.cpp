// Tests of the Android bridges over the fake Java runtime: signature checks and conversions, the
// server-type refusal, typed results, failures, asynchronous calls and their replies.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "foundation/log/Log.h"
#include "shell/ShellReset.h"
#include "shell/config/MemoryCache.h"
#include "shell/platform/android/AndroidOriginalCoreUtil.h"
#include "shell/platform/android/AndroidUtil.h"
#include "shell/platform/android/LuaJavaInterface.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::android::FakeJavaRuntime;
using engine::android::JavaValue;
using EC = AndroidUtilBase::ErrorCodeType;
using VT = AndroidUtilBase::ValueType;

class AndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        fake = std::make_shared<FakeJavaRuntime>();
        engine::android::SetJavaRuntime(fake);
        logId = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType t) {
                lines.push_back({t, m});
            });
        auto& tools = fake->Define("org.gameshell.lua.tools.Tools");
        tools.Static("takeInt", "(I)V", [this](const std::vector<JavaValue>& a) {
            got = a;
            return JavaValue{};
        });
        tools.Static("GetChannel", "()Ljava/lang/String;",
                     [](auto&) { return JavaValue{std::string("qph001")}; });
        tools.Static("mix", "(IJFZLjava/lang/String;)F", [this](const std::vector<JavaValue>& a) {
            got = a;
            return JavaValue{1.5f};
        });
        tools.Static("throws", "()I", [](auto&) -> JavaValue {
            throw engine::android::JavaException("java.lang.RuntimeException", "bad");
        });
        tools.Method("onlyInstance", "()V", [this](auto&, auto&) {
            ++instanceCalls;
            return JavaValue{};
        });
        for (const char* sig : {"(Ljava/lang/Object;)V", "(D)V", "()[I", "(II)V"})
            tools.Static("odd", sig, [](auto&) { return JavaValue{}; });
        auto async = [this](const std::vector<JavaValue>& a) {
            asyncKeys.push_back(std::get<std::string>(a.at(0)));
            return JavaValue{};
        };
        tools.Static("ask", "(Ljava/lang/String;)V", async);
        tools.Static("echo", "(Ljava/lang/String;)Ljava/lang/String;", [](const std::vector<JavaValue>& a) {
            return JavaValue{std::get<std::string>(a[0]) + "!"};
        });
    }
    void TearDown() override {
        engine::Application::RemoveLogMessageReceived(logId);
        engine::android::SetJavaRuntime(nullptr);
    }
    bool Logged(engine::LogType t, const std::string& text) const {
        for (auto& [type, m] : lines)
            if (type == t && m.find(text) != std::string::npos) return true;
        return false;
    }
    static constexpr const char* kTools = "org.gameshell.lua.tools.Tools";
    test::SteppedPlayer sp;
    std::shared_ptr<FakeJavaRuntime> fake;
    std::vector<std::pair<engine::LogType, std::string>> lines;
    std::vector<JavaValue> got;
    std::vector<std::string> asyncKeys;
    int instanceCalls = 0;
    int logId = 0;
    test::ResetScope reset{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(AndroidBridgeTest, ScriptIntegerPassesAs32BitInt) {
    JavaValue r;
    EXPECT_TRUE(AndroidUtil::CallStaticMethod(kTools, "takeInt", "(I)V", r, {int64_t{0x100000007}}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(got[0]), 7);
    EXPECT_TRUE(Logged(
        engine::LogType::Log,
        "CallStaticMethod(className:org.gameshell.lua.tools.Tools methodName:takeInt methodSignature:(I)V)"));
}

TEST_F(AndroidBridgeTest, ScriptFloatForIntFailsInPreparation) {
    JavaValue r;
    EXPECT_FALSE(AndroidUtil::CallStaticMethod(kTools, "takeInt", "(I)V", r, {2.5}));
    EXPECT_TRUE(fake->CallsOf("takeInt").empty());
    EXPECT_TRUE(Logged(engine::LogType::Error, "[Android] : CallInfo ex:"));
    EXPECT_TRUE(Logged(
        engine::LogType::Warning,
        "CallStaticMethod error:org.gameshell.lua.tools.Tools takeInt (I)V errorcode:ErrorClassNotFound"));
}

TEST_F(AndroidBridgeTest, ConversionsAndTypedResult) {
    JavaValue r;
    EXPECT_TRUE(AndroidUtil::CallStaticMethod(kTools, "mix", "(IJFZLjava/lang/String;)F", r,
                                              {int64_t{-1}, int64_t{1} << 40, 0.1, true, std::string("s")}));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(std::get<int32_t>(got[0]), -1);
    EXPECT_EQ(std::get<int64_t>(got[1]), int64_t{1} << 40);
    EXPECT_EQ(std::get<float>(got[2]), 0.1f);
    EXPECT_TRUE(std::get<bool>(got[3]));
    EXPECT_EQ(std::get<std::string>(got[4]), "s");
    EXPECT_EQ(std::get<float>(r), 1.5f);
    EXPECT_TRUE(AndroidUtil::CallStaticMethod(kTools, "GetChannel", "()Ljava/lang/String;", r, {}));
    EXPECT_EQ(std::get<std::string>(r), "qph001");
}

TEST_F(AndroidBridgeTest, RefusedSignatures) {
    struct Case {
        const char* sig;
        std::vector<JavaValue> args;
        EC code;
    };
    std::vector<Case> cases = {
        {"(Ljava/lang/Object;)V", {std::string("x")}, EC::ErrorInvalidSignature},
        {"(D)V", {1.0}, EC::ErrorTypeNotSupport},
        {"()[I", {}, EC::ErrorInvalidSignature},
        {"(II)V", {int64_t{1}}, EC::ErrorInvalidSignature},
    };
    for (auto& c : cases) {
        AndroidOriginalCoreUtil call(kTools, "odd", c.sig, c.args);
        EXPECT_FALSE(call.IsValid()) << c.sig;
        EXPECT_EQ(call.ErrorCode(), c.code) << c.sig;
        JavaValue r;
        EXPECT_FALSE(AndroidUtil::CallStaticMethod(kTools, "odd", c.sig, r, c.args)) << c.sig;
    }
    EXPECT_TRUE(Logged(engine::LogType::Error, "args num error: sig cnt:2 arg cnt:1"));
    EXPECT_TRUE(fake->CallsOf("odd").empty());
}

TEST_F(AndroidBridgeTest, SignatureShapes) {
    struct Case {
        const char* sig;
        bool ok;
        VT ret;
    };
    for (auto c : {Case{"()V", true, VT::TypeVoid}, Case{"(V)Z", true, VT::TypeBoolean},
                   Case{"()", false, VT::TypeInvalid}, Case{"I)V", false, VT::TypeVoid},
                   Case{"(I", false, VT::TypeVoid}, Case{"()Ljava/lang/String", false, VT::TypeInvalid}}) {
        AndroidUtilBase b;
        b.methodSignature = c.sig;
        if (std::string(c.sig).find("(I") == 0 || std::string(c.sig) == "I)V") b.args = {int64_t{1}};
        EXPECT_EQ(b.CheckMethodSignature(), c.ok) << c.sig;
        if (c.ok) {
            EXPECT_EQ(b.ReturnType(), c.ret) << c.sig;
        }
    }
}

TEST_F(AndroidBridgeTest, UnknownClassMissingMethodAndInstanceOnly) {
    JavaValue r;
    AndroidOriginalCoreUtil unknown("no.Such", "m", "()V", {});
    EXPECT_EQ(unknown.ErrorCode(), EC::ErrorClassNotFound);
    AndroidOriginalCoreUtil missing(kTools, "nothing", "()V", {});
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.ErrorCode(), EC::ErrorMethodNotFound);
    EXPECT_FALSE(AndroidUtil::CallStaticMethod(kTools, "onlyInstance", "()V", r, {}));
    EXPECT_EQ(instanceCalls, 0);
    EXPECT_TRUE(fake->CallsOf("onlyInstance").empty());
}

TEST_F(AndroidBridgeTest, ExecutionFailureIsTrueWithEmptyResult) {
    JavaValue r = int32_t{5};
    EXPECT_TRUE(AndroidUtil::CallStaticMethod(kTools, "throws", "()I", r, {}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[Android] : AndroidUtil exec throws"));
    EXPECT_TRUE(Logged(engine::LogType::Exception, "bad"));
}

TEST_F(AndroidBridgeTest, ServerType4RefusesOnlyThePlainOverload) {
    MemoryCache::SetValue("qph_server_type", int32_t{4});
    JavaValue r = int32_t{1};
    lines.clear();
    EXPECT_FALSE(AndroidUtil::CallStaticMethod(kTools, "takeInt", "(I)V", r, {int64_t{1}}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_TRUE(AndroidUtil::CallStaticMethod(kTools, "takeInt", "(I)V", r, [](auto&) {}, {int64_t{1}}));
    EXPECT_TRUE(AndroidUtil::CallOriginalStaticMethod(kTools, "takeInt", "(I)V", r, {int64_t{1}}));
    EXPECT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k", [](auto&) {}));
    EXPECT_EQ(fake->calls().size(), 3u);
}

TEST_F(AndroidBridgeTest, EditorMakesNoJavaCall) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    JavaValue r;
    EXPECT_TRUE(AndroidUtil::CallOriginalStaticMethod(kTools, "takeInt", "(I)V", r, {int64_t{1}}));
    EXPECT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k", [](auto&) {}));
    EXPECT_FALSE(AndroidUtil::IsWaiting("k"));
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(AndroidBridgeTest, RepliesKeepTheKeyAndNewRequestsReplace) {
    std::vector<std::string> a, b;
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k1", [&](auto& v) { a.push_back(v); }));
    const std::string sep(AndroidUtil::MD5_KEY);
    AndroidUtil::JavaCallCSharp("k1" + sep + "one");
    AndroidUtil::JavaCallCSharp("k1" + sep + "two");
    EXPECT_EQ(a, (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k1", [&](auto& v) { b.push_back(v); }));
    AndroidUtil::JavaCallCSharp("k1" + sep + "three");
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b, std::vector<std::string>{"three"});
    EXPECT_EQ(asyncKeys, (std::vector<std::string>{"k1", "k1"}));
    EXPECT_TRUE(
        Logged(engine::LogType::Log,
               "CallStaticMethodAsync(className:org.gameshell.lua.tools.Tools methodName:ask reqMsg:k1)"));
}

TEST_F(AndroidBridgeTest, MalformedRepliesAndUnknownKeys) {
    int calls = 0;
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k", [&](auto&) { ++calls; }));
    const std::string sep(AndroidUtil::MD5_KEY);
    for (const std::string& bad : {"k" + sep, "k" + sep + "a" + sep + "b", std::string("k"), sep + sep})
        AndroidUtil::JavaCallCSharp(bad);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Logged(engine::LogType::Warning, "JavaCallCSharp:param is incorrect!!!"));
    AndroidUtil::JavaCallCSharp("other" + sep + "x");
    EXPECT_TRUE(Logged(engine::LogType::Warning, "Key does not exist!!!"));
    // Empty pieces are dropped: leading separators do not count.
    AndroidUtil::JavaCallCSharp(sep + "k" + sep + sep + "v" + sep);
    EXPECT_EQ(calls, 1);
}

TEST_F(AndroidBridgeTest, FailedAsyncCallUnregistersItsKey) {
    EXPECT_FALSE(AndroidUtil::CallStaticMethodAsync("no.Such", "ask", "k", [](auto&) {}));
    EXPECT_FALSE(AndroidUtil::IsWaiting("k"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "CallStaticMethodAsync(reqMsg:k has exception!!!)"));
}

TEST_F(AndroidBridgeTest, BackKeyAndStreamingCopyMessages) {
    int back = 0;
    AndroidUtil::ReceiveKeyBack();
    AndroidUtil::SetBackAction([&] { ++back; });
    EXPECT_TRUE(AndroidUtil::HandleMessage("ReceiveKeyBack", ""));
    EXPECT_EQ(back, 1);
    AndroidUtil::SetBackAction(nullptr);
    AndroidUtil::ReceiveKeyBack();
    EXPECT_EQ(back, 1);
    EXPECT_TRUE(AndroidUtil::HandleMessage("ReceiveStreamingCopyCallback", "done"));
    EXPECT_TRUE(Logged(engine::LogType::Log, "ReceiveStreamingCopyCallback     done"));
    EXPECT_FALSE(AndroidUtil::HandleMessage("Other", ""));
}

TEST_F(AndroidBridgeTest, LuaJavaInterfaceKeysAnswerOnce) {
    std::vector<std::string> got1;
    LuaJavaInterface::CallStaticAsync(kTools, "ask", "k", [&](auto& v) { got1.push_back(v); });
    LuaJavaInterface::CallStaticAsync(kTools, "ask", "k", [&](auto& v) { got1.push_back("second:" + v); });
    EXPECT_TRUE(Logged(engine::LogType::Warning, "CallStaticMethod(  reqMsg:k is not deleted)"));
    EXPECT_EQ(asyncKeys.size(), 1u);
    const std::string sep(LuaJavaInterface::MD5_KEY);
    LuaJavaInterface::JavaCallCSharp("k" + sep + "v1");
    LuaJavaInterface::JavaCallCSharp("k" + sep + "v2");
    EXPECT_EQ(got1, std::vector<std::string>{"v1"});
    EXPECT_TRUE(Logged(engine::LogType::Warning, "Key does not exist!!!"));
    LuaJavaInterface::CallStaticAsync(kTools, "ask", "k", [](auto&) {});
    EXPECT_EQ(asyncKeys.size(), 2u);
}

TEST_F(AndroidBridgeTest, LuaJavaInterfaceFailuresReachTheCaller) {
    EXPECT_THROW(LuaJavaInterface::CallStaticAsync("no.Such", "ask", "k", [](auto&) {}),
                 engine::android::JavaException);
    EXPECT_FALSE(LuaJavaInterface::IsWaiting("k"));
    EXPECT_THROW(LuaJavaInterface::CallStatic("no.Such", "echo", "x"), engine::android::JavaException);
    EXPECT_EQ(LuaJavaInterface::CallStatic(kTools, "echo", "x"), "x!");
    EXPECT_THROW(LuaJavaInterface::CallStaticVoid(kTools, "echo", "x"), engine::android::JavaException);
}

TEST_F(AndroidBridgeTest, TheTwoBridgesKeepSeparateMaps) {
    int a = 0;
    ASSERT_TRUE(AndroidUtil::CallStaticMethodAsync(kTools, "ask", "k", [&](auto&) { ++a; }));
    LuaJavaInterface::JavaCallCSharp("k" + std::string(AndroidUtil::MD5_KEY) + "v");
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(Logged(engine::LogType::Warning, "Key does not exist!!!"));
}

}  // namespace
}  // namespace angler
