// Tests of the scene components: ColliderCollision's six slots (one callback each, replaced, empty
// slots silent, scripts' callbacks), SceneObjectAlign's rows per layer, SceneObjectContainer's
// selection by tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "presentation/PresentationReset.h"
#include "presentation/ui/ColliderCollision.h"
#include "presentation/ui/SceneObjectAlign.h"
#include "presentation/ui/SceneObjectContainer.h"
#include "presentation/ui/UI.h"
#include "presentation/ui/UiLua.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

class SceneComponentsTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};
};

TEST_F(SceneComponentsTest, CollisionForwarderCallsTheOneCallbackOfEachSlot) {
    auto fish = engine::GameObject::Create("fish");
    auto own = fish->AddComponent<engine::SphereCollider>();
    auto forwarder = fish->AddComponent<ColliderCollision>();
    auto net = engine::GameObject::Create("net");
    auto other = net->AddComponent<engine::BoxCollider>();
    std::vector<std::string> calls;
    // Empty slots: nothing happens.
    engine::Physics::ReportTrigger(engine::ContactPhase::Enter, own, other);
    engine::Physics::ReportCollision(engine::ContactPhase::Enter, own, other);
    forwarder->OnTrigEnter([&](engine::Ref<engine::Collider> c) { calls.push_back("first:" + c->gameObject()->name()); });
    forwarder->OnTrigEnter([&](engine::Ref<engine::Collider> c) { calls.push_back("enter:" + c->gameObject()->name()); });
    forwarder->OnTrigStay([&](engine::Ref<engine::Collider>) { calls.push_back("stay"); });
    forwarder->OnTrigExit([&](engine::Ref<engine::Collider>) { calls.push_back("exit"); });
    forwarder->OnCollEnter([&](std::shared_ptr<engine::Collision> c) { calls.push_back("center:" + c->gameObject->name()); });
    forwarder->OnCollStay([&](std::shared_ptr<engine::Collision>) { calls.push_back("cstay"); });
    forwarder->OnCollExit([&](std::shared_ptr<engine::Collision>) { calls.push_back("cexit"); });
    for (auto phase : {engine::ContactPhase::Enter, engine::ContactPhase::Stay, engine::ContactPhase::Exit}) {
        engine::Physics::ReportTrigger(phase, own, other);
        engine::Physics::ReportCollision(phase, own, other);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"enter:net", "center:net", "stay", "cstay", "exit", "cexit"}));
    forwarder->OnTrigEnter(nullptr);
    engine::Physics::ReportTrigger(engine::ContactPhase::Enter, own, other);
    EXPECT_EQ(calls.size(), 6u);
}

TEST_F(SceneComponentsTest, ScriptsSetTheSlots) {
    InstallUiLauncherServices();
    LuaEnvUtil::Reset("", nullptr);
    auto fish = engine::GameObject::Create("fish");
    auto own = fish->AddComponent<engine::SphereCollider>();
    auto net = engine::GameObject::Create("net");
    auto other = net->AddComponent<engine::BoxCollider>();
    LuaEnvUtil::Global().RawSet("fish", fish);
    LuaEnvUtil::DoString(R"(
        local c = fish:AddComponent(CS.ColliderCollision)
        hits = {}
        c:OnTrigEnter(function(other) hits[#hits + 1] = other.gameObject.name end)
        c:OnCollExit(function(collision) hits[#hits + 1] = 'left ' .. collision.gameObject.name end)
    )",
                         "t");
    engine::Physics::ReportTrigger(engine::ContactPhase::Enter, own, other);
    LuaEnvUtil::Global().RawSet("own", engine::Ref<engine::Collider>(own));
    LuaEnvUtil::Global().RawSet("other", engine::Ref<engine::Collider>(other));
    LuaEnvUtil::DoString("CS.Physics.ReportCollision(2, own, other)", "t");  // raised by game code
    LuaEnvUtil::DoString("joined = table.concat(hits, ',')", "t");
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("joined"), "net,left net");
}

TEST_F(SceneComponentsTest, AlignPlacesRowsPerLayer) {
    SceneObjectAlign::Clear();
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i) {
        auto go = engine::GameObject::Create("o" + std::to_string(i));
        go->transform()->SetPosition({0, 2, 3});
        go->AddComponent<SceneObjectAlign>();  // enabled at once: placed
        xs.push_back(go->transform()->position().x);
        EXPECT_EQ(go->transform()->position().y, 2);
        EXPECT_EQ(go->transform()->position().z, 3);
    }
    EXPECT_EQ(xs, (std::vector<float>{-350, -250, -150, -50, 50, 150, 250, 350, -350}));
    // Another layer starts its own row; disabling does nothing, enabling places again.
    auto other = engine::GameObject::Create("other");
    other->SetLayer(5);
    auto a = other->AddComponent<SceneObjectAlign>();
    EXPECT_EQ(other->transform()->position().x, -350);
    a->SetEnabled(false);
    EXPECT_EQ(other->transform()->position().x, -350);
    a->SetEnabled(true);
    EXPECT_EQ(other->transform()->position().x, -250);
    EXPECT_EQ(SceneObjectAlign::Offset().size(), 2u);
    SceneObjectAlign::Clear();
    EXPECT_TRUE(SceneObjectAlign::Offset().empty());
}

TEST_F(SceneComponentsTest, ContainerSelectsByTag) {
    auto holder = engine::GameObject::Create("holder");
    auto container = holder->AddComponent<SceneObjectContainer>();
    EXPECT_FALSE(container->Get<engine::Image>());  // empty list: no array
    std::vector<engine::Ref<engine::Image>> images;
    for (int tag : {0, 1, 2, 3, 4, 11}) {
        auto go = engine::GameObject::Create("t" + std::to_string(tag));
        images.push_back(go->AddComponent<engine::Image>());
        container->objects.push_back({static_cast<ComponentTag>(tag), go->transform()});
    }
    container->objects.push_back({ComponentTag::Second, {}});  // no object: skipped
    auto tags = [](const std::optional<std::vector<ComponentWithTag>>& got) {
        std::vector<int> out;
        for (auto& e : *got) out.push_back(static_cast<int>(e.Tag));
        return out;
    };
    auto less = container->Get<engine::Image>(ComponentTag::Third, true);
    EXPECT_EQ(tags(less), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ((*less)[2].Object.get(), images[2].get());
    EXPECT_EQ(tags(container->Get<engine::Image>(ComponentTag::Third)), (std::vector<int>{3}));
    EXPECT_EQ(tags(container->Get<engine::Image>()), (std::vector<int>{0, 1, 2, 3, 4, 11}));
    auto none = container->Get<ColliderCollision>();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace angler
