// Tests of FishColorProperty: the hit flash's timeline (there, a pause, back, recovered), a hit
// that stops with a callback, the rim colours, alpha, the frozen keyword, and the template record:
// the count per name with its log lines, the template's own materials recorded (never a fish's
// copies) and a template recorded again after its last fish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "presentation/PresentationReset.h"
#include "presentation/fishing/FishColorProperty.h"
#include "presentation/fishing/FishingRuntimeLua.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Color;
using engine::Ref;
using Disc = FishColorProperty::Discoloration;

// Drives FishColorProperty through simulated time and checks what ends up on the materials. Each
// test builds fish that share one template material, starts a colour change, steps the player and
// compares the fish's own copy with the template. Colours are compared with a tolerance of 1e-4,
// because tweened channels rarely land on exact floats. The static template record is shared by
// fish of one name, so the fixture resets the presentation around each test.
bool Near(Color a, Color b) {
    auto n = [](float x, float y) { return std::fabs(x - y) < 1e-4f; };
    return n(a.r, b.r) && n(a.g, b.g) && n(a.b, b.b) && n(a.a, b.a);
}

class FishColorPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tweens advance only with the player they are attached to, so this comes before any
        // fish is made. The template's _Rim of 0.5 is the reference value the rim test reads back.
        engine::Tweens::AttachTo(sp.player());
        tmpl = engine::Object::Create<engine::Material>("FishLit", "Fish/Lit");
        tmpl->SetFloat("_Rim", 0.5f);
        tmpl->SetFloat("_FrozenLit", 0);
    }
    // A fish named `name` whose child "body" draws with the template material.
    Ref<FishColorProperty> Fish(const std::string& name, Disc d = Disc::Normal,
                                RendererType type = RendererType::SkinnedMesh) {
        auto root = engine::GameObject::Create(name);
        auto body = engine::GameObject::Create("body", root->transform());
        if (type == RendererType::SkinnedMesh) {
            body->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(tmpl);
        } else {
            // A sprite fish gets no template material, so the template checks apply to skinned
            // fish only.
            body->AddComponent<engine::SpriteRenderer>();
        }
        root->SetActive(false);  // so the fields are set before Awake records
        auto fish = root->AddComponent<FishColorProperty>();
        fish->discoloration = d;
        fish->rendererType = type;
        root->SetActive(true);
        return fish;
    }
    static Ref<engine::Material> CopyOf(const Ref<FishColorProperty>& f) { return f->Materials.at(0); }
    void StepFor(double seconds) { sp.StepSeconds(seconds); }

    // Steps are 0.02 s, so 0.06 s is three of them. Members are destroyed in reverse order: the
    // template reference and the reset scope go while the player still exists.
    test::SteppedPlayer sp{0.02};
    test::ResetScope reset{&ResetPresentationForTests};
    Ref<engine::Material> tmpl;
};

TEST_F(FishColorPropertyTest, AFlashGoesToTheHitColourPausesComesBackAndRecovers) {
    auto fish = Fish("carp");
    auto copy = CopyOf(fish);
    EXPECT_EQ(copy->name(), "FishLit (Instance)");
    EXPECT_TRUE(Near(copy->color(), Color::white()));
    EXPECT_FALSE(fish->Translated());
    fish->Translate();
    EXPECT_TRUE(fish->Translated());
    StepFor(0.06);
    // Red is 1 in both white and the hit colour, so it must not move. Green falls from 1 to 0.23
    // and shows the progress; the loose bounds exclude both ends without fixing the easing.
    EXPECT_GT(copy->color().r, 0.99f);
    EXPECT_LT(copy->color().g, 0.99f);  // on the way
    EXPECT_GT(copy->color().g, 0.24f);
    StepFor(0.08);  // 0.14 s: reached at 0.1, pausing until 0.2
    EXPECT_TRUE(Near(copy->color(), {1, 0.23f, 0.04f, 1}));
    EXPECT_TRUE(Near(fish->Color(), {1, 0.23f, 0.04f, 1}));
    StepFor(0.26);  // 0.4 s: back at 0.3, then recovered
    EXPECT_TRUE(Near(copy->color(), Color::white()));
    EXPECT_FALSE(fish->Translated());
    EXPECT_FALSE(fish->ColorTween().IsActive());
}

