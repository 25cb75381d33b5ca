#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

#include "engine/core/Player.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::LogCatcher;

struct Recorder : Component {
    std::string id = "r";
    int value = 0;
    void Note(const char* what) { test::NoteCall(id + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

struct Plain : Component {};

class ObjectTest : public test::CallLogTest {};

TEST_F(ObjectTest, LifecycleOnAnActiveObject) {
    auto go = GameObject::Create("a");
    auto r = go->AddComponent<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
    player().Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update"}));
    log.clear();
    r->SetEnabled(false);
    player().Step(0.1);
    r->SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r:OnDisable", "r:OnEnable"}));
    Object::DestroyImmediate(go);
    EXPECT_FALSE(r);
    EXPECT_EQ(log.back(), "r:OnDestroy");
}

TEST_F(ObjectTest, InactiveObjectWaitsWithAwakeUntilActivated) {
    auto parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto child = GameObject::Create("child", parent->transform());
    auto r = child->AddComponent<Recorder>();
    EXPECT_FALSE(r->isActiveAndEnabled());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    player().Step(0.1);
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    player().Step(0.1);
    parent->SetActive(false);
    EXPECT_EQ(log.back(), "r:OnDisable");
    // Moving under an active parent activates it again.
    child->transform()->SetParent(nullptr);
    EXPECT_EQ(log.back(), "r:OnEnable");
}

TEST_F(ObjectTest, RefIsNullAfterDestroyEvenWhenTheSlotIsReused) {
    auto a = GameObject::Create("a");
    Ref<GameObject> copy = a;
    EXPECT_EQ(copy, a);
    int32_t id = a->GetInstanceID();
    EXPECT_EQ(a.instanceId(), id);
    uint32_t slot = a.index();
    Object::DestroyImmediate(a);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy == nullptr);
    // New objects may take the slot; the old Ref still reads null.
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 4; ++i) made.push_back(GameObject::Create("n"));
    bool reused = false;
    for (auto& m : made) {
        reused |= m.index() == slot || m->transform().index() == slot;
        EXPECT_NE(m->GetInstanceID(), id);
    }
    EXPECT_TRUE(reused);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.instanceId(), 0);
    EXPECT_THROW((void)copy->name(), MissingReferenceError);
    std::unordered_set<Ref<GameObject>> set(made.begin(), made.end());
    EXPECT_EQ(set.size(), made.size());
    EXPECT_EQ(sizeof(Ref<GameObject>), 8u);
}

TEST_F(ObjectTest, RefRebuiltFromItsPartsIsCheckedByGenerationAndType) {
    auto go = GameObject::Create("g");
    auto plain = go->AddComponent<Plain>();
    auto back = Ref<Object>::FromParts(plain.index(), plain.generation());
    EXPECT_EQ(back.As<Plain>(), plain);
    EXPECT_FALSE(back.As<Recorder>());
    EXPECT_EQ(back.As<Component>()->gameObject(), go);
    Object::DestroyImmediate(plain);
    EXPECT_FALSE(back);
    EXPECT_FALSE(Ref<Object>::FromParts(plain.index() + 1000, 1));
}

TEST_F(ObjectTest, DestroyWithADelayUsesScaledTime) {
    auto go = GameObject::Create("timed");
    Object::Destroy(go, 0.5f);
    player().StepFrames(4, 0.1);
    EXPECT_TRUE(go);
    player().Step(0.1);
    EXPECT_FALSE(go);
}

TEST_F(ObjectTest, DestroyingAParentTakesChildrenAndCallsHooksOnce) {
    auto parent = GameObject::Create("p");
    auto child = GameObject::Create("c", parent->transform());
    parent->AddComponent<Recorder>()->id = "p";
    child->AddComponent<Recorder>()->id = "c";
    log.clear();
    Object::Destroy(parent);
    Object::Destroy(parent);  // twice is harmless
    Object::Destroy(child);
    player().Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"p:Start", "c:Start", "p:Update", "c:Update", "p:OnDisable",
                                             "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(child);
    EXPECT_EQ(Player::LiveObjectCount(), 0u);
}

TEST_F(ObjectTest, ComponentLookups) {
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid", root->transform());
    auto leaf = GameObject::Create("leaf", mid->transform());
    auto r = leaf->AddComponent<Recorder>();
    auto p = root->AddComponent<Plain>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(leaf->GetComponentInParent<Plain>(), p);
    EXPECT_EQ(r->GetComponent<Transform>(), leaf->transform());
    EXPECT_FALSE(root->GetComponent<Recorder>());
    leaf->AddComponent<Recorder>();
    EXPECT_EQ(leaf->GetComponents<Recorder>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Component>().size(), 3u + 2u + 1u);  // 3 transforms, 2+1
    mid->SetActive(false);
    EXPECT_FALSE(root->GetComponentInChildren<Recorder>());
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>().size(), 0u);
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(Object::FindObjectOfType<Plain>(), p);
}

