// Camera, Material and Renderer: instance copies, the overlay stack, the main camera rule.
#include <gtest/gtest.h>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

using RenderSceneTest = test::EngineTest;

// Checks the bookkeeping behind rendering rather than drawn pixels: which material a renderer slot
// holds, which cameras are listed or stacked, and what the camera matrices compute. Tests build
// live game objects under the engine fixture, change their state, then query again, since
// enabling, disabling and destroying objects alter the later answers. Asking a renderer for its
// materials is itself a change, because it replaces shared materials in the slots with copies, so
// the order of the calls matters in the material and sprite tests.
TEST_F(RenderSceneTest, MaterialsMakesNamedCopiesOnceAndLeavesSharedOnesAlone) {
    auto shared = Object::Create<Material>("Fish", "Lit");
    shared->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    shared->SetFloat("_Rim", 0.25f);
    shared->EnableKeyword("_FROZEN_LIT");
    auto second = Object::Create<Material>("Fin");
    auto go = GameObject::Create("fish");
    auto r = go->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMaterials({shared, {}, second});

    // This call swaps the copies into the slots. Three slots with one empty make two copies, which
    // is the count checked below.
    auto first = r->materials();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->name(), "Fish (Instance)");
    EXPECT_FALSE(first[1]);  // an empty slot stays empty
    EXPECT_EQ(first[2]->name(), "Fin (Instance)");
    EXPECT_EQ(first[0]->shaderName(), "Lit");
    EXPECT_EQ(first[0]->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(first[0]->GetFloat("_Rim"), 0.25f);
    EXPECT_TRUE(first[0]->IsKeywordEnabled("_FROZEN_LIT"));
    EXPECT_EQ(r->sharedMaterials()[0], first[0]);  // the slots now hold the copies

    // Again: the same copies, none new.
    EXPECT_EQ(r->materials(), first);
    // The single-material getter answers from slot 0 and shares the bookkeeping of materials(), so
    // mixing the two adds no copy.
    EXPECT_EQ(r->material(), first[0]);
    EXPECT_EQ(r->instancesMade(), 2);

    // Colour and keywords are both changed on the copy, because each must have been copied rather
    // than shared with the original.
    first[0]->SetColor(Color(1, 0, 0, 1));
    first[0]->DisableKeyword("_FROZEN_LIT");
    EXPECT_EQ(shared->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(shared->IsKeywordEnabled("_FROZEN_LIT"));

    // Putting the shared ones back and the copies again: no third copy.
    r->SetMaterials({shared, {}, second});
    EXPECT_EQ(r->sharedMaterial(), shared);
    // The renderer has to recognise its own copies when they are handed back. If it took them for
    // foreign materials, the next materials() call would copy both again and the count would be 4.
    r->SetMaterials(first);
    EXPECT_EQ(r->materials(), first);
    EXPECT_EQ(r->instancesMade(), 2);

    // The copies go with the renderer; the shared ones stay.
    Object::Destroy(go);
    // Destruction gets two frames to take effect before the handles are read. A Ref to a destroyed
    // object tests false even though `first` still holds it.
    player().Step(0.1);
    player().Step(0.1);
    EXPECT_FALSE(first[0]);
    EXPECT_FALSE(first[2]);
    EXPECT_TRUE(shared);
    EXPECT_TRUE(second);
}

TEST_F(RenderSceneTest, MaterialPropertiesKeywordsAndMainColour) {
    Material m("m");
    EXPECT_FALSE(m.HasProperty("_Center"));
    m.SetVector("_Center", {1, 2, 3, 0});
    m.SetInt("_Mode", 2);
    EXPECT_TRUE(m.HasProperty("_Center"));
    EXPECT_EQ(m.GetVector("_Center"), Vector4(1, 2, 3, 0));
    EXPECT_EQ(m.GetInt("_Mode"), 2);
    // Reading a float that was never set gives 0 instead of failing.
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.renderQueue(), Material::kQueueFromShader);
    EXPECT_TRUE(m.hasMainColor());
    m.SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(m.GetColor("_Color"), Color(0, 1, 0, 1));

    Material none("none", "Unlit", "");
    // With no main colour, SetColor stores nothing, not even under "_Color", and color() answers
    // white.
    EXPECT_FALSE(none.hasMainColor());
    none.SetColor(Color(0, 1, 0, 1));
    EXPECT_FALSE(none.HasProperty("_Color"));
    EXPECT_EQ(none.color(), Color::white());
    Material tinted("t", "Sprite", "_TintColor");
    // The main colour goes to the property named at construction, here "_TintColor", so callers of
    // SetColor need not know the shader's name for it.
    tinted.SetColor(Color(0, 0, 1, 1));
    EXPECT_EQ(tinted.GetColor("_TintColor"), Color(0, 0, 1, 1));
}

