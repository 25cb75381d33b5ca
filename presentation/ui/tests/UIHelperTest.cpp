// Tests of UIHelper and TweenHelper: resolution of transforms, layout transforms and widgets from
// every kind of object, INVALIDID, null safety on destroyed objects, one script listener per
// button and listener removal with children, the placement setters and getters; and each tween
// helper's end values on a stepped clock, nothing started on an asset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/TweenHelper.h"
#include "presentation/ui/UIHelper.h"
#include "presentation/ui/UI.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Ref;
using engine::Vector3;

class UIHelperTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Tweens::AttachTo(sp.player()); }
    test::SteppedPlayer sp{0.05};
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(UIHelperTest, ResolvesTransformsLayoutAndWidgetsFromAnyObject) {
    auto go = engine::GameObject::Create("panel");
    auto image = go->AddComponent<engine::Image>();  // brings its RectTransform
    auto rect = go->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(rect);
    auto asset = engine::Object::Create<engine::Material>("m");
    const Ref<engine::Object> kinds[] = {go, go->transform(), rect, image};
    for (const auto& k : kinds) {
        EXPECT_EQ(UIHelper::GetTransform(k).get(), go->transform().get());
        EXPECT_EQ(UIHelper::GetRectTransform(k).get(), rect.get());
        EXPECT_EQ(UIHelper::GetImageComponent(k).get(), image.get());
        EXPECT_FALSE(UIHelper::GetTextComponent(k));
    }
    EXPECT_FALSE(UIHelper::GetTransform(asset));
    EXPECT_FALSE(UIHelper::GetRectTransform(asset));
    auto plain = engine::GameObject::Create("fish");
    EXPECT_FALSE(UIHelper::GetRectTransform(plain->transform()));  // a plain 3D transform
    UIHelper::ComponentLookup image_t = [](const engine::GameObject& g) -> Ref<engine::Component> {
        return g.GetComponent<engine::Image>();
    };
    EXPECT_EQ(UIHelper::GetComponent(rect, image_t).get(), image.get());
    EXPECT_EQ(UIHelper::GetInstanceID(go), go->GetInstanceID());
}

TEST_F(UIHelperTest, MissingObjectsGiveInvalidIdZerosAndNoEffect) {
    auto go = engine::GameObject::Create("gone");
    Ref<engine::Object> kept = go;
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(UIHelper::GetInstanceID(kept), -1);
    UIHelper::INVALIDID = -7;
    EXPECT_EQ(UIHelper::GetInstanceID(kept), -7);
    UIHelper::INVALIDID = -1;
    EXPECT_EQ(UIHelper::GetPositionXYZ(kept), Vector3{});
    EXPECT_EQ(UIHelper::GetLocalScaleXYZ(kept), Vector3{});
    UIHelper::SetPositionXYZ(kept, 1, 2, 3);
    UIHelper::SetSizeDelta(kept, 1, 2);
    UIHelper::AddButtonListener(kept, [] {});
    UIHelper::RemoveButtonListener(kept, true);
    UIHelper::SetParent(kept, {}, true);
    EXPECT_FALSE(UIHelper::GetTransform(kept));
    EXPECT_FALSE(TweenHelper::Scale(kept, 1, 1, 1, 1).IsActive());
}

