// Tests of the physics queries over a table of placed colliders: rays, lines and box casts (hits,
// misses, distances, masks, the trigger rule, origins inside), the box overlap (buffer limits,
// masks, triggers), the world following enable, activation and destruction, contacts raised on
// both sides, and the layer names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

using QTI = QueryTriggerInteraction;

// Places colliders on game objects and checks what the physics queries, contact reports and layer
// names give back. The fixture restores the static trigger setting around each test, and its
// helpers build the shapes that PlaceTable arranges into one shared scene. The ray and box cast
// tests run tables of cases over that scene, with distances worked out from its positions and
// sizes, so moving a shape there changes expectations in several tests. The contact tests use a
// component that logs its callbacks as strings, so both their content and their order are
// compared.
class PhysicsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // The setting is static and some tests switch it off, so each test must start from the
        // default whatever ran before it.
        Physics::ResetSettings();
    }
    void TearDown() override {
        Physics::ResetSettings();
        test::EngineTest::TearDown();
    }

    // Size and trigger flag are set after the component is added; this works because queries read
    // the shape and pose when they are called. The collider is returned, and tests reach its
    // object through gameObject().
    Ref<BoxCollider> Box(const std::string& name, Vector3 at, Vector3 size, int layer = 0, bool trigger = false) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->SetLayer(layer);
        auto c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    Ref<SphereCollider> Sphere(const std::string& name, Vector3 at, float radius, int layer = 0) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->SetLayer(layer);
        auto c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        return c;
    }
    // dir selects the capsule's axis, with 1 for y, and height includes both caps: radius 0.5 and
    // height 3 leave a core segment 2 long.
    Ref<CapsuleCollider> Capsule(const std::string& name, Vector3 at, float radius, float height, int dir) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto c = go->AddComponent<CapsuleCollider>();
        c->radius = radius;
        c->height = height;
        c->direction = dir;
        return c;
    }
    // Gives an empty name when there is no collider, matching the empty string that marks a miss
    // in the case tables.
    static std::string NameOf(const RaycastHit& h) { return h.collider ? h.collider->gameObject()->name() : ""; }

    // The scene every query test reads: shapes along z = 10, a rotated box, a trigger, a box on the
    // ignore-raycast layer and one on layer 8, a box scaled through its parent.
    void PlaceTable() {
        // Its near face is at z = 9, the distance most of the casts from the origin expect.
        Box("box", {0, 0, 10}, {2, 2, 2});
        Sphere("sphere", {5, 0, 10}, 1);
        // Upright along y: the core runs from y = -1 to 1 and the caps reach -1.5 and 1.5.
        Capsule("capsule", {-5, 0, 10}, 0.5f, 3, 1);
        auto turned = Box("turned", {0, 5, 10}, {2, 2, 2});
        // Turned by 45 degrees, the box shows an edge to the rays along z; half its diagonal is
        // sqrt(2), so that edge lies at z = 10 - 1.414 = 8.586.
        turned->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
        Box("trigger", {0, -5, 10}, {2, 2, 2}, 0, true);
        // Layer 2 is the one left out by the default mask, so this box shows up only when a test
        // asks for every layer.
        Box("ignored", {10, 0, 10}, {2, 2, 2}, Physics::kIgnoreRaycastLayer);
        Box("layer8", {-10, 0, 10}, {2, 2, 2}, 8);
        auto parent = GameObject::Create("parent");
        parent->transform()->SetPosition({0, 10, 0});
        // The scale doubles both the child's offset and its box, so the near face is at 10 - 2 =
        // 8.
        parent->transform()->SetLocalScale({2, 2, 2});
        auto scaled = GameObject::Create("scaled", parent->transform());
        scaled->transform()->SetLocalPosition({0, 0, 5});  // world (0, 10, 10)
        scaled->AddComponent<BoxCollider>()->size = {2, 2, 2};  // half size 2 in the world
    }
};

