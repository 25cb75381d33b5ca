// Interface widgets: RectTransform layout over Transform, button listeners, widget defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using WidgetsTest = test::EngineTest;

// Positions pass through several float steps, so they are compared within a thousandth and not
// exactly.
bool Near(Vector3 a, Vector3 b) { return Approximately(a, b, 1e-3f); }

TEST_F(WidgetsTest, RectTransformCornersForAnchorAndPivotCases) {
    auto parentGo = GameObject::Create("panel");
    auto parent = parentGo->AddComponent<RectTransform>();
    parent->SetSizeDelta({200, 100});  // rect (-100, -50) .. (100, 50)
    // One row holds the layout values to set, then the results expected from them: two local
    // corners and the Transform's local position.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Vector3 lowerLeft, upperRight;  // local corners
        Vector3 localPosition;          // where the Transform ends up
    };
    // The panel's rectangle runs from (-100, -50) to (100, 50). In "corner pivot" the reference is
    // (-100, -50), so an anchored position of (5, 5) lands at (-95, -45). In "stretch" the size is
    // 200 - 20 by 100 - 10, which is 180x90 around the middle. In "top right" the pivot sits on
    // the panel's corner (100, 50) and the rectangle extends 30 down and left of it.
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {40, 20}, {-20, -10, 0}, {20, 10, 0}, {10, 0, 0}},
        {"corner pivot", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 20}, {0, 0, 0}, {40, 20, 0}, {-95, -45, 0}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-90, -45, 0}, {90, 45, 0}, {0, 0, 0}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 30}, {-30, -30, 0}, {0, 0, 0}, {100, 50, 0}},
    };
    for (const auto& c : cases) {
        auto go = GameObject::Create(c.name, parentGo->transform());
        auto rt = go->AddComponent<RectTransform>();
        // The order of these five calls does not change the outcome, since the first four keep the
        // anchored position as it is.
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        auto local = rt->GetLocalCorners();
        // Index 0 is the lower-left corner and index 2 the upper-right one.
        EXPECT_TRUE(Near(local[0], c.lowerLeft)) << c.name;
        EXPECT_TRUE(Near(local[2], c.upperRight)) << c.name;
        EXPECT_TRUE(Near(go->transform()->localPosition(), c.localPosition)) << c.name;
        EXPECT_EQ(rt->anchoredPosition(), c.anchored) << c.name;
        // World corners go through the Transform (the panel moved and scaled).
        parentGo->transform()->SetPosition({1000, 0, 0});
        parentGo->transform()->SetLocalScale({2, 2, 1});
        auto world = rt->GetWorldCorners();
        // Index 1 is the upper-left corner. For "centre" it is (10, 0) + (-20, 10) = (-10, 10) in
        // the panel, doubled and moved to (980, 20) in the world.
        EXPECT_TRUE(Near(world[1], Vector3(1000, 0, 0) + (c.localPosition + Vector3(local[1].x, local[1].y, 0)) * 2))
            << c.name;
        // The panel is put back so that the next case starts from the same parent.
        parentGo->transform()->SetPosition({0, 0, 0});
        parentGo->transform()->SetLocalScale({1, 1, 1});
    }
}

TEST_F(WidgetsTest, RectTransformOffsetsAndParentResizeKeepAnchoredPositions) {
    auto parentGo = GameObject::Create("panel");
    auto parent = parentGo->AddComponent<RectTransform>();
    parent->SetSizeDelta({200, 100});
    auto go = GameObject::Create("child", parentGo->transform());
    auto rt = go->AddComponent<RectTransform>();
    // Both anchors go to the panel's lower-right corner, so the reference point is (100, -50).
    rt->SetAnchorMin({1, 0});
    rt->SetAnchorMax({1, 0});
    rt->SetAnchoredPosition({-10, 10});
    rt->SetSizeDelta({20, 20});
    EXPECT_EQ(rt->offsetMin(), Vector2(-20, 0));
    EXPECT_EQ(rt->offsetMax(), Vector2(0, 20));
    rt->SetOffsetMin({-30, -5});
    EXPECT_EQ(rt->sizeDelta(), Vector2(30, 25));
    EXPECT_EQ(rt->offsetMin(), Vector2(-30, -5));
    // Setting one offset must not move the opposite corner, so the size delta takes up the whole
    // change. The same is checked the other way round below.
    EXPECT_EQ(rt->offsetMax(), Vector2(0, 20));
    rt->SetOffsetMax({5, 25});
    EXPECT_EQ(rt->offsetMax(), Vector2(5, 25));
    EXPECT_EQ(rt->offsetMin(), Vector2(-30, -5));

    Vector2 before = rt->anchoredPosition();
    parent->SetSizeDelta({400, 100});  // the child rides on its anchor
    EXPECT_EQ(rt->anchoredPosition(), before);
    // With the panel 400 wide the reference x goes from 100 to 200. The anchored x is -12.5 after
    // the offset changes, so the Transform ends at 187.5.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 200 + before.x);
    // Moving the Transform is moving the layout.
    go->transform()->SetLocalPosition({0, 0, 3});
    // Nothing is stored for the anchored position: it is (0, 0) minus the reference (200, -50).
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-200, 50));
    EXPECT_EQ(go->transform()->localPosition().z, 3.0f);
}

