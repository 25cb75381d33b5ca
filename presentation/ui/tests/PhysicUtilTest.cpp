// Tests of the physics helpers: Init publishes the Lua tables and Destroy drops them; the box
// overlap's result table (z order, names parsed, slots reset, the buffer's limit, the stored mask);
// what an overlap does without buffer or table; the casts as scripts call them; the name parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/PhysicUtil.h"
#include "shell/LauncherServices.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class PhysicUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPhysicUtilLauncherServices();
        LuaEnvUtil::Reset("", nullptr);
    }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};

    static engine::Ref<engine::BoxCollider> Place(const std::string& name, engine::Vector3 at, int layer = 0) {
        auto go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->SetLayer(layer);
        return go->AddComponent<engine::BoxCollider>();
    }
    // OverlapBoxResult[1..n] as the scripts read it.
    static std::vector<int> Result(int n) {
        std::vector<int> out;
        for (int k = 1; k <= n; ++k) {
            LuaEnvUtil::DoString("v = PhysicUtil.OverlapBoxResult[" + std::to_string(k) + "]", "t");
            out.push_back(LuaEnvUtil::Get<int>("v"));
        }
        return out;
    }
    static void Overlap() { PhysicUtil::OverlapBoxNonAlloc({0, 0, 0}, {50, 50, 50}, engine::Quaternion::identity()); }
};

TEST_F(PhysicUtilTest, InitPublishesTablesAndDestroyDropsThem) {
    LuaEnvUtil::DoString("CS.PhysicUtil.Init(4, 3, -5)", "t");
    EXPECT_EQ(PhysicUtil::BufferSize(), 4u);
    EXPECT_EQ(PhysicUtil::MaxHitNum(), 3);
    EXPECT_TRUE(PhysicUtil::HasTables());
    LuaEnvUtil::DoString("n = #PhysicUtil.OverlapBoxResult; z = PhysicUtil.OverlapBoxResult[3]", "t");
    EXPECT_EQ(LuaEnvUtil::Get<int>("n"), 3);
    EXPECT_EQ(LuaEnvUtil::Get<int>("z"), 0);
    const size_t before = PhysicUtil::DestroyCount();
    LauncherServices::Get().physicDestroy();
    EXPECT_EQ(PhysicUtil::DestroyCount(), before + 1);
    EXPECT_FALSE(PhysicUtil::HasTables());
    EXPECT_EQ(PhysicUtil::BufferSize(), 0u);
    EXPECT_EQ(PhysicUtil::MaxHitNum(), 3);
    PhysicUtil::Destroy();  // again: nothing more to drop
}

TEST_F(PhysicUtilTest, OverlapWritesNamesInZOrderAndResetsEverySlot) {
    PhysicUtil::Init(8, 5, -1);
    Place("12", {0, 0, 5});
    Place("7", {3, 0, 1});
    Place("fish", {-3, 0, 3});
    Overlap();
    EXPECT_EQ(Result(5), (std::vector<int>{7, 0, 12, 0, 0}));
    // Nothing hit: every slot back to 0.
    PhysicUtil::OverlapBoxNonAlloc({0, 100, 0}, {1, 1, 1}, engine::Quaternion::identity());
    EXPECT_EQ(Result(5), (std::vector<int>(5, 0)));
}

TEST_F(PhysicUtilTest, OnlyTheLowestZFitAndNeverMoreThanTheBuffer) {
    for (int i = 0; i < 4; ++i) Place(std::to_string(10 + i), {float(i) * 3, 0, float(4 - i)});  // z 4, 3, 2, 1
    PhysicUtil::Init(8, 2, -1);
    Overlap();
    EXPECT_EQ(Result(2), (std::vector<int>{13, 12}));
    // A buffer of 4 and ten slots: at most four values; all ten reset on each call.
    for (int i = 0; i < 4; ++i) Place(std::to_string(20 + i), {float(i) * 3, 5, float(10 + i)});
    PhysicUtil::Init(4, 10, -1);
    LuaEnvUtil::DoString("for k = 1, 10 do PhysicUtil.OverlapBoxResult[k] = 99 end", "t");
    Overlap();
    std::vector<int> r = Result(10);
    int nonZero = 0;
    for (size_t k = 0; k < r.size(); ++k) {
        nonZero += r[k] != 0;
        if (k >= 4) {
            EXPECT_EQ(r[k], 0) << k;
        }
    }
    EXPECT_EQ(nonZero, 4);
}