TEST_F(RenderSceneTest, OverlayStackKeepsOrderAndSkipsDeadOrDisabledEntries) {
    auto base = GameObject::Create("base")->AddComponent<Camera>();
    std::vector<Ref<Camera>> overlays;
    for (const char* n : {"a", "b", "c", "d"}) {
        auto c = GameObject::Create(n)->AddComponent<Camera>();
        c->SetRenderType(CameraRenderType::Overlay);
        overlays.push_back(c);
    }
    for (auto& c : overlays) EXPECT_TRUE(base->AddToStack(c));
    EXPECT_FALSE(base->AddToStack(overlays[0]));  // already there
    EXPECT_FALSE(overlays[0]->AddToStack(overlays[1]));  // an overlay has no stack
    EXPECT_EQ(overlays[0]->cameraStack(), nullptr);
    // A camera is not an overlay until its render type is set, so this one is refused.
    EXPECT_FALSE(base->AddToStack(GameObject::Create("other base")->AddComponent<Camera>()));

    EXPECT_TRUE(base->RemoveFromStack(overlays[1]));
    EXPECT_EQ(base->IndexInStack(overlays[2]), 1);
    // cameraStack() points at the live list. Removing b left a, c, d; swapping the ends gives d,
    // c, a, and activeStack() must follow that order.
    std::swap((*base->cameraStack())[0], (*base->cameraStack())[2]);  // callers may reorder
    EXPECT_EQ(base->activeStack(), (std::vector<Ref<Camera>>{overlays[3], overlays[2], overlays[0]}));

    // The immediate form is used because the stack is read without stepping the player. With c
    // destroyed and a disabled, only d is left active.
    Object::DestroyImmediate(overlays[2]->gameObject());
    overlays[0]->SetEnabled(false);
    EXPECT_EQ(base->activeStack(), (std::vector<Ref<Camera>>{overlays[3]}));
    EXPECT_EQ(base->cameraStack()->size(), 3u);  // kept, only skipped
}

TEST_F(RenderSceneTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_FALSE(Camera::main());
    auto ui = GameObject::Create("ui");
    ui->SetTag("UICamera");
    auto uiCam = ui->AddComponent<Camera>();
    auto first = GameObject::Create("first");
    first->SetTag("MainCamera");
    auto firstCam = first->AddComponent<Camera>();
    auto second = GameObject::Create("second");
    second->SetTag("MainCamera");
    auto secondCam = second->AddComponent<Camera>();

    EXPECT_EQ(Camera::main(), firstCam);
    // The list holds cameras of any tag in the order they were enabled. The untagged-as-main uiCam
    // comes first in it, so main() has to test the tag and not just take the front entry.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Ref<Camera>>{uiCam, firstCam, secondCam}));
    firstCam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), secondCam);
    // Deactivating the object takes its camera out as well, although the camera component itself
    // was not disabled.
    second->SetActive(false);
    EXPECT_FALSE(Camera::main());
    firstCam->SetEnabled(true);  // enabled again: now last in the list
    EXPECT_EQ(Camera::main(), firstCam);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Ref<Camera>>{uiCam, firstCam}));
    EXPECT_EQ(Camera::allCamerasCount(), 2);
}

TEST_F(RenderSceneTest, CameraMatricesAndLayers) {
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    cam->SetCullingMask((1 << 3) | (1 << 5));
    EXPECT_TRUE(cam->Renders(3));
    EXPECT_FALSE(cam->Renders(4));
    // Layers run from 0 to 31. Shifting a 32-bit 1 by 32 is undefined in C++, so an out-of-range
    // layer has to be refused, not shifted.
    EXPECT_FALSE(cam->Renders(32));
    // A point 10 in front of the camera is at view z -10 and projects to the centre.
    Vector3 v = cam->worldToCameraMatrix().MultiplyPoint3x4({1, 2, 0});
    // View space looks along negative z: a world z of 0 seen from -10 is 10 ahead and becomes -10,
    // while x and y are unchanged.
    EXPECT_TRUE(Approximately(v, {1, 2, -10})) << v.x << " " << v.y << " " << v.z;
    Vector3 c = cam->projectionMatrix().MultiplyPoint(cam->worldToCameraMatrix().MultiplyPoint3x4({0, 0, 0}));
    EXPECT_TRUE(Approximately({c.x, c.y, 0}, {0, 0, 0}));
    EXPECT_GT(c.z, -1.0f);
    EXPECT_LT(c.z, 1.0f);
    auto rt = Object::Create<RenderTexture>(64, 32);
    cam->SetTargetTexture(rt);
    // The aspect follows the target texture: 64 / 32 = 2.
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->SetOrthographic(true);
    // The orthographic size is half the view height. With size 4 and aspect 2 the half width is 8,
    // so the point (8, 4) lands exactly on the corner (1, 1).
    cam->SetOrthographicSize(4);
    Vector3 edge = cam->projectionMatrix().MultiplyPoint(cam->worldToCameraMatrix().MultiplyPoint3x4({8, 4, 0}));
    EXPECT_TRUE(Approximately({edge.x, edge.y, 0}, {1, 1, 0}));
}

TEST_F(RenderSceneTest, SpriteRendererValuesAndCopies) {
    auto go = GameObject::Create("s");
    auto sr = go->AddComponent<SpriteRenderer>();
    EXPECT_EQ(sr->color(), Color::white());
    sr->SetColor(Color(1, 1, 1, 0.5f));
    sr->SetFlipX(true);
    sr->SetSortingOrder(7);
    auto mat = Object::Create<Material>("Sprites-Default");
    sr->SetSharedMaterial(mat);
    // Called for its side effect: the source's slot now holds an instance, so the clone below
    // starts from a material that another renderer owns.
    sr->materials();
    auto copy = Object::Instantiate(go);
    auto csr = copy->GetComponent<SpriteRenderer>();
    EXPECT_EQ(csr->color().a, 0.5f);
    EXPECT_TRUE(csr->flipX());
    EXPECT_EQ(csr->sortingOrder(), 7);
    // The clone carries over the slot's reference but neither the ownership nor the count. If it
    // believed it owned that copy, both sprites would go on editing one material.
    EXPECT_EQ(csr->instancesMade(), 0);
    EXPECT_FALSE(csr->OwnsInstance(csr->sharedMaterial()));
    EXPECT_NE(csr->material(), sr->material());  // its own copy, of the original's copy
}

}  // namespace
}  // namespace engine