TEST_F(PhysicsTest, RaysAgainstTheTable) {
    PlaceTable();
    const float inf = Physics::kInfinity;
    const float r2 = std::sqrt(2.0f);
    struct Case {
        const char* what;
        Vector3 origin, dir;
        float maxDistance;
        int32_t mask;
        QTI query;
        std::string hit;  // "" for a miss
        float distance;
        Vector3 normal;
    };
    // For the turned box the ray runs 0.1 beside the edge, and the face falls back at 45 degrees,
    // so it is 0.1 deeper: 10.1 - sqrt(2), about 8.686. Along x from -20, the layer 8 box is met
    // at -11 after 9; masking it out leaves the capsule's side at -5.5, after 14.5. From x = 20
    // the ignored box is met at 11 after 9, or without it the sphere at 6 after 14.
    const Case cases[] = {
        {"box face", {0, 0, 0}, {0, 0, 1}, inf, Physics::kDefaultRaycastLayers, QTI::UseGlobal, "box", 9, {0, 0, -1}},
        {"direction is normalised", {0, 0, 0}, {0, 0, 7}, inf, -5, QTI::UseGlobal, "box", 9, {0, 0, -1}},
        {"too short", {0, 0, 0}, {0, 0, 1}, 8.5f, -5, QTI::UseGlobal, "", 0, {}},
        {"exactly long enough", {0, 0, 0}, {0, 0, 1}, 9, -5, QTI::UseGlobal, "box", 9, {0, 0, -1}},
        {"side face", {-3, 0, 10}, {1, 0, 0}, inf, -5, QTI::UseGlobal, "box", 2, {-1, 0, 0}},
        {"sphere", {5, 0, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "sphere", 9, {0, 0, -1}},
        {"sphere edge", {5, 0.6f, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "sphere", 10 - 0.8f, {0, 0.6f, -0.8f}},
        {"capsule side", {-5, 0, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "capsule", 9.5f, {0, 0, -1}},
        {"capsule cap", {-5, 5, 10}, {0, -1, 0}, inf, -5, QTI::UseGlobal, "capsule", 3.5f, {0, 1, 0}},
        {"turned box, beside its edge", {0.1f, 5, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "turned", 10.1f - r2,
         {r2 / 2, 0, -r2 / 2}},
        {"nearest of two", {-20, 0, 10}, {1, 0, 0}, inf, -1, QTI::UseGlobal, "layer8", 9, {-1, 0, 0}},
        {"mask without layer 8", {-20, 0, 10}, {1, 0, 0}, inf, ~(1 << 8), QTI::UseGlobal, "capsule", 14.5f, {-1, 0, 0}},
        {"ignore-raycast skipped by -5", {20, 0, 10}, {-1, 0, 0}, inf, -5, QTI::UseGlobal, "sphere", 14, {1, 0, 0}},
        {"negative mask -1 sees layer 2", {20, 0, 10}, {-1, 0, 0}, inf, -1, QTI::UseGlobal, "ignored", 9, {1, 0, 0}},
        {"mask of nothing", {0, 0, 0}, {0, 0, 1}, inf, 0, QTI::UseGlobal, "", 0, {}},
        {"trigger by the global rule", {0, -5, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "trigger", 9, {0, 0, -1}},
        {"trigger ignored", {0, -5, 0}, {0, 0, 1}, inf, -5, QTI::Ignore, "", 0, {}},
        {"trigger collided", {0, -5, 0}, {0, 0, 1}, inf, -5, QTI::Collide, "trigger", 9, {0, 0, -1}},
        {"scaled through the parent", {0, 10, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "scaled", 8, {0, 0, -1}},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, inf, -5, QTI::UseGlobal, "", 0, {}},
        {"passing between", {2.5f, 0, 0}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "", 0, {}},
        {"origin inside the box", {0, 0, 10}, {0, 0, 1}, inf, -5, QTI::UseGlobal, "", 0, {}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, -5, QTI::UseGlobal, "", 0, {}},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so a result left by an earlier one cannot pass for this
        // one's.
        RaycastHit hit;
        bool ok = Physics::Raycast(Ray{c.origin, c.dir}, &hit, c.maxDistance, c.mask, c.query);
        EXPECT_EQ(ok, !c.hit.empty()) << c.what;
        // A wrong outcome has been reported by now; going on would read the collider of an empty
        // hit, or compare a hit with a miss.
        if (!ok || c.hit.empty()) continue;
        EXPECT_EQ(NameOf(hit), c.hit) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_TRUE(Approximately(hit.normal, c.normal, 1e-4f)) << c.what;
        // Rebuilds the point from the expected distance along the normalised direction, so the
        // case with direction length 7 would fail if the distance were measured in units of that
        // length.
        EXPECT_TRUE(Approximately(hit.point, c.origin + c.dir.normalized() * c.distance, 1e-4f)) << c.what;
        EXPECT_EQ(hit.transform().get(), hit.collider->transform().get()) << c.what;
    }
}

TEST_F(PhysicsTest, GlobalTriggerSettingAndLinecast) {
    PlaceTable();
    // Stays off for the rest of the test; TearDown restores it. The next two casts differ only in
    // the trigger rule, showing that Collide overrides the global setting. Both pass a null hit,
    // which is allowed when only the answer matters.
    Physics::queriesHitTriggers = false;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, -5, 0}, {0, 0, 1}}, nullptr));
    EXPECT_TRUE(Physics::Raycast(Ray{{0, -5, 0}, {0, 0, 1}}, nullptr, Physics::kInfinity, -5, QTI::Collide));
    RaycastHit hit;
    // The segment is 20 long and the hit is 9 along it: the distance is a length, not a fraction
    // of the segment.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 20}, &hit));
    EXPECT_EQ(NameOf(hit), "box");
    EXPECT_NEAR(hit.distance, 9, 1e-5f);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 8.9f}, &hit));  // ends short of the face
    // Coincident ends give no direction, so there is nothing to hit.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}, &hit));
}

