// RectGuide, TransmissionClick, MaskedObject and CanvasInitHandler: the hole, one handler per
// pointer event, the hits and handler kinds passed through the spotlight, click pass-through that
// skips its own object, the clip taken from the rect mask above, and the camera choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/CanvasInitHandler.h"
#include "presentation/ui/MaskedObject.h"
#include "presentation/ui/RectGuide.h"
#include "presentation/ui/TransmissionClick.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::PointerEventData;

// Each test gets a fresh canvas and event system. Members are destroyed in reverse order,
// canvasGo, then reset, then sp, so the stepped player still exists when reset ends.
class InterfaceWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->AddComponent<engine::Canvas>();
        canvasGo->AddComponent<engine::GraphicRaycaster>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    // Makes a square image, under the canvas unless a parent is given. Boxes keep their default
    // position, and the tests rely on that being centred: size 100 spans -50 to 50, so a click at
    // (0, 0) falls inside.
    engine::Ref<engine::GameObject> Box(const std::string& name, float size, engine::Ref<engine::Transform> parent = {}) {
        auto go = engine::GameObject::Create(name, parent ? parent : canvasGo->transform());
        go->AddComponent<engine::Image>();
        go->GetComponent<engine::RectTransform>()->SetSizeDelta({size, size});
        return go;
    }
    engine::Ref<engine::Button> ButtonBox(const std::string& name, float size, std::vector<std::string>& clicks,
                                          engine::Ref<engine::Transform> parent = {}) {
        auto go = Box(name, size, parent);
        auto b = go->AddComponent<engine::Button>();
        // clicks is held by reference and must outlive the last click, while name is copied
        // because the parameter ends with this call.
        b->onClick().AddListener([&clicks, name] { clicks.push_back(name); });
        return b;
    }

    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
    engine::Ref<engine::GameObject> canvasGo;
};

TEST_F(InterfaceWidgetsTest, RectGuideSetsTheHoleAndHandsEachEventToItsOneHandler) {
    auto guide = Box("guide", 1000);
    auto material = engine::Object::Create<engine::Material>("spot");
    guide->GetComponent<engine::Image>()->SetMaterial(material);
    auto rg = guide->AddComponent<RectGuide>();
    rg->mCenterObj = engine::GameObject::Create("center", guide->transform());
    sp.Step();  // Start takes the material
    ASSERT_EQ(rg->material, material);
    rg->SetHole({12, -4, 1}, 80);
    EXPECT_EQ(material->GetVector("_Center"), (engine::Vector4{12, -4, 1, 0}));
    EXPECT_EQ(material->GetFloat("_Silder"), 80.0f);
    EXPECT_EQ(rg->mCenterObj->transform()->localPosition(), (engine::Vector3{12, -4, 1}));

    std::vector<std::string> heard;
    rg->AddPointerDownAction([&](const std::shared_ptr<PointerEventData>&) { heard.push_back("first down"); });
    // Adding a second down handler replaces the first, which is why "first down" is missing from
    // the expected list.
    rg->AddPointerDownAction([&](const std::shared_ptr<PointerEventData>& d) {
        heard.push_back("down at " + std::to_string(static_cast<int>(d->position.x)));
    });
    rg->AddPointerClickAction([&](const std::shared_ptr<PointerEventData>&) { heard.push_back("click"); });
    EXPECT_EQ(engine::EventSystem::current()->Click({7, 0}), guide);  // no up handler: ignored
    EXPECT_EQ(heard, (std::vector<std::string>{"down at 7", "click"}));
}

TEST_F(InterfaceWidgetsTest, RectGuidePassesEventsThroughTheHole) {
    std::vector<std::string> clicks;
    // below is made first, so guide, a later sibling, lies in front of it and must come first in
    // the hits.
    auto below = ButtonBox("below", 50, clicks);
    auto guide = Box("guide", 1000);
    guide->AddComponent<RectGuide>();
    PointerEventData d;
    d.position = {0, 0};
    auto hits = RectGuide::GetRaycastResults(d);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, guide);
    EXPECT_EQ(hits[1].gameObject, below->gameObject());
    // None of these kinds may press the button; 3 and 4 below do, once each, hence the two entries
    // at the end.
    for (int kind : {0, 1, 2, 5}) RectGuide::ExEvents(hits[1].gameObject, d, kind);
    EXPECT_TRUE(clicks.empty());
    RectGuide::ExEvents(hits[1].gameObject, d, 3);  // a button takes a submit as a press
    RectGuide::ExEvents(hits[1].gameObject, d, 4);
    EXPECT_EQ(clicks, (std::vector<std::string>{"below", "below"}));
}

