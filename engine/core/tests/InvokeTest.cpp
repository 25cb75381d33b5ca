// Delayed calls by method name: timing on a stepped clock, repetition, cancel, refusals, and the
// include-inactive search of children in hierarchy order that tools rely on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/MemberTable.h"
#include "engine/core/Object.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::LogCatcher;

struct Ticker : Component {
    Ticker() {
        MemberTable::RegisterMethod<Ticker>("Tick", &Ticker::Tick);
        MemberTable::RegisterMethod<Ticker>("Boom", &Ticker::Boom);
    }
    std::vector<float> at;
    void Tick() { at.push_back(Time::time()); }
    void Boom() {
        at.push_back(Time::time());
        throw std::runtime_error("boom");
    }
};

class InvokeTest : public test::EngineTest {};

TEST_F(InvokeTest, RepeatsOnScaledTimeUntilCancelled) {
    auto t = GameObject::Create("t")->AddComponent<Ticker>();
    ASSERT_TRUE(t->InvokeRepeating("Tick", 1.0f, 1.0f).valid());
    EXPECT_TRUE(t->IsInvoking("Tick"));
    EXPECT_FALSE(t->IsInvoking("Other"));
    player().StepFrames(35, 0.1);  // 3.5 s
    ASSERT_EQ(t->at.size(), 3u);
    EXPECT_NEAR(t->at[0], 1.0f, 1e-4f);
    EXPECT_NEAR(t->at[1], 2.0f, 1e-4f);
    EXPECT_NEAR(t->at[2], 3.0f, 1e-4f);
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking());
    player().StepFrames(20, 0.1);
    EXPECT_EQ(t->at.size(), 3u);
}

TEST_F(InvokeTest, ZeroDelayRunsInTheNextFrameOnceAndThrowingRepeatsGoOn) {
    LogCatcher logs;
    auto t = GameObject::Create("t")->AddComponent<Ticker>();
    t->Invoke("Tick", 0.0f);
    EXPECT_TRUE(t->at.empty());  // never inside the call
    player().Step(0.1);
    EXPECT_EQ(t->at.size(), 1u);
    player().StepFrames(5, 0.1);
    EXPECT_EQ(t->at.size(), 1u);
    EXPECT_FALSE(t->IsInvoking("Tick"));

    t->at.clear();
    t->InvokeRepeating("Boom", 0.5f, 0.5f);
    player().StepFrames(16, 0.1);
    EXPECT_EQ(t->at.size(), 3u);
    EXPECT_TRUE(logs.Contains("boom"));
}

TEST_F(InvokeTest, RefusesUnknownMethodsBadRatesAndStopsWithTheComponent) {
    LogCatcher logs;
    auto go = GameObject::Create("t");
    auto t = go->AddComponent<Ticker>();
    EXPECT_FALSE(t->Invoke("Missing", 1.0f).valid());
    EXPECT_TRUE(logs.Contains("Ticker.Missing couldn't be called"));
    EXPECT_FALSE(t->InvokeRepeating("Tick", 1.0f, -1.0f).valid());
    EXPECT_TRUE(logs.Contains("repeat rate must be positive"));

    t->InvokeRepeating("Tick", 0.2f, 0.2f);
    t->SetEnabled(false);  // a routine of the component: stops with OnDisable
    player().StepFrames(10, 0.1);
    EXPECT_TRUE(t->at.empty());
    EXPECT_FALSE(t->IsInvoking());
}

TEST_F(InvokeTest, ChildrenIncludingInactiveComeInHierarchyOrder) {
    auto root = GameObject::Create("root");
    auto a = GameObject::Create("a", root->transform());
    auto a1 = GameObject::Create("a1", a->transform());
    auto b = GameObject::Create("b", root->transform());
    a->SetActive(false);
    auto tb = b->AddComponent<Ticker>();
    auto ta1 = a1->AddComponent<Ticker>();
    auto ta = a->AddComponent<Ticker>();
    auto all = root->GetComponentsInChildren<Ticker>(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], ta);  // depth first, children in sibling order, whatever the creation order
    EXPECT_EQ(all[1], ta1);
    EXPECT_EQ(all[2], tb);
    EXPECT_EQ(root->GetComponentsInChildren<Ticker>().size(), 1u);
    a1->transform()->SetAsFirstSibling();
    b->transform()->SetSiblingIndex(0);
    all = root->GetComponentsInChildren<Ticker>(true);
    EXPECT_EQ(all[0], tb);
}

}  // namespace
}  // namespace engine
