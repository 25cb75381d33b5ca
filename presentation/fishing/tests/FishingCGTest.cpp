// Tests of the overlay order: priority then order value with Dynamic arrival positions and Static
// values, early cameras queued and appended on the manager's first frame, removal without
// re-sorting, the manager's destruction (only the current one empties the queue, dead queued
// cameras skipped), and the layer-named priority of a node added in the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "presentation/PresentationReset.h"
#include "presentation/fishing/FishingCG.h"
#include "presentation/fishing/FishingRuntimeLua.h"
#include "shell/script/LuaEnvUtil.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::Ref;

// Builds a base camera with a manager and overlay cameras with nodes, then reads the resulting
// order from the base camera's stack. Enabling a node hands its camera to the current manager,
// which records it in CameraPriorities and sorts the stack; disabling takes it out again. When no
// manager can take the camera it waits in the static DirtyCameras queue, which the manager empties
// on its first frame. The lower priority comes first, and within one priority the lower order
// value. The current manager and the queue are static, so they are shared by whatever objects a
// test creates.
class FishingCGTest : public ::testing::Test {
protected:
    test::SteppedPlayer sp;
    test::ResetScope reset{&ResetPresentationForTests};

    // The camera goes on before the manager, which keeps it as CameraData. The MainCamera tag
    // matters to the editor test, where the node looks for the main camera's manager. Another call
    // would replace the fixture's manager.
    Ref<engine::Camera> Base() {
        auto go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        auto cam = go->AddComponent<engine::Camera>();
        manager = go->AddComponent<FishingCG>();
        return cam;
    }
    // An overlay camera with its node, enabled at once unless `enabled` is false.
    Ref<FishingCGNode> Overlay(const std::string& name, CameraPriority p, CameraOrder o = CameraOrder::Dynamic,
                               int value = 0, bool enabled = true) {
        auto go = engine::GameObject::Create(name);
        auto cam = go->AddComponent<engine::Camera>();
        cam->SetRenderType(engine::CameraRenderType::Overlay);
        // Inactive while the node is added, so enabling happens after Priority, Order and
        // OrderValue are set. Otherwise the node would be registered with its default values.
        go->SetActive(false);
        auto node = go->AddComponent<FishingCGNode>();
        node->Priority = p;
        node->Order = o;
        node->OrderValue = value;
        if (enabled) go->SetActive(true);
        return node;
    }
    std::vector<std::string> Names(const Ref<engine::Camera>& base) {
        std::vector<std::string> out;
        // A destroyed camera can still be listed, so it is shown as "(dead)" and not dereferenced.
        for (auto& c : *base->cameraStack()) out.push_back(c ? c->gameObject()->name() : "(dead)");
        return out;
    }
    Ref<FishingCG> manager;
};

TEST_F(FishingCGTest, DynamicCamerasKeepTheirArrivalAndLowerPrioritiesGoBehind) {
    auto base = Base();
    Overlay("a", CameraPriority::Second);
    Overlay("b", CameraPriority::Second);
    // The arrival number counts over all priorities: c is the first camera of its own priority but
    // the third overall, so it gets 2.
    EXPECT_EQ(manager->CameraPriorities[Overlay("c", CameraPriority::First)->CameraData].OrderValue, 2);
    EXPECT_EQ(Names(base), (std::vector<std::string>{"c", "a", "b"}));
    auto a = engine::GameObject::Find("a")->GetComponent<FishingCGNode>();
    // Recorded values stay as they were when the stack shifts: a is now at index 1 but still holds
    // 0.
    EXPECT_EQ(manager->CameraPriorities[a->CameraData].OrderValue, 0);
}

TEST_F(FishingCGTest, AStaticValueGoesBeforeALaterDynamicArrival) {
    auto base = Base();
    // These take the arrival numbers 0 to 5, which leaves 6 for dyn.
    for (int i = 0; i < 6; ++i) Overlay("s" + std::to_string(i), CameraPriority::First);
    auto dyn = Overlay("dyn", CameraPriority::Third);
    EXPECT_EQ(manager->CameraPriorities[dyn->CameraData].OrderValue, 6);
    // Enabled last, yet its fixed 5 is below dyn's 6, so it is placed ahead within the same
    // priority.
    Overlay("static5", CameraPriority::Third, CameraOrder::Static, 5);
    auto names = Names(base);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"static5", "dyn"}));
}

TEST_F(FishingCGTest, EarlyCamerasWaitForTheManagersFirstFrame) {
    // No manager exists yet, so this and the following cameras go to the queue.
    Overlay("x", CameraPriority::Second);
    Overlay("y", CameraPriority::First, CameraOrder::Static, 9);
    Overlay("z", CameraPriority::Second);
    auto gone = Overlay("gone", CameraPriority::First);
    ASSERT_EQ(FishingCG::DirtyCameras().size(), 4u);
    engine::Object::DestroyImmediate(gone->gameObject());  // removed from the queue on disable
    auto late = Overlay("late", CameraPriority::First);
    engine::Object::DestroyImmediate(late->CameraData);  // gone while queued, still listed: skipped
    auto base = Base();
    // Creating the manager does not touch the queue; that waits for the frame run by Step.
    EXPECT_TRUE(base->cameraStack()->empty());
    sp.Step();
    EXPECT_TRUE(FishingCG::DirtyCameras().empty());
    // y leads by priority alone, despite its Static 9. It still uses up place 1 of the walk, so x
    // gets 0 and z gets 2.
    EXPECT_EQ(Names(base), (std::vector<std::string>{"y", "x", "z"}));
    auto z = engine::GameObject::Find("z")->GetComponent<FishingCGNode>();
    EXPECT_EQ(manager->CameraPriorities[z->CameraData].OrderValue, 2);  // its place in the walk
}