TEST_F(InterfaceWidgetsTest, TransmissionClickClicksEveryOtherObjectUnderThePointer) {
    std::vector<std::string> clicks;
    ButtonBox("a", 100, clicks);
    auto b = ButtonBox("b", 100, clicks);
    Box("b-label", 20, b->transform());  // bubbles up to b: b clicked once more
    auto top = Box("top", 100);
    auto tc = top->AddComponent<TransmissionClick>();
    tc->m_OnClick->AddPersistentListener([&] { clicks.push_back("own"); });
    Box("top-child", 10, top->transform());  // bubbles back to the pass-through: not passed again
    EXPECT_EQ(engine::EventSystem::current()->Click({0, 0}), top);
    // Read from front to back: "own" comes from top itself, the first "b" from b-label, whose
    // click bubbles to its parent, the second from b, and "a" from the rearmost box. top-child
    // adds nothing.
    EXPECT_EQ(clicks, (std::vector<std::string>{"own", "b", "b", "a"}));
}

TEST_F(InterfaceWidgetsTest, MaskedObjectClipsToTheRectMaskAboveAndFollowsItsSize) {
    // Two masks of different kinds sit above item: Mask on the stencil, whose rectangle becomes
    // maskRectTransform, and RectMask2D on the window, whose rectangle becomes the clip.
    auto stencil = Box("stencil", 400);
    stencil->AddComponent<engine::Mask>();
    auto window = Box("window", 100, stencil->transform());
    window->AddComponent<engine::RectMask2D>();
    auto item = Box("item", 300, window->transform());
    item->AddComponent<engine::Canvas>();
    auto cr = item->AddComponent<engine::CanvasRenderer>();
    auto masked = item->AddComponent<MaskedObject>();
    sp.Step();
    ASSERT_TRUE(masked->initialized);
    EXPECT_EQ(masked->maskRectTransform, stencil->GetComponent<engine::RectTransform>());
    EXPECT_TRUE(cr->hasRectClipping());
    // The window is 100 wide and centred, so the clip starts at -50. Neither the stencil's 400 nor
    // the item's 300 plays a part.
    EXPECT_EQ(cr->clipRect(), (engine::Rect{-50, -50, 100, 100}));
    window->GetComponent<engine::RectTransform>()->SetSizeDelta({60, 60});
    EXPECT_EQ(cr->clipRect(), (engine::Rect{-50, -50, 100, 100}));  // its own size did not change
    // Resizing the item makes it read the window again: 60 wide and centred gives -30, -30, 60,
    // 60. The 200 itself doesn't show in the clip.
    item->GetComponent<engine::RectTransform>()->SetSizeDelta({200, 200});
    EXPECT_EQ(cr->clipRect(), (engine::Rect{-30, -30, 60, 60}));

    // With no mask above it, the component must stay uninitialised after a step and leave its
    // renderer unclipped.
    auto lone = Box("lone", 10);
    lone->AddComponent<engine::Canvas>();
    auto loneCr = lone->AddComponent<engine::CanvasRenderer>();
    auto loneMasked = lone->AddComponent<MaskedObject>();
    sp.Step();
    EXPECT_FALSE(loneMasked->initialized);
    EXPECT_FALSE(loneCr->hasRectClipping());
}

TEST_F(InterfaceWidgetsTest, CanvasInitHandlerPicksItsCamera) {
    auto mainGo = engine::GameObject::Create("Main Camera");
    mainGo->SetTag("MainCamera");
    auto mainCam = mainGo->AddComponent<engine::Camera>();
    struct Case {
        const char* name;
        CameraType type;
        bool withUiCamera;
        bool expectMain, expectUi;
    };
    // The main camera exists in all four rounds, so the third case proves that UI doesn't fall
    // back to it, and the last one that an unhandled number such as 7 picks no camera.
    for (const Case& c : {Case{"main", CameraType::Main, false, true, false},
                          Case{"ui", CameraType::UI, true, false, true},
                          Case{"ui without one", CameraType::UI, false, false, false},
                          Case{"other", static_cast<CameraType>(7), true, false, false}}) {
        engine::Ref<engine::Camera> uiCam;
        if (c.withUiCamera) {
            auto uiGo = engine::GameObject::Create("UICamera");
            uiGo->SetTag("UICamera");
            uiCam = uiGo->AddComponent<engine::Camera>();
        }
        auto go = engine::GameObject::Create(c.name);
        go->SetActive(false);  // the fields are set before it wakes
        auto canvas = go->AddComponent<engine::Canvas>();
        auto handler = go->AddComponent<CanvasInitHandler>();
        handler->_camera = c.type;
        handler->_planeDistance = 500;
        go->SetActive(true);
        // The test never assigns _canvas; the handler must have found the canvas on its own
        // object.
        EXPECT_EQ(handler->_canvas, canvas) << c.name;
        EXPECT_EQ(canvas->planeDistance(), 500.0f) << c.name;
        EXPECT_EQ(canvas->worldCamera() == mainCam, c.expectMain) << c.name;
        // uiCam is tested first because an empty uiCam would equal an empty worldCamera and count
        // as a match in the round without a UI camera.
        EXPECT_EQ(uiCam && canvas->worldCamera() == uiCam, c.expectUi) << c.name;
        EXPECT_EQ(!canvas->worldCamera(), !c.expectMain && !c.expectUi) << c.name;
        // Removed at once so that the next round doesn't find this camera; the third case depends
        // on it, coming right after a round that had one.
        if (uiCam) engine::Object::DestroyImmediate(uiCam->gameObject());
    }
}

}  // namespace
}  // namespace angler
