// The event system: every hit under a point, front first (canvas order, then drawing order), the
// graphics a raycast skips, handlers run on an object or bubbled to an ancestor, a whole click;
// and the clip rectangle of rect masks.
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

using test::NoteCall;

// Writes each call to the test log as "name:event", so a test can check which object was reached
// and in what order.
class Probe : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
              public ISubmitHandler {
public:
    void OnPointerDown(PointerEventData&) override { NoteCall(gameObject()->name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { NoteCall(gameObject()->name() + ":up"); }
    void OnPointerClick(PointerEventData&) override { NoteCall(gameObject()->name() + ":click"); }
    void OnSubmit(BaseEventData&) override { NoteCall(gameObject()->name() + ":submit"); }
};

// Throws on the click only. Pointer down and up do not touch it, so a Probe on the same object
// still logs those.
class Thrower : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("line snapped"); }
};

class EventSystemTest : public test::CallLogTest {
protected:
    // The base fixture is set up first. The canvas stays at the origin, so the points the tests
    // click are also canvas coordinates. The tests reach the event system through
    // EventSystem::current().
    void SetUp() override {
        CallLogTest::SetUp();
        canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<GraphicRaycaster>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // An image centred at (x, y) of size (w, h), under `parent` (the canvas by default).
    Ref<GameObject> Box(const std::string& name, float x, float y, float w, float h, Ref<Transform> parent = {}) {
        auto go = GameObject::Create(name, parent ? parent : canvasGo->transform());
        go->AddComponent<Image>();
        // Adding the Image has already brought a RectTransform, so this lookup finds one.
        auto rt = go->GetComponent<RectTransform>();
        rt->SetSizeDelta({w, h});
        // Anchors and pivots keep their default centre, so the local position is the middle of the
        // box, measured from the middle of its parent.
        go->transform()->SetLocalPosition({x, y, 0});
        return go;
    }
    std::vector<std::string> HitNames(Vector2 at) {
        PointerEventData d;
        d.position = at;
        // Starts with one stale entry. If RaycastAll appended instead of replacing, that entry
        // would be met in the loop below.
        std::vector<RaycastResult> hits{RaycastResult{}};  // cleared first
        EventSystem::current()->RaycastAll(d, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    Ref<GameObject> canvasGo;
};

TEST_F(EventSystemTest, RaycastAllFindsEveryHitFrontFirst) {
    auto back = Box("back", 0, 0, 100, 100);
    Box("front", 10, 0, 40, 40);
    Box("child", 0, 0, 10, 10, back->transform());  // drawn after its parent, before "front"
    Box("away", 300, 0, 10, 10);
    Box("hidden", 0, 0, 50, 50)->SetActive(false);
    Box("ghost", 0, 0, 50, 50)->GetComponent<Image>()->SetRaycastTarget(false);
    // The point lies in front (x -10..30), on the right edge of child (-5..5) and in back
    // (-50..50). The inactive and the non-target boxes cover it too but are left out.
    EXPECT_EQ(HitNames({5, 0}), (std::vector<std::string>{"front", "child", "back"}));
    EXPECT_EQ(HitNames({50, 50}), (std::vector<std::string>{"back"}));  // edges count
    EXPECT_TRUE(HitNames({51, 0}).empty());
    // A canvas sorted higher comes first.
    auto top = GameObject::Create("Top");
    // popup spans -10..10 and belongs to another canvas, so it wins by sorting order and not by
    // its place in the hierarchy.
    top->AddComponent<Canvas>()->SetSortingOrder(5);
    top->AddComponent<GraphicRaycaster>();
    Box("popup", 0, 0, 20, 20, top->transform());
    EXPECT_EQ(HitNames({5, 0}).front(), "popup");
}

TEST_F(EventSystemTest, HandlersRunOnTheObjectOrBubbleToTheNearestAncestor) {
    auto button = Box("button", 0, 0, 100, 100);
    button->AddComponent<Probe>();
    auto label = Box("label", 0, 0, 10, 10, button->transform());
    PointerEventData d;
    // Execute looks at the given object alone. label has no handler, so nothing runs even though
    // its parent has one.
    EXPECT_FALSE((ExecuteEvents::Execute<IPointerClickHandler, PointerEventData>(label, d, &ExecuteEvents::pointerClickHandler)));
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(label), button);
    EXPECT_EQ((ExecuteEvents::ExecuteHierarchy<IPointerClickHandler, PointerEventData>(label, d, &ExecuteEvents::pointerClickHandler)),
              button);
    BaseEventData submit;
    EXPECT_TRUE((ExecuteEvents::Execute<ISubmitHandler, BaseEventData>(button, submit, &ExecuteEvents::submitHandler)));
    // A disabled handler does not count, and no other ancestor has one, so the search comes back
    // empty.
    button->GetComponent<Probe>()->SetEnabled(false);
    EXPECT_FALSE(ExecuteEvents::GetEventHandler<IPointerClickHandler>(label));
    // Two entries only: GetEventHandler finds the handler without calling it.
    EXPECT_EQ(log, (std::vector<std::string>{"button:click", "button:submit"}));
}

TEST_F(EventSystemTest, ClickRunsDownUpAndClickOnTheFrontHandlerAndSurvivesAThrow) {
    auto panel = Box("panel", 0, 0, 100, 100);
    panel->AddComponent<Probe>();
    auto bad = Box("bad", 0, 0, 10, 10, panel->transform());
    bad->AddComponent<Thrower>();
    // The Probe is added after the Thrower, so "bad:click" in the log shows that a throwing
    // handler does not stop the next one.
    bad->AddComponent<Probe>();
    test::LogCatcher logs;
    // (20, 20) is inside panel (-50..50) but outside bad (-5..5). At (0, 0) both are hit, and only
    // the front one, bad, gets the events.
    EXPECT_EQ(EventSystem::current()->Click({20, 20}), panel);
    EXPECT_EQ(EventSystem::current()->Click({0, 0}), bad);
    EXPECT_TRUE(logs.Contains("line snapped"));
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:up", "panel:click", "bad:down", "bad:up",
                                             "bad:click"}));
    EXPECT_FALSE(EventSystem::current()->Click({500, 500}));
}

