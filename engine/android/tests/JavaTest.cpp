// Tests of the headless Java interop: lookups, typed calls, failures, recorded calls, messages.
#include <gtest/gtest.h>

#include "engine/android/Java.h"

namespace engine::android {
namespace {

class JavaTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = std::make_shared<FakeJavaRuntime>();
        SetJavaRuntime(fake);
        JavaMessages::Reset();
    }
    void TearDown() override {
        SetJavaRuntime(nullptr);
        JavaMessages::Reset();
    }
    std::shared_ptr<FakeJavaRuntime> fake;
};

TEST_F(JavaTest, NullRuntimeKnowsNoClass) {
    SetJavaRuntime(nullptr);
    EXPECT_THROW(JavaClass("org.x.Y"), JavaException);
}

TEST_F(JavaTest, StaticAndInstanceLookupsAreSeparate) {
    fake->Define("a.B")
        .Static("s", "()V", [](auto&) { return JavaValue{}; })
        .Method("m", "(I)V", [](auto&, auto&) { return JavaValue{}; });
    JavaClass c("a.B");
    EXPECT_TRUE(c.GetStaticMethodID("s", "()V"));
    EXPECT_FALSE(c.GetStaticMethodID("m", "(I)V"));
    EXPECT_TRUE(c.GetMethodID("m", "(I)V"));
    EXPECT_FALSE(c.GetMethodID("m", "(J)V"));
}

TEST_F(JavaTest, TypedResultsAndDerivedSignatures) {
    fake->Define("a.B")
        .Static("name", "()Ljava/lang/String;", [](auto&) { return JavaValue{std::string("x")}; })
        .Static("add", "(IJ)J", [](const std::vector<JavaValue>& a) {
            return JavaValue{int64_t(std::get<int32_t>(a[0]) + std::get<int64_t>(a[1]))};
        });
    JavaClass c("a.B");
    EXPECT_EQ(c.CallStatic<std::string>("name"), "x");
    EXPECT_EQ(c.CallStatic<int64_t>("add", {int32_t(2), int64_t(40)}), 42);
    EXPECT_THROW(c.CallStatic<int32_t>("name"), JavaException);  // no "()I" method
    ASSERT_EQ(fake->CallsOf("add").size(), 1u);
    EXPECT_EQ(fake->CallsOf("add")[0].signature, "(IJ)J");
}

TEST_F(JavaTest, ThrownJavaExceptionsReachTheCaller) {
    fake->Define("a.B").Static("boom", "()V", [](auto&) -> JavaValue {
        throw JavaException("java.lang.IllegalStateException", "nope");
    });
    try {
        JavaClass("a.B").CallStatic<void>("boom");
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_EQ(e.javaClass(), "java.lang.IllegalStateException");
    }
}

TEST_F(JavaTest, ObjectsFieldsAndInstanceCalls) {
    auto activity = fake->NewObject("android.app.Activity");
    activity->fields["tag"] = std::string("t");
    fake->Define("android.app.Activity")
        .Method("getPackageName", "()Ljava/lang/String;", [](JavaObject& self, auto&) {
            return JavaValue{std::get<std::string>(self.fields["tag"]) + ".pkg"};
        });
    fake->Define("p.Player").StaticField("currentActivity", activity);
    auto a = JavaValueAs<JavaObjectRef>(JavaClass("p.Player").GetStatic("currentActivity"));
    JavaInstance inst(a);
    EXPECT_EQ(inst.Call<std::string>("getPackageName"), "t.pkg");
    EXPECT_EQ(JavaValueAs<std::string>(inst.Get("tag")), "t");
    EXPECT_THROW(JavaInstance().Call<void>("x"), JavaException);
}

TEST_F(JavaTest, MessagesReachReceiversOfTheNamedObjectOnDeliver) {
    std::vector<std::string> got;
    std::string name = "Bridge";
    int id = JavaMessages::AddReceiver([&] { return name; },
                                       [&](const std::string& m, const std::string& t) {
                                           got.push_back(m + ":" + t);
                                           return true;
                                       });
    JavaMessages::Post("Bridge", "JavaCallCSharp", "k");
    JavaMessages::Post("Other", "JavaCallCSharp", "lost");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(JavaMessages::Deliver(), 2u);
    EXPECT_EQ(got, std::vector<std::string>{"JavaCallCSharp:k"});
    JavaMessages::RemoveReceiver(id);
    JavaMessages::Post("Bridge", "X", "");
    JavaMessages::Deliver();
    EXPECT_EQ(got.size(), 1u);
}

}  // namespace
}  // namespace engine::android
