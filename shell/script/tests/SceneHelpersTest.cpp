// Tests of the script scene helpers: the id registry and its edge cases, number texts with digit
// groups and signs, the hierarchy and size operations, and their script forms.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/lua/EngineLua.h"
#include "engine/ui/UILua.h"
#include "foundation/timer/Timer.h"
#include "shell/ShellReset.h"
#include "shell/script/LuaUtil.h"
#include "shell/script/SceneObjectExtend.h"
#include "shell/script/ScriptHelpersLua.h"
#include "testing/LogCapture.h"
#include "testing/LuaTestSupport.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Vector3;

class SceneHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { LuaUtil::ClearObjsId(); }
    void TearDown() override { LuaUtil::ClearObjsId(); }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(SceneHelpersTest, NumberTextsGroupDigitsAndPutTheSignInFront) {
    struct Case {
        int64_t value;
        int32_t kind;
        const char* text;
    };
    const Case cases[] = {
        {999, 0, "999"},           {1000, 0, "1,000"},         {1234567, 0, "1,234,567"},
        {0, 0, "0"},               {1234567, 1, "+1,234,567"}, {1234567, 2, "-1,234,567"},
        {1234567, 3, "x1,234,567"}, {-123, 0, "-123"},          {-1234, 0, "-1,234"},
        {-123456, 0, "-123,456"},  {-5, 2, "-5"},              {-5, 1, "-5"},
        {-5, 3, "x-5"},            {100000, 9, "100,000"},
        {INT64_MIN, 0, "-9,223,372,036,854,775,808"},
    };
    auto go = GameObject::Create("label");
    auto text = go->AddComponent<engine::Text>();
    const int32_t id = LuaUtil::AddObjToList(go);
    for (const auto& c : cases) {
        LuaUtil::SetTextWithCommaById(id, c.value, c.kind);
        EXPECT_EQ(text->text(), c.text) << c.value << " kind " << c.kind;
    }
    LuaUtil::SetText(go, -42);
    EXPECT_EQ(text->text(), "-42");
    // Without a Text widget it is an error for the script.
    EXPECT_THROW(LuaUtil::SetText(GameObject::Create("bare"), 1), std::invalid_argument);
    LuaUtil::SetText({}, 1);  // a missing object: nothing
}