TEST_F(ObjectTest, InstantiateCopiesTheHierarchyAndComponentState) {
    auto original = GameObject::Create("fish");
    original->SetTag("Player");
    original->SetLayer(5);
    original->transform()->SetLocalPosition({1, 2, 3});
    auto r = original->AddComponent<Recorder>();
    r->value = 42;
    r->id = "orig";
    auto fin = GameObject::Create("fin", original->transform());
    fin->SetActive(false);
    fin->AddComponent<Recorder>()->id = "fin";
    log.clear();

    auto copy = Object::Instantiate(original);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->name(), "fish(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform()->localPosition(), (Vector3{1, 2, 3}));
    auto cr = copy->GetComponent<Recorder>();
    ASSERT_TRUE(cr);
    EXPECT_NE(cr, r);
    EXPECT_EQ(cr->value, 42);
    EXPECT_EQ(cr->gameObject(), copy);
    EXPECT_EQ(log, (std::vector<std::string>{"orig:Awake", "orig:OnEnable"}));  // the inactive fin sleeps
    ASSERT_EQ(copy->transform()->childCount(), 1);
    auto cfin = copy->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(cfin->name(), "fin");
    EXPECT_FALSE(cfin->activeSelf());
    EXPECT_TRUE(cfin->GetComponent<Recorder>());

    auto parent = GameObject::Create("holder");
    auto viaComponent = Object::Instantiate(r, parent->transform());
    ASSERT_TRUE(viaComponent);
    EXPECT_EQ(viaComponent->transform()->parent(), parent->transform());
    EXPECT_EQ(viaComponent->value, 42);
}

struct ThrowsInAwake : Component {
    void Awake() override { throw std::runtime_error("awake broke"); }
};

TEST_F(ObjectTest, ThrowingAwakeIsLoggedAndTheComponentStays) {
    LogCatcher logs;
    auto go = GameObject::Create("x");
    auto c = go->AddComponent<ThrowsInAwake>();
    EXPECT_TRUE(c);
    EXPECT_TRUE(logs.Contains("Awake"));
    EXPECT_TRUE(logs.Contains("awake broke"));
}

struct SelfDestroyer : Component {
    void Awake() override { Object::DestroyImmediate(Ref<Component>(this)); }
};

TEST_F(ObjectTest, ComponentDestroyedInItsOwnAwakeReadsNull) {
    auto go = GameObject::Create("x");
    auto c = go->AddComponent<SelfDestroyer>();
    EXPECT_FALSE(c);
    EXPECT_EQ(go->components().size(), 1u);
    player().Step(0.1);
}

TEST_F(ObjectTest, TransformCannotBeDestroyedAlone) {
    LogCatcher logs;
    auto go = GameObject::Create("x");
    Object::Destroy(go->transform());
    Object::DestroyImmediate(go->transform());
    player().Step(0.1);
    EXPECT_TRUE(go->transform());
    EXPECT_EQ(logs.Count(LogType::Error), 2u);
}

TEST_F(ObjectTest, TextAssetsComeFromTheBuiltInTable) {
    BuiltinAssets::Clear();
    BuiltinAssets::Register("ChannelID", "{\"channel\":\"official\"}");
    auto a = Resources::Load("ChannelID");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "ChannelID");
    EXPECT_EQ(a->text(), "{\"channel\":\"official\"}");
    EXPECT_EQ(a->bytes().size(), a->size());
    EXPECT_EQ(Resources::Load<TextAsset>("ChannelID"), a);  // one object per name
    EXPECT_FALSE(Resources::Load("Missing"));
    Object::DestroyImmediate(a);
    auto again = Resources::Load("ChannelID");
    EXPECT_TRUE(again);
    EXPECT_NE(again, a);
    BuiltinAssets::Clear();
    EXPECT_FALSE(Resources::Load("ChannelID"));
}

TEST_F(ObjectTest, ComponentsAreFoundByTypeName) {
    auto go = GameObject::Create("x");
    auto p = go->AddComponent<Plain>();
    EXPECT_EQ(p->GetTypeName(), "Plain");
    EXPECT_EQ(go->GetComponentByTypeName("Plain"), p);
    EXPECT_EQ(go->GetComponentByTypeName("Transform"), go->transform());
    EXPECT_EQ(go->GetComponentByTypeName("engine::Transform"), go->transform());
    EXPECT_FALSE(go->GetComponentByTypeName("Component"));
    EXPECT_EQ(go->GetTypeName(), "GameObject");
}

TEST_F(ObjectTest, NamesFollowTheirGameObject) {
    auto go = GameObject::Create("before");
    auto c = go->AddComponent<Plain>();
    go->SetName("after");
    EXPECT_EQ(c->name(), "after");
    EXPECT_EQ(go->transform()->name(), "after");
}

}  // namespace
}  // namespace engine