TEST_F(PhysicUtilTest, TheStoredMaskAndTheTriggerRuleApply) {
    Place("1", {0, 0, 1});
    Place("2", {0, 0, 2}, 2);  // the ignore-raycast layer
    auto trig = Place("3", {0, 0, 3});
    trig->isTrigger = true;
    PhysicUtil::Init(8, 3, -5);
    Overlap();
    EXPECT_EQ(Result(3), (std::vector<int>{1, 3, 0}));
    PhysicUtil::Init(8, 3, 1 << 2);
    Overlap();
    EXPECT_EQ(Result(3), (std::vector<int>{2, 0, 0}));
}

TEST_F(PhysicUtilTest, WithoutBufferOrTableAnOverlapDoesNothing) {
    Place("5", {0, 0, 0});
    Overlap();  // before Init
    EXPECT_FALSE(PhysicUtil::HasTables());
    PhysicUtil::Init(4, 2, -1);
    PhysicUtil::Clear();
    Overlap();  // the global table stays, without a result table or buffer
    LuaEnvUtil::DoString("r = PhysicUtil.OverlapBoxResult[1]", "t");
    EXPECT_EQ(LuaEnvUtil::Get<int>("r"), 0);
    PhysicUtil::Destroy();
    Overlap();
    EXPECT_EQ(PhysicUtil::BufferSize(), 0u);
    // A later Init names new tables under the global.
    PhysicUtil::Init(4, 2, -1);
    Overlap();
    EXPECT_EQ(Result(2), (std::vector<int>{5, 0}));
}

TEST_F(PhysicUtilTest, CastsFromScripts) {
    Place("near", {0, 0, 10});
    Place("far", {0, 0, 20});
    LuaEnvUtil::DoString(R"(
        local ok, hit = CS.PhysicUtil.Raycast({origin = {x = 0, y = 0, z = 0}, direction = {x = 0, y = 0, z = 1}})
        rayName, rayDist = hit.collider.gameObject.name, hit.distance
        ok2 = CS.PhysicUtil.Raycast({origin = {x = 0, y = 0, z = 0}, direction = {x = 0, y = 0, z = 1}}, 5)
        local ok3, hit3 = CS.PhysicUtil.Linecast({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 30}, 1)
        lineOk, lineDist = ok3, hit3.distance
        local ok4, hit4 = CS.PhysicUtil.Boxcast({x = 0, y = 0, z = 12}, {x = 0.5, y = 0.5, z = 0.5}, {x = 0, y = 0, z = 1})
        boxName, boxDist = hit4.transform.gameObject.name, hit4.distance
        okTrig = CS.PhysicUtil.Raycast({origin = {x = 0, y = 0, z = 0}, direction = {x = 0, y = 0, z = -1}}, 100, -1, 2)
    )",
                         "t");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("rayName"), "near");
    EXPECT_FLOAT_EQ(LuaEnvUtil::Get<float>("rayDist"), 9.5f);
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("ok2"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("lineOk"));  // maxDistance 1 is not used
    EXPECT_FLOAT_EQ(LuaEnvUtil::Get<float>("lineDist"), 9.5f);
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("boxName"), "far");
    EXPECT_NEAR(LuaEnvUtil::Get<float>("boxDist"), 7.0f, 1e-4f);
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("okTrig"));
}

TEST(PhysicUtilNameTest, ParsesSignedDecimalsWithBlanks) {
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {{"12", 12},         {" 12 ", 12},          {"\t7\n", 7},       {"+5", 5},
                          {"-3", -3},         {"fish", 0},           {"1 2", 0},         {"", 0},
                          {"+", 0},           {"--1", 0},            {"12a", 0},         {"2147483647", 2147483647},
                          {"2147483648", 0},  {"-2147483648", INT32_MIN}, {"99999999999", 0}, {"007", 7}};
    for (const Case& c : cases) EXPECT_EQ(PhysicUtil::ParseName(c.name), c.value) << '"' << c.name << '"';
}

}  // namespace
}  // namespace angler