TEST_F(UIHelperTest, ButtonsHoldOneScriptListenerAndKeepTheirPersistentOnes) {
    auto root = engine::GameObject::Create("root");
    auto b1 = root->AddComponent<engine::Button>();
    auto child = engine::GameObject::Create("child", root->transform());
    auto b2 = child->AddComponent<engine::Button>();
    child->SetActive(false);
    std::vector<std::string> calls;
    b1->onClick().AddPersistentListener([&] { calls.push_back("editor"); });
    UIHelper::AddButtonListener(root, [&] { calls.push_back("first"); });
    UIHelper::AddButtonListener(root->transform(), [&] { calls.push_back("second"); });
    b1->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"editor", "second"}));
    UIHelper::AddButtonListener(child, [&] { calls.push_back("child"); });
    EXPECT_EQ(b2->onClick().listenerCount(), 1);
    UIHelper::RemoveButtonListener(b1, false);  // the button itself
    EXPECT_EQ(b1->onClick().listenerCount(), 0);
    EXPECT_EQ(b2->onClick().listenerCount(), 1);
    UIHelper::AddButtonListener(root, [] {});
    UIHelper::ClearAll(root);  // children too, the inactive one included
    EXPECT_EQ(b1->onClick().listenerCount(), 0);
    EXPECT_EQ(b2->onClick().listenerCount(), 0);
    EXPECT_EQ(b1->onClick().GetPersistentEventCount(), 1);
}

TEST_F(UIHelperTest, PlacementAndLayoutValues) {
    auto parent = engine::GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    auto go = engine::GameObject::Create("go");
    UIHelper::SetPositionXYZ(go, 1, 2, 3);
    UIHelper::SetParent(go, parent, true);
    EXPECT_TRUE(Approximately(UIHelper::GetLocalPositionXYZ(go), {-9, 2, 3}));
    UIHelper::SetParent(go->transform(), engine::GameObject::Create("other"), false);
    EXPECT_TRUE(Approximately(UIHelper::GetLocalPositionXYZ(go), {-9, 2, 3}));
    UIHelper::SetLocalPositionXYZ(go, 4, 5, 6);
    UIHelper::SetLocalScale(go, 2);
    EXPECT_EQ(UIHelper::GetLocalScaleXYZ(go), (Vector3{2, 2, 2}));
    UIHelper::SetLocalRotationXYZ(go, 0, 90, 0);
    EXPECT_TRUE(Approximately(UIHelper::GetLocalEulerAnglesXYZ(go), {0, 90, 0}, 1e-3f));
    UIHelper::SetRotationXYZW(go, 0, 0, 0.7071068f, 0.7071068f);
    EXPECT_TRUE(Approximately(UIHelper::GetEulerAnglesXYZ(go), {0, 0, 90}, 1e-3f));
    auto panel = engine::GameObject::Create("panel");
    panel->AddComponent<engine::Image>();
    UIHelper::SetSizeDelta(panel, 300, 200);
    UIHelper::SetPivot(panel->transform(), 0, 1);
    UIHelper::SetAnchoredPosition(panel, 5, -5);
    auto rect = panel->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{300, 200}));
    EXPECT_EQ(rect->pivot(), (engine::Vector2{0, 1}));
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{5, -5}));
    UIHelper::SetAnchorMin(panel, 0, 0);
    UIHelper::SetAnchorMax(panel, 1, 1);
    UIHelper::SetOffsetMin(panel, 10, 20);
    UIHelper::SetOffsetMax(panel, -30, -40);
    EXPECT_EQ(rect->offsetMin(), (engine::Vector2{10, 20}));
    EXPECT_EQ(rect->offsetMax(), (engine::Vector2{-30, -40}));
    UIHelper::SetSizeDelta(go, 1, 1);  // no layout transform: nothing
    EXPECT_FALSE(go->GetComponent<engine::RectTransform>());
}

