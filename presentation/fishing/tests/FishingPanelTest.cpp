// The path tool's panel: spheres for waypoints, the totals, the evening-out of segment times by
// the measured curve, and the gate of the drawing points.
#include "presentation/fishing/FishingPanel.h"

#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

FishingDatasPtr Path(const std::vector<std::tuple<Vector3, float, float>>& wps) {
    auto p = std::make_shared<FishingDatas>();
    p->ID = 7;
    p->Desc = "line";
    for (auto& [at, duration, stay] : wps) {
        FishingData d;
        d.WayPoint = at;
        d.Duration = duration;
        d.StaySec = stay;
        p->Datas.push_back(d);
    }
    return p;
}

class FishingPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Tweens::ResetSettings();
        engine::Tweens::AttachTo(stepped.player());
        panel = GameObject::Create("panel")->AddComponent<FishingPanel>();
        panel->transform()->SetLocalPosition({5, 6, 7});
    }
    void TearDown() override { engine::Tweens::ResetSettings(); }
    test::SteppedPlayer stepped{0.1};
    Ref<FishingPanel> panel;
};

TEST_F(FishingPanelTest, CollinearWaypointsAreEvenedOutByLengthAndStaysStayOut) {
    // x = 0, 1, 3 with Durations 1, 1 (and 1 for the last): lengths 1 and 2 over a moving time of 2.
    // The stays (2 on the first, -5 on the last) take no part in the moving time.
    auto path = Path({{{0, 0, 0}, 1, 2}, {{1, 0, 0}, 1, 0}, {{3, 0, 0}, 1, -5}});
    panel->Reload(path);
    EXPECT_EQ(panel->ID, 7u);
    EXPECT_EQ(panel->Desc, "line");
    EXPECT_TRUE(panel->Nodes.empty());  // refreshed one frame later
    stepped.Step();
    ASSERT_EQ(panel->Nodes.size(), 3u);
    // The path's own records were changed (the nodes share them).
    EXPECT_EQ(path->Datas[0].Duration, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(path->Datas[1].Duration, 4.0f / 3.0f);
    EXPECT_EQ(path->Datas[2].Duration, 1.0f);
    EXPECT_FLOAT_EQ(panel->TotalCatmDuration(), 2.0f);
    EXPECT_FLOAT_EQ(panel->Duration, 1.0f + 1.0f + 2.0f);  // before the evening-out, positive stays only
    EXPECT_FLOAT_EQ(panel->TotalDuration(), 2.0f + 2.0f);
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(5, 6, 7));  // measured, then put back
    EXPECT_EQ(engine::Tweens::ActiveTweeners(), 0);
    ASSERT_TRUE(panel->controlPoints);
    EXPECT_EQ((*panel->controlPoints)[2], Vector3(3, 0, 0));
}

TEST_F(FishingPanelTest, TotalsCountEveryNodeButTheLast) {
    auto path = Path({{{0, 0, 0}, 2, 1}, {{0, 1, 0}, 3, -1}, {{0, 2, 0}, 4, 5}});
    path->Datas[0].Velocity = 2;
    panel->Reload(path);
    stepped.Step();
    // Measured again: on the straight line the Durations keep their 1 : 1 split of 5.
    EXPECT_FLOAT_EQ(path->Datas[0].Duration, 2.5f);
    EXPECT_FLOAT_EQ(path->Datas[1].Duration, 2.5f);
    EXPECT_FLOAT_EQ(panel->TotalCatmDuration(), 5.0f);
    EXPECT_FLOAT_EQ(panel->TotalDuration(), 5.0f + 1.0f);
    EXPECT_FLOAT_EQ(panel->RealDuration(), 2.5f / 2 + 1.0f / 2 + 2.5f);
    panel->ResetConfig();
    EXPECT_EQ(panel->transform()->childCount(), 0);
    EXPECT_FLOAT_EQ(panel->TotalDuration(), 0.0f);
    EXPECT_FALSE(panel->controlPoints);
}

TEST_F(FishingPanelTest, SpheresAreLocalHaveNoColliderAndShareTheirRecord) {
    auto data = std::make_shared<FishingData>();
    data->WayPoint = {2, 3, 4};
    auto node = panel->AddWayPoint(data, false);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->transform()->parent(), panel->transform());
    EXPECT_EQ(node->transform()->localPosition(), Vector3(2, 3, 4));
    EXPECT_EQ(node->transform()->localScale(), Vector3(0.3f, 0.3f, 0.3f));
    EXPECT_FALSE(node->GetComponent<engine::Collider>());
    EXPECT_EQ(engine::Physics::ColliderCount(), 0);
    auto renderer = node->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->sharedMaterial());
    EXPECT_EQ(node->Data, data);
}

TEST_F(FishingPanelTest, DrawingPointsNeedThreeNodes) {
    panel->Reload(Path({{{0, 0, 0}, 1, 0}, {{1, 0, 0}, 1, 0}}));
    stepped.Step();
    EXPECT_EQ(panel->GetDrawingPoints(), nullptr);

    // An inactive sphere still counts, in hierarchy order.
    panel->Reload(Path({{{0, 0, 0}, 1, 0}, {{1, 0, 0}, 1, 0}, {{3, 0, 0}, 1, 0}}));
    stepped.Step();
    panel->transform()->GetChild(1)->gameObject()->SetActive(false);
    panel->RefreshNodes();
    const auto* points = panel->GetDrawingPoints();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ(panel->Nodes[0]->CatmullNode, (*points)[0]);
    EXPECT_EQ(panel->Nodes[1]->CatmullNode, (*points)[1]);
    EXPECT_TRUE(panel->Nodes[2]->CatmullNode.empty());
    EXPECT_EQ(panel->GetDrawingPoints(), points);  // cached until the next refresh
}

}  // namespace
}  // namespace angler