TEST_F(PhysicsTest, BoxCastsAgainstTheTable) {
    PlaceTable();
    const float inf = Physics::kInfinity;
    struct Case {
        const char* what;
        Vector3 center, half, dir;
        Quaternion orientation;
        float maxDistance;
        int32_t mask;
        QTI query;
        std::string hit;
        float distance;
        Vector3 normal;
    };
    const Quaternion id = Quaternion::identity();
    // A cast box of half size 0.5 reaches the face at z = 9 after 8.5. Offset by 1.4 it still
    // overlaps the target by 0.1, as its side is at 0.9 and the target's at 1. Turned by 45
    // degrees it leads with an edge sqrt(0.5) ahead of its centre, so it travels only 9 - 0.707 =
    // 8.293. Coming down from y = 6, its underside at 5.5 meets the cap at 1.5 after 4. At x = 3
    // it fills 2.5 to 3.5 and passes between the box, ending at 1, and the sphere, starting at 4.
    const Case cases[] = {
        {"box onto box", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "box", 8.5f, {0, 0, -1}},
        {"offset, still grazing", {1.4f, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "box", 8.5f,
         {0, 0, -1}},
        {"turned cast box", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quaternion::Euler(0, 45, 0), inf, -5,
         QTI::UseGlobal, "box", 9 - std::sqrt(0.5f), {0, 0, -1}},
        {"onto sphere", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "sphere", 8.5f, {0, 0, -1}},
        {"onto capsule side", {-5, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "capsule", 9, {0, 0, -1}},
        {"onto capsule cap", {-5, 6, 10}, {0.5f, 0.5f, 0.5f}, {0, -1, 0}, id, inf, -5, QTI::UseGlobal, "capsule", 4,
         {0, 1, 0}},
        {"too short", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, 8, -5, QTI::UseGlobal, "", 0, {}},
        {"trigger ignored", {0, -5, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::Ignore, "", 0, {}},
        {"trigger collided", {0, -5, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::Collide, "trigger", 8.5f,
         {0, 0, -1}},
        {"layer 2 out of -5", {20, 0, 10}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, id, inf, -5, QTI::UseGlobal, "sphere", 13.5f,
         {1, 0, 0}},
        {"overlapping at the start", {0, 0, 9}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "", 0, {}},
        {"misses beside", {3, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, id, inf, -5, QTI::UseGlobal, "", 0, {}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool ok = Physics::BoxCast(c.center, c.half, c.dir, &hit, c.orientation, c.maxDistance, c.mask, c.query);
        EXPECT_EQ(ok, !c.hit.empty()) << c.what;
        if (!ok || c.hit.empty()) continue;
        EXPECT_EQ(NameOf(hit), c.hit) << c.what;
        // Looser than for rays, because casts onto spheres and capsules stop within 1e-4 of
        // contact; their normals also come from a numeric search, hence the wider limit below.
        EXPECT_NEAR(hit.distance, c.distance, 2e-4f) << c.what;
        EXPECT_TRUE(Approximately(hit.normal, c.normal, 2e-3f)) << c.what;
    }
}

TEST_F(PhysicsTest, OverlapBoxFillsTheBufferByTheRules) {
    PlaceTable();
    std::vector<Ref<Collider>> buffer(8);
    // Reads only the first n entries, as later ones may be left from an earlier query, and sorts
    // them so that the checks do not depend on the order in which the world lists its colliders.
    auto names = [&](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(buffer[static_cast<size_t>(i)]->gameObject()->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // A wide slab through y = 0 at z = 10: box, sphere, capsule, ignored, layer8 (every layer).
    int n = Physics::OverlapBoxNonAlloc({0, 0, 10}, {11, 0.5f, 0.5f}, buffer);
    EXPECT_EQ(names(n), (std::vector<std::string>{"box", "capsule", "ignored", "layer8", "sphere"}));
    // The overlap's default mask takes every layer, unlike the casts', so -5 has to be passed to
    // drop the box on layer 2.
    n = Physics::OverlapBoxNonAlloc({0, 0, 10}, {11, 0.5f, 0.5f}, buffer, Quaternion::identity(), -5);
    EXPECT_EQ(names(n), (std::vector<std::string>{"box", "capsule", "layer8", "sphere"}));
    n = Physics::OverlapBoxNonAlloc({0, 0, 10}, {11, 0.5f, 0.5f}, buffer, Quaternion::identity(), 1 << 8);
    EXPECT_EQ(names(n), (std::vector<std::string>{"layer8"}));
    // Touching counts; a gap of 0.01 does not.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({2, 0, 10}, {1, 0.1f, 0.1f}, buffer), 1);
    // This box spans x from 2.01 to 4.01: clear of the box that ends at 1, and 0.01 into the
    // sphere that starts at 4. The one before spans 1 to 3 and meets the box exactly at its face.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({3.01f, 0, 10}, {1.0f, 0.1f, 0.1f}, buffer), 1);  // only the sphere
    EXPECT_EQ(buffer[0]->gameObject()->name(), "sphere");
    // The turned box: a small box near its corner direction is outside it though inside its bounds.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({1.2f, 5, 8.8f}, {0.1f, 0.1f, 0.1f}, buffer), 0);
    // In the middle the turned edge comes forward to z = 8.586, so a small box spanning 8.7 to 8.9
    // is inside it.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 5, 8.8f}, {0.1f, 0.1f, 0.1f}, buffer), 1);
    // Triggers by the rule.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, -5, 10}, {1, 1, 1}, buffer), 1);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, -5, 10}, {1, 1, 1}, buffer, Quaternion::identity(), -1, QTI::Ignore), 0);
    // Set only after the default has been checked. It stays off to the end of the test, which does
    // not matter to the last queries because their slab holds no trigger.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, -5, 10}, {1, 1, 1}, buffer), 0);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, -5, 10}, {1, 1, 1}, buffer, Quaternion::identity(), -1, QTI::Collide), 1);
    // A buffer of two takes two and leaves the rest of a larger span alone.
    std::vector<Ref<Collider>> two(3);
    // Five colliders match, but the span covers two entries of the vector, so the count stops at 2
    // and the third entry must remain null.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 10}, {11, 0.5f, 0.5f}, std::span(two.data(), 2)), 2);
    EXPECT_TRUE(two[0] && two[1]);
    EXPECT_FALSE(two[2]);
    // With no room at all the answer is 0, even though colliders match.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 10}, {11, 0.5f, 0.5f}, std::span<Ref<Collider>>{}), 0);
}

// Takes one collider through each change that should hide or show it, and casts the same ray after
// each, so a collider left behind or lost from the world shows at once.
TEST_F(PhysicsTest, TheWorldFollowsEnableActivationAndDestruction) {
    auto box = Box("b", {0, 0, 5}, {1, 1, 1});
    auto ray = Ray{{0, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(Physics::ColliderCount(), 1);
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, nullptr));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(ray, nullptr));
    // Deactivating the object must hide the collider although the component itself is still
    // enabled.
    box->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, nullptr));
    box->gameObject()->SetActive(true);
    // At y = 3 the box spans 2.5 to 3.5, well off the ray along y = 0.
    box->transform()->SetPosition({0, 3, 5});  // moved: seen at once
    EXPECT_FALSE(Physics::Raycast(ray, nullptr));
    box->transform()->SetPosition({0, 0, 5});
    // The copy is placed nearer, with its face at 1.5 against 4.5 for the original, so the nearest
    // hit tells which of the two was found.
    auto copy = Object::Instantiate(box->gameObject());
    copy->transform()->SetPosition({0, 0, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, &hit));
    EXPECT_EQ(hit.collider->gameObject().get(), copy.get());
    EXPECT_EQ(Physics::ColliderCount(), 2);
    // Checked with no frame in between: the very next cast must reach the original again.
    Object::DestroyImmediate(copy);
    ASSERT_TRUE(Physics::Raycast(ray, &hit));
    EXPECT_EQ(hit.collider.get(), box.get());
    Object::Destroy(box->gameObject());
    // Destroy, unlike DestroyImmediate above, is checked only after a frame has been stepped.
    player().Step(0.016);
    EXPECT_EQ(Physics::ColliderCount(), 0);
    EXPECT_FALSE(Physics::Raycast(ray, nullptr));
    // A plain Collider has no shape and is never hit.
    auto plain = GameObject::Create("plain");
    plain->AddComponent<Collider>();
    EXPECT_EQ(Physics::ColliderCount(), 0);
}

// Turns each callback into a line of the form receiver:event:other, with the first normal's y and
// the relative velocity's x added on enter, so one comparison of the log covers who was told,
// about whom, and with which signs.
class Contacts : public Component, public EventReceiver {
public:
    void OnCollisionEnter(const Collision& c) override {
        // An empty contact list logs 0 for the normal, as there is no first element to read. The
        // casts to int drop fractions, so tests should use whole values.
        test::NoteCall(gameObject()->name() + ":enter:" + c.gameObject->name() + ":" +
                       std::to_string(static_cast<int>(c.contacts.empty() ? 0 : c.contacts[0].normal.y)) + ":" +
                       std::to_string(static_cast<int>(c.relativeVelocity.x)));
    }
    void OnCollisionExit(const Collision& c) override {
        // Reaches the other object through the collider, where the enter callback reads the
        // gameObject field, so both ways of naming it are covered.
        test::NoteCall(gameObject()->name() + ":exit:" + c.collider->gameObject()->name());
    }
    void OnTriggerStay(const Ref<Collider>& other) override {
        test::NoteCall(gameObject()->name() + ":stay:" + other->gameObject()->name());
    }
};

class PhysicsContactTest : public test::CallLogTest {};

TEST_F(PhysicsContactTest, ContactsReachBothObjectsWithTheOtherSide) {
    auto a = GameObject::Create("a");
    auto ca = a->AddComponent<SphereCollider>();
    a->AddComponent<Contacts>();
    auto b = GameObject::Create("b");
    auto cb = b->AddComponent<BoxCollider>();
    b->AddComponent<Contacts>();
    // Only the normal matters here: it points along +y as seen from a, so b must log -1.
    ContactPoint p{{0, 0, 0}, {0, 1, 0}, 0};
    Physics::ReportCollision(ContactPhase::Enter, ca, cb, std::span(&p, 1), {3, 0, 0});
    // Reported without contacts or velocity, which shows that the defaults are enough for an exit.
    Physics::ReportCollision(ContactPhase::Exit, ca, cb);
    Physics::ReportTrigger(ContactPhase::Stay, ca, cb);
    Physics::ReportTrigger(ContactPhase::Stay, ca, Ref<Collider>{});  // a dead side: nothing
    // Each report reaches a first and then b. The velocity (3, 0, 0) is logged as 3 by a and -3 by
    // b, and the trigger report with a dead side adds no line.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter:b:1:3", "b:enter:a:-1:-3", "a:exit:b", "b:exit:a", "a:stay:b",
                                             "b:stay:a"}));
}

TEST(LayerMaskTest, NamesAndMasks) {
    // Layer names are shared static state, so the test clears them first and again at the end;
    // otherwise the name it adds would carry over into other tests.
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Fifth"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(9, "Fifth"));
    // Layers run from 0 to 31, one for each bit of the mask, so 32 is refused.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "x"));
    EXPECT_EQ(LayerMask::LayerToName(9), "Fifth");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // An unknown name adds no bit and does not spoil the rest: layers 0 and 9 give 513.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Fifth", "nope"}), 1 | (1 << 9));
    EXPECT_TRUE(LayerMask::Contains(-1, 31));
    // -5 has every bit set except bit 2.
    EXPECT_FALSE(LayerMask::Contains(-5, 2));
    // Even a mask of all ones does not contain a layer past the last bit.
    EXPECT_FALSE(LayerMask::Contains(-1, 32));
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Fifth"), -1);
}

}  // namespace
}  // namespace engine
