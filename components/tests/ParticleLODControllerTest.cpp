// Particle level of detail, mask and checker: the level table over groups with missing variants,
// the shared registry under two controllers, SetLodLevel versus SyncLOD, the run-at-load reset; the
// mask's copies and their five floats, re-collection on a new child, a mask without systems, the
// clean-up; the checker's names without the copy suffix and its label.
#include <gtest/gtest.h>

#include "components/ComponentsReset.h"
#include "components/ParticleLODController.h"
#include "components/ParticleMaterialChecker.h"
#include "components/ParticleSystemMask.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Ref;

class ParticleLODTest : public ::testing::Test {
protected:
    // An effect "fx" with a group "Lod" holding the named variants.
    Ref<GameObject> Effect(const std::string& name, std::vector<const char*> variants) {
        auto fx = GameObject::Create(name);
        auto lod = GameObject::Create("Lod", fx->transform());
        for (const char* v : variants) GameObject::Create(v, lod->transform());
        return fx;
    }
    static std::string Shown(const Ref<GameObject>& fx) {
        std::string out;
        auto lod = fx->transform()->Find("Lod");
        for (const auto& c : lod->children())
            if (c->gameObject()->activeSelf()) out += c->gameObject()->name();
        return out;
    }
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetComponentsForTests};
};

TEST_F(ParticleLODTest, LevelTableOverGroupsWithMissingVariants) {
    auto fx = Effect("fx", {"High", "Low"});
    fx->AddComponent<ParticleLODController>();
    const ParticleLOD& lod = ParticleLODController::dict().begin()->second;
    struct Row {
        int level;
        const char* shown;
    } rows[] = {{0, "High"}, {1, ""}, {2, "Low"}, {7, ""}};
    for (const Row& r : rows) {
        ParticleLODController::SetLOD(&lod, static_cast<ParticleLODLevel>(r.level));
        EXPECT_EQ(Shown(fx), r.shown) << r.level;
    }
    ParticleLODController::SetLOD(nullptr, ParticleLODLevel::Low);  // nothing
}

TEST_F(ParticleLODTest, RegistryIsSharedLevelIsStoredAndSyncApplies) {
    auto outer = GameObject::Create("outer");
    auto fx = Effect("fx", {"High", "Mid", "Low"});
    fx->transform()->SetParent(outer->transform());
    auto inner = fx->AddComponent<ParticleLODController>();
    auto top = outer->AddComponent<ParticleLODController>();
    EXPECT_EQ(ParticleLODController::dict().size(), 1u);  // one group, two controllers
    EXPECT_EQ(Shown(fx), "High");

    ParticleLODController::SetLodLevel(ParticleLODLevel::Low);
    EXPECT_EQ(Shown(fx), "High");  // stored only
    auto other = Effect("other", {"High", "Mid", "Low"});
    other->transform()->Find("Lod")->gameObject()->SetActive(false);  // inactive groups register too
    other->AddComponent<ParticleLODController>();
    EXPECT_EQ(Shown(other), "Low");
    EXPECT_EQ(Shown(fx), "Low");  // a new controller applies the level to every group
    ParticleLODController::SyncLOD(ParticleLODLevel::Mid);
    EXPECT_EQ(Shown(fx), "Mid");
    EXPECT_EQ(Shown(other), "Mid");
    EXPECT_EQ(ParticleLODController::particleLODLevel, ParticleLODLevel::Low);

    engine::Object::Destroy(top);
    sp.Step();
    EXPECT_EQ(ParticleLODController::dict().size(), 1u);  // either controller removes the group
    EXPECT_TRUE(inner);
    engine::RuntimeInitialize::RunAll();  // the run-at-load hook empties the registry
    EXPECT_TRUE(ParticleLODController::dict().empty());
}

