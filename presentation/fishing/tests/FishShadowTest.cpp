// Tests of FishShadow: an image's layout takes the screen's size on Start; without an image
// nothing changes.
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationReset.h"
#include "presentation/fishing/FishShadow.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

TEST(FishShadowTest, TheImageTakesTheScreensSizeOnStart) {
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
    engine::Screen::SetResolution(800, 600);
    auto shadow = engine::GameObject::Create("shadow");
    shadow->AddComponent<engine::Image>();
    shadow->AddComponent<FishShadow>();
    auto bare = engine::GameObject::Create("bare");
    auto rect = bare->AddComponent<engine::RectTransform>();
    bare->AddComponent<FishShadow>();
    const engine::Vector2 before = rect->sizeDelta();
    sp.Step();
    EXPECT_EQ(shadow->GetComponent<engine::RectTransform>()->sizeDelta(), (engine::Vector2{800, 600}));
    EXPECT_EQ(rect->sizeDelta(), before);  // no image: nothing
    engine::Screen::Reset();
}

}  // namespace
}  // namespace angler