TEST_F(EventSystemTest, ClipRectIsTheIntersectionOfTheActiveMasks) {
    auto outer = Box("outer", 0, 0, 100, 100);
    auto outerMask = outer->AddComponent<RectMask2D>();
    auto inner = Box("inner", 30, 0, 60, 40, outer->transform());
    auto innerMask = inner->AddComponent<RectMask2D>();
    bool valid = false;
    EXPECT_EQ(Clipping::FindCullAndClipWorldRect({outerMask}, valid), (Rect{-50, -50, 100, 100}));
    EXPECT_TRUE(valid);
    // inner covers x 0..60 and y -20..20. outer ends at x 50, so the width is cut from 60 to 50
    // and the height stays 40.
    EXPECT_EQ(Clipping::FindCullAndClipWorldRect({outerMask, innerMask}, valid), (Rect{0, -20, 50, 40}));
    canvasGo->transform()->SetPosition({1000, 0, 0});  // canvas space, not world space
    // The canvas has moved by 1000 and the rectangle still starts at x 0. With outer left out of
    // the list the full width of 60 returns, because only listed masks clip, not every mask above.
    EXPECT_EQ(Clipping::FindCullAndClipWorldRect({innerMask}, valid), (Rect{0, -20, 60, 40}));
    innerMask->SetEnabled(false);
    // The only mask in the list is disabled, so none takes part and the answer is the zero
    // rectangle.
    EXPECT_EQ(Clipping::FindCullAndClipWorldRect({innerMask}, valid), Rect{});
    EXPECT_FALSE(valid);
    inner->transform()->SetLocalPosition({500, 0, 0});
    // Enabled again, so that the invalid answer below comes from the empty intersection (inner now
    // spans x 470..530) and not from a mask that was skipped.
    innerMask->SetEnabled(true);
    Clipping::FindCullAndClipWorldRect({outerMask, innerMask}, valid);
    EXPECT_FALSE(valid);  // no overlap
}

}  // namespace
}  // namespace engine