TEST_F(ParticleLODTest, MaskGivesCopiesWithTheRectangleAndRecollectsOnANewChild) {
    auto canvas = GameObject::Create("mask");
    auto rt = engine::RectTransform::Require(*canvas);
    rt->SetSizeDelta({200, 100});
    canvas->transform()->SetPosition({10, 20, 0});
    auto shared = engine::Object::Create<engine::Material>("Particle");
    auto fx = GameObject::Create("fx", canvas->transform());
    fx->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
    auto renderer = fx->AddComponent<engine::ParticleSystemRenderer>();
    renderer->SetSharedMaterial(shared);
    auto mask = canvas->AddComponent<ParticleSystemMask>();
    sp.Step();
    ASSERT_EQ(mask->materials().size(), 1u);
    Ref<engine::Material> copy = mask->materials()[0];
    EXPECT_EQ(renderer->sharedMaterial(), copy);
    const std::pair<const char*, float> floats[] = {{"_MaskParticleSystemOnUI", 1},
                                                    {"_ParticleSystemMaskMinX", -90},
                                                    {"_ParticleSystemMaskMinY", -30},
                                                    {"_ParticleSystemMaskMaxX", 110},
                                                    {"_ParticleSystemMaskMaxY", 70}};
    for (auto& [name, v] : floats) EXPECT_FLOAT_EQ(copy->GetFloat(name), v) << name;
    EXPECT_FALSE(shared->HasProperty("_MaskParticleSystemOnUI"));

    // Moving alone keeps the old rectangle; a size change writes it again.
    canvas->transform()->SetPosition({0, 0, 0});
    sp.Step();
    EXPECT_FLOAT_EQ(copy->GetFloat("_ParticleSystemMaskMinX"), -90);
    mask->OnRectTransformDimensionsChange();
    EXPECT_FLOAT_EQ(copy->GetFloat("_ParticleSystemMaskMinX"), -100);

    // A new child under the target: old copy destroyed, a new one with the current rectangle.
    GameObject::Create("new child", canvas->transform());
    sp.Step();
    ASSERT_EQ(mask->materials().size(), 1u);
    EXPECT_NE(mask->materials()[0], copy);
    sp.Step();
    EXPECT_FALSE(copy);
    EXPECT_FLOAT_EQ(mask->materials()[0]->GetFloat("_ParticleSystemMaskMaxY"), 50);
    EXPECT_GE(mask->profilerMarker().samples(), 3);

    engine::Object::Destroy(mask);
    sp.Step();
    EXPECT_EQ(renderer->sharedMaterial(), shared);
}

TEST_F(ParticleLODTest, MaskWithoutSystemsWritesNothingAndCheckerListsOriginalNames) {
    auto empty = GameObject::Create("empty");
    engine::RectTransform::Require(*empty);
    auto mask = empty->AddComponent<ParticleSystemMask>();
    sp.Step();
    EXPECT_TRUE(mask->materials().empty());
    EXPECT_TRUE(mask->rendererDatas().empty());

    auto root = GameObject::Create("root");
    auto checker = root->AddComponent<ParticleMaterialChecker>();
    EXPECT_EQ(checker->showname, "");
    for (const char* name : {"Fire", "Smoke"}) {
        auto go = GameObject::Create(name, root->transform());
        go->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        auto r = go->AddComponent<engine::ParticleSystemRenderer>();
        r->SetSharedMaterial(engine::Object::Create<engine::Material>(name));
        if (std::string(name) == "Fire") r->material();  // a copy: "Fire (Instance)"
    }
    auto hidden = GameObject::Create("Hidden", root->transform());
    hidden->AddComponent<engine::ParticleSystem>();
    hidden->SetActive(false);
    sp.Step();
    EXPECT_EQ(checker->showname, "Fire\nSmoke\n");
    const auto& cmds = engine::GUI::RunPass();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].text, "<size=30>使用的材质 : Fire\nSmoke\n</size>");
    EXPECT_TRUE(cmds[0].richText);
}

}  // namespace
}  // namespace angler
