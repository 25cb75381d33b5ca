// RenderTextureTemporary, TqSwitchMaterial and TemplateLocalize: the held texture's description,
// image and camera wiring, release on destruction and reuse by the pool, the Size clamp of an edit;
// the material sets switched and an empty set ignored; the not-implemented enable.
#include <gtest/gtest.h>

#include "components/ComponentsReset.h"
#include "components/RenderTextureTemporary.h"
#include "components/TemplateLocalize.h"
#include "components/TqSwitchMaterial.h"
#include "engine/render/Renderer.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class ViewComponentsTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetComponentsForTests};
};

TEST_F(ViewComponentsTest, RenderTextureIsHeldShownAndRenderedIntoThenReturned) {
    auto go = engine::GameObject::Create("rt");
    auto image = go->AddComponent<engine::RawImage>();
    // The image is added first because the component has to find it on its own object: Image is
    // checked below without ever being assigned.
    auto rtt = go->AddComponent<RenderTextureTemporary>();  // creation takes 100 x 100
    ASSERT_TRUE(rtt->texture);
    EXPECT_EQ(rtt->Image, image);
    EXPECT_EQ(image->texture(), rtt->texture.As<engine::Object>());
    auto desc = engine::RenderTexturePool::DescriptorOf(rtt->texture);
    ASSERT_TRUE(desc);
    EXPECT_EQ(*desc,
              (engine::RenderTextureDesc{100, 100, 0, engine::RenderTextureFormat::R16G16B16A16_SFloat, 1}));

    auto camGo = engine::GameObject::Create("cam");
    rtt->OutCamera = camGo->AddComponent<engine::Camera>();
    // Both sides are out of range in opposite directions: 0 is raised to 1 and 30000 is lowered to
    // 20000.
    rtt->Size = {0, 30000};
    rtt->depthBuffer = DepthBuffer::AtLeast24BitsDepth;
    rtt->antiAliasing = AntiAliasing::_4Samples;
    // The assignments above are plain field writes; this call clamps Size, takes a texture of the
    // new description and hands it to OutCamera.
    rtt->OnValidate();
    EXPECT_EQ(rtt->Size, (Vector2Int{1, 20000}));
    desc = engine::RenderTexturePool::DescriptorOf(rtt->texture);
    EXPECT_EQ(*desc,
              (engine::RenderTextureDesc{1, 20000, 24, engine::RenderTextureFormat::R16G16B16A16_SFloat, 4}));
    EXPECT_EQ(rtt->OutCamera->targetTexture(), rtt->texture);
    EXPECT_EQ(engine::RenderTexturePool::heldCount(), 1);
    // The free one is the 100 x 100 texture, given back when the 1 x 20000 one replaced it.
    EXPECT_EQ(engine::RenderTexturePool::freeCount(), 1);

    engine::Object::Destroy(go);
    // The counts are read after a step, so that the destruction has been carried out. The camera
    // sits on another object and survives, which lets the test check that its target was cleared.
    sp.Step();
    EXPECT_EQ(engine::RenderTexturePool::heldCount(), 0);
    EXPECT_FALSE(camGo->GetComponent<engine::Camera>()->targetTexture());
    // A new holder of the first description gets the released texture back.
    int made = engine::RenderTexturePool::createdCount();
    // A default component asks for 100 x 100 again, which matches a free texture, so the pool's
    // created count must not move.
    engine::GameObject::Create("again")->AddComponent<RenderTextureTemporary>();
    EXPECT_EQ(engine::RenderTexturePool::createdCount(), made);
}

TEST_F(ViewComponentsTest, MaterialSetsSwitchAndAnEmptySetChangesNothing) {
    auto go = engine::GameObject::Create("m");
    auto r = go->AddComponent<engine::MeshRenderer>();
    auto base = engine::Object::Create<engine::Material>("base");
    auto glow = engine::Object::Create<engine::Material>("glow");
    r->SetSharedMaterials({base});
    auto sw = go->AddComponent<TqSwitchMaterial>();
    sp.Step();  // Start takes the renderer's own copies
    ASSERT_EQ(sw->normalMaterials.size(), 1u);
    // The suffix marks a copy made for this renderer, which tells the captured material from the
    // shared "base".
    EXPECT_EQ(sw->normalMaterials[0]->name(), "base (Instance)");
    sw->Switch();  // empty: unchanged
    EXPECT_EQ(r->sharedMaterial(), sw->normalMaterials[0]);
    sw->switchMaterials = {glow};
    sw->Switch();
    EXPECT_EQ(r->sharedMaterial(), glow);
    sw->ResetNormal();
    // The very copies captured at start come back, not "base" and not a fresh set of copies.
    EXPECT_EQ(r->sharedMaterial(), sw->normalMaterials[0]);
}

TEST_F(ViewComponentsTest, TemplateLocalizeRaisesNotImplementedWhenEnabled) {
    // The capture must exist before the component is added, because adding it to an active object
    // enables it at once; that is why no step is needed here.
    test::LogCapture logs(test::LogCapture::Logs::SystemAndEngine);
    auto go = engine::GameObject::Create("tpl");
    go->AddComponent<TemplateLocalize>();
    EXPECT_EQ(logs.CountContaining("not implemented", test::LogCapture::From::Engine), 1u);
}

}  // namespace
}  // namespace angler