TEST_F(WidgetsTest, ButtonKeepsRunTimeAndPersistentListenersApart) {
    auto go = GameObject::Create("button");
    auto b = go->AddComponent<Button>();
    EXPECT_TRUE(go->GetComponent<RectTransform>());  // widgets bring their layout
    std::vector<std::string> calls;
    b->onClick().AddPersistentListener([&] { calls.push_back("persistent"); });
    b->onClick().AddListener([&] { calls.push_back("run-time 1"); });
    int second = b->onClick().AddListener([&] { calls.push_back("run-time 2"); });
    // The failure must be logged without making Press fail or losing the calls of the other
    // listeners.
    b->onClick().AddListener([] { throw std::runtime_error("listener failure"); });
    {
        test::LogCatcher log;
        EXPECT_TRUE(b->Press());
        EXPECT_TRUE(log.Contains("listener failure"));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"persistent", "run-time 1", "run-time 2"}));
    EXPECT_TRUE(b->onClick().RemoveListener(second));
    b->onClick().RemoveAllListeners();
    EXPECT_EQ(b->onClick().listenerCount(), 0);
    EXPECT_EQ(b->onClick().GetPersistentEventCount(), 1);
    calls.clear();
    // Invoke on the event goes past the button's own active and interactable checks, which only
    // Press makes.
    b->onClick().Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"persistent"}));

    b->SetInteractable(false);
    EXPECT_FALSE(b->Press());
    b->SetInteractable(true);
    // Added to the original just before it is copied, so that the copy has a run-time listener to
    // leave out.
    b->onClick().AddListener([&] { calls.push_back("again"); });
    auto copy = Object::Instantiate(go)->GetComponent<Button>();
    calls.clear();
    // The copied persistent listener still captures the same `calls`, so the copy's press is
    // recorded here.
    copy->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"persistent"}));  // run-time listeners stay behind
}

TEST_F(WidgetsTest, WidgetDefaultsAndCanvasLookup) {
    auto root = GameObject::Create("canvas");
    auto canvas = root->AddComponent<Canvas>();
    auto inner = GameObject::Create("inner", root->transform())->AddComponent<Canvas>();
    auto imgGo = GameObject::Create("img", inner->transform());
    auto img = imgGo->AddComponent<Image>();
    EXPECT_EQ(img->color(), Color::white());
    EXPECT_EQ(img->fillAmount(), 1.0f);
    EXPECT_TRUE(img->raycastTarget());
    // Values outside 0..1 are clamped when they are set, on both ends: 1.5 becomes 1 and -1
    // becomes 0.
    img->SetFillAmount(1.5f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    img->SetFillAmount(-1);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    EXPECT_TRUE(img->rectTransform());
    // The graphic answers the nearest canvas above it, while rootCanvas climbs to the topmost one.
    EXPECT_EQ(img->canvas(), inner);
    EXPECT_TRUE(canvas->isRootCanvas());
    // The search starts at the parent, so a canvas does not find itself. inner finds the outer
    // canvas and is therefore not a root.
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), canvas);
    EXPECT_EQ(canvas->planeDistance(), 100.0f);

    auto raw = GameObject::Create("raw")->AddComponent<RawImage>();
    EXPECT_EQ(raw->uvRect(), Rect(0, 0, 1, 1));
    auto text = GameObject::Create("text")->AddComponent<Text>();
    EXPECT_EQ(text->fontSize(), 14);
    EXPECT_EQ(text->alignment(), TextAnchor::UpperLeft);
}

}  // namespace
}  // namespace engine