TEST_F(FishColorPropertyTest, AHitWithACallbackStaysAndCallsBackOnce) {
    auto fish = Fish("carp");
    int called = 0;
    // With a callback the flash has no way back: after 0.5 s, longer than a whole plain flash, the
    // hit colour is still on.
    fish->Translate(0, [&] { ++called; });
    StepFor(0.5);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(Near(CopyOf(fish)->color(), fish->HitColor));
    EXPECT_TRUE(fish->Translated());
    // A new translation kills the running one without completing it.
    fish->Translate(1, [&] { called += 10; }, 0.05f);
    fish->Translate(1, [&] { called += 100; });
    StepFor(0.5);
    // 1 from the first hit plus 100 from the last. 111 would mean the replaced translation had
    // called back as well.
    EXPECT_EQ(called, 101);
}

TEST_F(FishColorPropertyTest, ARimFishStartsBlackAndAHitWritesTheRimValues) {
    auto fish = Fish("eel", Disc::Rim);
    auto copy = CopyOf(fish);
    EXPECT_TRUE(Near(fish->Color(), Color::black()));
    EXPECT_TRUE(Near(copy->GetColor("_RimColor"), Color::black()));
    // The empty callback matters: it keeps the hit values on the material, so they can still be
    // read at 0.2 s.
    fish->Translate(0, [] {});
    StepFor(0.2);
    EXPECT_GE(copy->GetFloat("_Rim"), 1.0f);
    EXPECT_FLOAT_EQ(copy->GetFloat("_RimPower"), 0.2f);
    // The red of 7.15 lies above 1 and has to arrive unclamped.
    EXPECT_TRUE(Near(copy->GetColor("_RimColor"), {7.15f, 0.09f, 0.03f, 1}));
    EXPECT_FLOAT_EQ(tmpl->GetFloat("_Rim"), 0.5f);  // the template is not touched
}

TEST_F(FishColorPropertyTest, TemplateCountsAndTheRecordOfTheTemplatesOwnMaterials) {
    test::LogCapture log;
    auto a = Fish("carp"), b = Fish("carp"), c = Fish("carp");
    EXPECT_EQ(FishColorProperty::TotalMatNumDict().at("carp"), 3);
    // This refers into the dictionary's entry, which disappears with the last carp, so read it
    // only before the final destroys.
    const auto& record = FishColorProperty::TotalMatDict().at("carp");
    ASSERT_EQ(record.at("body").size(), 1u);
    EXPECT_EQ(record.at("body")[0].get(), tmpl.get());  // not the first fish's copy
    EXPECT_NE(CopyOf(a).get(), CopyOf(b).get());
    // The first fish goes; the second still recovers to a live template material.
    engine::Object::Destroy(a->gameObject());
    // The step lets the destroy take effect before the counts are read.
    sp.Step();
    b->SetColor({0, 0, 1, 1});
    b->Recover();
    auto* bodyRenderer = b->Renderers.at(0).get();
    ASSERT_TRUE(bodyRenderer);
    EXPECT_FALSE(b->Translated());
    EXPECT_EQ(FishColorProperty::TotalMatNumDict().at("carp"), 2);
    engine::Object::Destroy(b->gameObject());
    engine::Object::Destroy(c->gameObject());
    sp.Step();
    // One line per destroyed fish, three in all, while the removal line appears once, when the
    // count reaches zero.
    EXPECT_EQ(log.CountContaining("Reduce Mat Num:carp"), 3u);
    EXPECT_EQ(log.CountContaining("Remove Mat Num11:carp"), 1u);
    EXPECT_FALSE(FishColorProperty::TotalMatDict().contains("carp"));
    EXPECT_FALSE(FishColorProperty::TotalMatNumDict().contains("carp"));
    auto d = Fish("carp");
    EXPECT_EQ(FishColorProperty::TotalMatNumDict().at("carp"), 1);
    // The entry was erased, so this fish records afresh, and again it must be the template itself
    // and not a copy.
    EXPECT_EQ(FishColorProperty::TotalMatDict().at("carp").at("body")[0].get(), tmpl.get());
}