TEST_F(SceneHelpersTest, TheRegistryHandsOutIdsAndTreatsGoneObjectsAsMissing) {
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    EXPECT_EQ(LuaUtil::AddObjToList(a), 0);
    EXPECT_EQ(LuaUtil::AddObjToList(b), 1);
    EXPECT_EQ(LuaUtil::AddObjToList(a), 0);
    EXPECT_EQ(LuaUtil::AddObjToList({}), -1);
    LuaUtil::SetPosById(0, 1, 2, 3);
    LuaUtil::SetScaleById(0, 2, 2, 2);
    EXPECT_EQ(LuaUtil::GetPositionById(0), std::make_tuple(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(LuaUtil::GetScaleById(0), std::make_tuple(2.0f, 2.0f, 2.0f));
    LuaUtil::SetLocalRotateById(1, 0, 90, 0);
    EXPECT_NEAR(std::get<1>(LuaUtil::GetLocalRotationById(1)), 90.0f, 1e-3f);
    // Parenting: keep the world placement, or the local values; a parent id past the end does nothing.
    LuaUtil::SetParentObj(0, 1, true);
    EXPECT_EQ(a->transform()->parent(), b->transform());
    EXPECT_TRUE(engine::Approximately(a->transform()->position(), Vector3(1, 2, 3)));
    LuaUtil::SetParentObj(1, 7, false);
    EXPECT_FALSE(b->transform()->parent());
    // A destroyed entry stays and reads as missing; the position setter says so in the engine log.
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    LuaUtil::DestroyImmediateObj(0);
    EXPECT_FALSE(LuaUtil::IsLegal(0));
    EXPECT_EQ(LuaUtil::GetPositionById(0), std::make_tuple(0.0f, 0.0f, 0.0f));
    LuaUtil::SetPosById(0, 1, 1, 1);
    LuaUtil::SetScaleById(0, 1, 1, 1);
    EXPECT_EQ(log.CountStartingWith("obj is null", test::LogCapture::From::Engine), 1u);
    EXPECT_EQ(LuaUtil::Count(), 2u);
    EXPECT_FALSE(LuaUtil::IsLegal(5));
    EXPECT_FALSE(LuaUtil::IsActiveSelfObj(5));
    EXPECT_THROW(LuaUtil::GetPositionById(-1), std::out_of_range);
    LuaUtil::ClearObjsId();
    EXPECT_EQ(LuaUtil::AddObjToList(b), 0);
}

TEST_F(SceneHelpersTest, HierarchyAndSizeOperations) {
    auto root = GameObject::Create("root");
    auto a = GameObject::Create("a", root->transform());
    GameObject::Create("b", a->transform());
    GameObject::Create("c", root->transform());
    const std::string ab = "a/b", missing = "zz";
    EXPECT_EQ(SceneObjectExtend::GetChildByName(root, &ab)->name(), "b");
    EXPECT_FALSE(SceneObjectExtend::GetChildByName(root, &missing));
    EXPECT_FALSE(SceneObjectExtend::GetChildByName(root, nullptr));
    EXPECT_FALSE(SceneObjectExtend::GetChildByName({}, &ab));
    EXPECT_EQ(SceneObjectExtend::GetParent(a), root);
    EXPECT_THROW(SceneObjectExtend::GetParent({}), std::invalid_argument);
    SceneObjectExtend::SetLocalPositionXZ(a, 4, 6);
    EXPECT_EQ(a->transform()->localPosition(), Vector3(4, 0, 6));
    SceneObjectExtend::RemoveAllChildren(root);
    EXPECT_EQ(root->transform()->childCount(), 0);  // detached at once, destroyed at the frame's end
    EXPECT_TRUE(a);
    sp.Step();
    EXPECT_FALSE(a);

    auto panel = GameObject::Create("panel");
    auto rt = engine::RectTransform::Require(*panel);
    rt->SetSizeDelta({100, 50});
    const auto before = std::make_pair(rt->offsetMin(), rt->offsetMax());
    SceneObjectExtend::SetContentSize(panel, 100, 50);
    EXPECT_EQ(std::make_pair(rt->offsetMin(), rt->offsetMax()), before);
    SceneObjectExtend::SetContentWidth(panel, 120);
    EXPECT_EQ(rt->offsetMin().x, before.first.x - 10);
    EXPECT_EQ(rt->offsetMax().x, before.second.x + 10);
    EXPECT_EQ(rt->offsetMin().y, before.first.y);
    EXPECT_EQ(SceneObjectExtend::GetContentSize(panel), std::make_tuple(120.0f, 50.0f));
    EXPECT_EQ(SceneObjectExtend::GetContentRect(panel), std::make_tuple(-60.0f, -25.0f, 120.0f, 50.0f));
    auto plain = GameObject::Create("plain");
    EXPECT_EQ(SceneObjectExtend::GetContentSize(plain), std::make_tuple(0.0f, 0.0f));
    EXPECT_THROW(SceneObjectExtend::SetContentHeight(plain, 3), std::invalid_argument);

    auto clone = SceneObjectExtend::Clone(panel);
    EXPECT_FALSE(clone->transform()->parent());
    EXPECT_NE(clone, panel);
}

class SceneHelpersLuaTest : public test::LuaTest {
protected:
    void SetUp() override {
        LuaUtil::ClearObjsId();
        engine::lua::Registry::Global().Add(&engine::lua::RegisterEngineLua);
        engine::lua::Registry::Global().Add(&engine::lua::RegisterUILua);
        engine::lua::Registry::Global().Add(&RegisterScriptHelpersLua);
        lua_ = std::make_unique<engine::lua::LuaState>();
    }
    void TearDown() override {
        lua_.reset();
        LuaUtil::ClearObjsId();
    }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(SceneHelpersLuaTest, ScriptsUseIdsAndObjectMethods) {
    auto go = GameObject::Create("score");
    go->AddComponent<engine::Text>();
    GameObject::Create("child", go->transform());
    ExpectEach({
        {"ID = CS.LuaUtil.AddObjToList(CS.GameObject.Find('score')) return ID", "0"},
        {"CS.LuaUtil.SetTextWithCommaById(ID, -1234567, 0) return CS.GameObject.Find('score'):GetComponent(CS.Text).text",
         "-1,234,567"},
        {"CS.LuaUtil.SetPosById(ID, 1, 2, 3) local x, y, z = CS.LuaUtil.GetPositionById(ID) return x + y + z", "6.0"},
        {"return CS.GameObject.Find('score'):GetChildByName('child').name", "child"},
        {"return CS.SceneObjectExtend.GetChildByName(nil, 'child')", "nil"},
        {"local ok = pcall(CS.SceneObjectExtend.GetParent, nil) return ok", "false"},
        {"local ok = pcall(CS.LuaUtil.IsLegal, -1) return ok", "false"},
        {"return CS.LuaUtil.IsLegal(3)", "false"},
        {"local g = CS.GameObject.Find('score') g:SetPositionY(9) return g.transform.position.y", "9.0"},
    });
}

}  // namespace
}  // namespace angler