TEST_F(UIHelperTest, EachTweenHelperEndsWhereItShould) {
    auto go = engine::GameObject::Create("fish");
    auto t = go->transform();
    auto run = [&](engine::Tween tween) {
        EXPECT_TRUE(tween.IsActive());
        EXPECT_EQ(tween.Target().get(), t.get());
        sp.StepSeconds(1.1);
    };
    run(TweenHelper::LocalMove(go, 1.4f, 2.6f, 3, 1, true));
    EXPECT_EQ(t->localPosition(), (Vector3{1, 3, 3}));
    run(TweenHelper::Move(t, 5, 6, 7, 1));
    EXPECT_TRUE(Approximately(t->position(), {5, 6, 7}));
    run(TweenHelper::LocalRotate(go, 0, 90, 0, 1));
    EXPECT_TRUE(Approximately(t->localEulerAngles(), {0, 90, 0}, 1e-3f));
    run(TweenHelper::Rotate(go, 0, 0, 45, 1));
    EXPECT_TRUE(Approximately(t->eulerAngles(), {0, 0, 45}, 1e-3f));
    run(TweenHelper::Scale(go, 2, 3, 4, 1));
    EXPECT_TRUE(Approximately(t->localScale(), {2, 3, 4}));
    run(TweenHelper::ShakeScale(go, 1, 1, 1, 1));
    EXPECT_TRUE(Approximately(t->localScale(), {2, 3, 4}));  // a shake ends where it began
    t->SetLocalRotation(engine::Quaternion::identity());
    auto a = TweenHelper::BlendableLocalRotateBy(go, 0, 30, 0, 1);
    auto b = TweenHelper::BlendableLocalRotateBy(go, 0, 60, 0, 1);
    EXPECT_TRUE(a.IsActive() && b.IsActive());
    sp.StepSeconds(1.1);
    EXPECT_TRUE(Approximately(t->localEulerAngles(), {0, 90, 0}, 1e-2f));
    t->SetLocalPosition({0, 0, 0});
    TweenHelper::BlendableLocalMoveBy(go, 1, 0, 0, 1);
    TweenHelper::BlendableLocalMoveBy(go, 0, 2, 0, 1);
    sp.StepSeconds(1.1);
    EXPECT_TRUE(Approximately(t->localPosition(), {1, 2, 0}, 1e-3f));
    // On an asset: nothing starts.
    auto texture = engine::Object::Create<engine::Material>("not a transform");
    EXPECT_FALSE(TweenHelper::Scale(texture, 1, 1, 1, 1).IsActive());
    EXPECT_EQ(engine::Tweens::ActiveTweeners(), 0);
}

TEST_F(UIHelperTest, ScriptsCallTheHelpersAndChainTheirTweens) {
    InstallUiLauncherServices();
    LuaEnvUtil::Reset("", nullptr);
    auto go = engine::GameObject::Create("fish");
    auto button = go->AddComponent<engine::Button>();
    LuaEnvUtil::Global().RawSet("fish", go);
    LuaEnvUtil::DoString(R"(
        CS.UIHelper.SetPositionXYZ(fish, 1, 2, 3)
        px, py, pz = CS.UIHelper.GetPositionXYZ(fish.transform)
        gx, gy, gz = CS.UIHelper.GetPositionXYZ(nil)
        invalid = CS.UIHelper.GetInstanceID(nil)
        clicks = 0
        CS.UIHelper.AddButtonListener(fish, function() clicks = clicks + 10 end)
        CS.UIHelper.AddButtonListener(fish, function() clicks = clicks + 1 end)
        done = false
        local t = CS.TweenHelper.Scale(fish, 2, 2, 2, 0.5):SetEase(CS.Ease.Linear):OnComplete(function() done = true end)
        active = t:IsActive()
        none = CS.TweenHelper.Move(nil, 1, 1, 1, 1) == nil
    )",
                         "t");
    EXPECT_EQ(LuaEnvUtil::Get<float>("px"), 1);
    EXPECT_EQ(LuaEnvUtil::Get<float>("pz"), 3);
    EXPECT_EQ(LuaEnvUtil::Get<float>("gy"), 0);
    EXPECT_EQ(LuaEnvUtil::Get<int>("invalid"), -1);
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("active"));
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("none"));
    button->Press();
    EXPECT_EQ(LuaEnvUtil::Get<int>("clicks"), 1);
    sp.StepSeconds(0.6);
    EXPECT_TRUE(LuaEnvUtil::Get<bool>("done"));
    EXPECT_TRUE(Approximately(go->transform()->localScale(), {2, 2, 2}));
}

}  // namespace
}  // namespace angler