TEST_F(FishColorPropertyTest, RecoverPutsTheTemplateBackAndColoursTheCopiesAgain) {
    auto fish = Fish("carp");
    auto* body = fish->Renderers.at(0).get();
    fish->SetColor({0, 1, 0, 1});
    // Setting a colour puts the fish's copies on the renderer, so the shared template keeps its
    // own values.
    EXPECT_EQ(body->sharedMaterials().at(0).get(), CopyOf(fish).get());
    fish->Recover();
    // __Recover gave the template back, then the initial colour put the copies on again.
    EXPECT_EQ(body->sharedMaterials().at(0).get(), CopyOf(fish).get());
    EXPECT_TRUE(Near(CopyOf(fish)->color(), Color::white()));
    EXPECT_FALSE(fish->Translated());
}

TEST_F(FishColorPropertyTest, AlphaOfSpritesAndTheFrozenKeyword) {
    auto sprite = Fish("shrimp", Disc::Normal, RendererType::Sprite);
    auto* sr = dynamic_cast<engine::SpriteRenderer*>(sprite->Renderers.at(0).get());
    ASSERT_TRUE(sr);
    sprite->SetAlpha(1);  // its current value: nothing
    EXPECT_FALSE(sprite->Translated());
    sprite->SetAlpha(0.5f);
    EXPECT_TRUE(sprite->Translated());
    EXPECT_FLOAT_EQ(sr->color().a, 0.5f);
    // Only alpha changes; the colour channels keep their value.
    EXPECT_FLOAT_EQ(sr->color().r, 1);

    auto fish = Fish("carp");
    fish->FrozenOnOff(true);
    EXPECT_TRUE(fish->Frozen());
    EXPECT_TRUE(CopyOf(fish)->IsKeywordEnabled(FishColorProperty::FrozenKeyword));
    // Other fish draw from the same template, so a keyword enabled there would reach them too.
    EXPECT_FALSE(tmpl->IsKeywordEnabled(FishColorProperty::FrozenKeyword));
    fish->SetColor({1, 0, 0, 1});
    // The keyword is checked straight after switching, but _FrozenLit only once a colour has been
    // set, here and in the off case below.
    EXPECT_FLOAT_EQ(CopyOf(fish)->GetFloat("_FrozenLit"), 1);
    fish->FrozenOnOff(false);
    fish->SetColor({1, 0, 0, 1});
    EXPECT_FALSE(CopyOf(fish)->IsKeywordEnabled(FishColorProperty::FrozenKeyword));
    EXPECT_FLOAT_EQ(CopyOf(fish)->GetFloat("_FrozenLit"), 0);
}

TEST_F(FishColorPropertyTest, DestroyedRenderersAreSkipped) {
    auto fish = Fish("carp");
    // Destroyed at once, so the renderer is already gone when Translate runs, while the fish and
    // its list entry remain.
    engine::Object::DestroyImmediate(fish->Renderers.at(0)->gameObject());
    fish->Translate();
    // Long enough for the whole flash, so each of its phases meets the missing renderer.
    StepFor(0.5);
    fish->FrozenOnOff(true);
    fish->Recover();
    EXPECT_FALSE(fish->Translated());
}

TEST_F(FishColorPropertyTest, ScriptsFlashAFishAndReadItsColour) {
    // The registration must be in the registry before Reset makes the Lua state, or the script
    // would not find CS.FishColorProperty.
    engine::lua::Registry::Global().Add(&RegisterFishingLua);
    LuaEnvUtil::Reset("", nullptr);
    auto fish = Fish("carp");
    LuaEnvUtil::Global().RawSet("fish", fish->gameObject());
    LuaEnvUtil::DoString(R"(
        local colour = fish:GetComponent(CS.FishColorProperty)
        colour:Translate(0, function()
            local c = colour.Color
            hitG = c.g
            colour:Recover()
            after = colour.Translated
        end)
        name = colour.OriginalName
    )",
                         "t");
    // hitG and after are set inside the callback, so they exist only once these steps have run;
    // name is set directly by the script.
    sp.StepSeconds(0.2);
    EXPECT_NEAR(LuaEnvUtil::Get<float>("hitG"), 0.23f, 1e-5f);
    // The script calls Recover from inside the hit's own callback and reads Translated on the next
    // line, so the flag has to clear immediately and not a frame later.
    EXPECT_FALSE(LuaEnvUtil::Get<bool>("after"));
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("name"), "carp");
}

}  // namespace
}  // namespace angler
