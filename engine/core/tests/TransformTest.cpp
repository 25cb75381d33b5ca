#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPlacementComposesParentRotationScaleAndPosition) {
    auto parent = GameObject::Create("p")->transform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    auto child = GameObject::Create("c", parent)->transform();
    child->SetLocalPosition({1, 0, 0});
    // Yaw 90 turns +x into -z; scale 2 doubles it.
    EXPECT_TRUE(Approximately(child->position(), {10, 0, -2}));
    EXPECT_TRUE(Approximately(child->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Approximately(child->eulerAngles(), {0, 90, 0}, 1e-3f));
    child->SetPosition({10, 0, 4});
    EXPECT_TRUE(Approximately(child->localPosition(), {-2, 0, 0}));
    EXPECT_TRUE(Approximately(parent->InverseTransformPoint(parent->TransformPoint({3, 4, 5})), {3, 4, 5}));
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 deg;
    };
    for (Case c : {Case{{0, 0, 0}}, Case{{30, 45, 60}}, Case{{10, 200, 350}}, Case{{80, 10, 20}},
                   Case{{300, 0, 90}}}) {
        Quaternion q = Quaternion::Euler(c.deg);
        Vector3 back = q.eulerAngles();
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), q), 0.05f)
            << c.deg.x << "," << c.deg.y << "," << c.deg.z;
    }
    EXPECT_TRUE(Approximately(Quaternion::Euler(30, 45, 60).eulerAngles(), {30, 45, 60}, 1e-3f));
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    auto a = GameObject::Create("a")->transform();
    a->SetPosition({5, 5, 5});
    a->SetEulerAngles({0, 0, 90});
    auto b = GameObject::Create("b")->transform();
    b->SetPosition({6, 5, 5});

    b->SetParent(a, true);
    EXPECT_TRUE(Approximately(b->position(), {6, 5, 5}));
    EXPECT_TRUE(Approximately(b->eulerAngles(), {0, 0, 0}, 1e-3f));
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->childCount(), 1);

    b->SetParent(nullptr, false);
    EXPECT_TRUE(Approximately(b->position(), b->localPosition()));
    EXPECT_EQ(b->parent(), nullptr);
    Vector3 local = b->localPosition();
    b->SetParent(a, false);
    EXPECT_EQ(b->localPosition(), local);
    EXPECT_EQ(b->gameObject()->scene(), a->gameObject()->scene());
}

TEST_F(TransformTest, CyclesAreRefused) {
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b", a)->transform();
    test::LogCatcher logs;
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->root(), a);
    EXPECT_EQ(b->root(), a);
    EXPECT_TRUE(b->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(b));
}

TEST_F(TransformTest, SiblingOrderAmongChildrenAndRoots) {
    auto p = GameObject::Create("p")->transform();
    auto c0 = GameObject::Create("c0", p)->transform();
    auto c1 = GameObject::Create("c1", p)->transform();
    auto c2 = GameObject::Create("c2", p)->transform();
    EXPECT_EQ(c2->GetSiblingIndex(), 2);
    c2->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c2);
    EXPECT_EQ(c0->GetSiblingIndex(), 1);
    c2->SetSiblingIndex(1);
    EXPECT_EQ(p->GetChild(0), c0);
    EXPECT_EQ(p->GetChild(1), c2);
    c0->SetAsLastSibling();
    EXPECT_EQ(p->GetChild(2), c0);
    EXPECT_FALSE(p->GetChild(3));

    auto r1 = GameObject::Create("r1")->transform();
    EXPECT_EQ(r1->GetSiblingIndex(), 1);
    r1->SetAsFirstSibling();
    EXPECT_EQ(r1->GetSiblingIndex(), 0);
    EXPECT_EQ(p->GetSiblingIndex(), 1);
    (void)c1;
}

}  // namespace
}  // namespace engine