TEST_F(FishingCGTest, DisablingRemovesWithoutSortingAndEnablingSortsAgain) {
    auto base = Base();
    auto a = Overlay("a", CameraPriority::First);
    Overlay("b", CameraPriority::Second);
    Overlay("c", CameraPriority::Third);
    // Turns a, b, c into a, c, b. A sort during the removal would put b back before c, so finding
    // c, b afterwards shows that none took place.
    std::swap((*base->cameraStack())[1], (*base->cameraStack())[2]);  // out of order by hand
    a->gameObject()->SetActive(false);
    EXPECT_EQ(Names(base), (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(manager->CameraPriorities.contains(a->CameraData));
    // Adding sorts the whole stack, which also repairs the swapped pair.
    a->gameObject()->SetActive(true);
    EXPECT_EQ(Names(base), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FishingCGTest, OnlyTheCurrentManagerTakesTheQueueWithIt) {
    auto base = Base();
    Ref<FishingCG> older = manager;
    auto second = engine::GameObject::Create("Second Base");
    second->AddComponent<engine::Camera>();
    Ref<FishingCG> newer = second->AddComponent<FishingCG>();
    // The manager created last becomes the current one.
    EXPECT_EQ(FishingCG::cgManager().get(), newer.get());
    // Queued while the newer manager's camera data is missing.
    newer->CameraData = {};
    // Queued and not passed to the older manager, although that one still has its camera.
    Overlay("q", CameraPriority::First);
    ASSERT_EQ(FishingCG::DirtyCameras().size(), 1u);
    // Destroying a manager that is not current must leave both the queue and the current manager
    // alone.
    engine::Object::DestroyImmediate(older->gameObject());
    EXPECT_EQ(FishingCG::DirtyCameras().size(), 1u);
    EXPECT_EQ(FishingCG::cgManager().get(), newer.get());
    engine::Object::DestroyImmediate(second);
    EXPECT_TRUE(FishingCG::DirtyCameras().empty());
    EXPECT_FALSE(FishingCG::cgManager());
}

TEST_F(FishingCGTest, ANodeAddedInTheEditorTakesTheLayersPriority) {
    // The priority is found by matching the layer's name with the name of a CameraPriority value;
    // the number 9 plays no part.
    engine::LayerMask::SetLayerName(9, "Fifth");
    auto go = engine::GameObject::Create("fx");
    go->SetLayer(9);
    go->AddComponent<engine::Camera>();
    auto node = go->AddComponent<FishingCGNode>();
    // Sends the message by hand that the editor sends when a component is added.
    engine::Events::Raise(go, engine::Message::Reset);
    EXPECT_EQ(node->Priority, CameraPriority::Fifth);
    auto plain = engine::GameObject::Create("plain");
    auto other = plain->AddComponent<FishingCGNode>();
    other->Reset();  // layer "Default": no such priority
    EXPECT_EQ(other->Priority, CameraPriority::None);
    // EditorAddCamera wakes the main camera's manager and adds.
    auto base = Base();
    // Works without a Step, so fx joins the stack before the manager's first frame.
    node->EditorAddCamera();
    EXPECT_EQ(Names(base), (std::vector<std::string>{"fx"}));
}

TEST_F(FishingCGTest, ScriptsSetUpNodesAndReadTheStack) {
    engine::lua::Registry::Global().Add(&RegisterFishingLua);
    LuaEnvUtil::Reset("", nullptr);
    auto base = Base();
    // Repeats the steps of Overlay from Lua, including the inactive phase around the settings. The
    // variable order is left global on purpose, since a local would be gone once the chunk ends
    // and Get could not read it.
    LuaEnvUtil::DoString(R"(
        local function overlay(name, priority, order, value)
            local go = CS.GameObject.New(name)
            go:AddComponent(CS.Camera)
            go:SetActive(false)
            local node = go:AddComponent(CS.FishingCGNode)
            node.Priority = priority
            node.Order = order
            node.OrderValue = value
            go:SetActive(true)
        end
        overlay('ui', CS.CameraPriority.Fifth, CS.CameraOrder.Static, 0)
        overlay('fish', CS.CameraPriority.Second, CS.CameraOrder.Dynamic, 0)
        local names = {}
        for _, cam in ipairs(CS.FishingCG.cgManager.CameraStack) do names[#names + 1] = cam.gameObject.name end
        order = table.concat(names, ',')
    )",
                         "t");
    // ui is enabled first, but Fifth sorts behind Second.
    EXPECT_EQ(LuaEnvUtil::Get<std::string>("order"), "fish,ui");
    EXPECT_EQ(Names(base), (std::vector<std::string>{"fish", "ui"}));
}

}  // namespace
}  // namespace angler
