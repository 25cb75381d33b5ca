// EventPool, GameEngine::EventManager and EventComponent: mode flags, handler identity, queued and
// immediate delivery, unsubscribing during delivery, failures, and a handler that waits on a thread
// which fires while Update runs.
#include "foundation/pool/EventPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "foundation/pool/EventManager.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

template <int N>
struct NumberedEvent : GameEventArgs {
    static constexpr int kId = N;
    int Id() const override { return N; }
    void Clear() override { value = 0; }
    int value = 0;
};
using EventA = NumberedEvent<1>;
using EventB = NumberedEvent<5>;

template <class E>
std::shared_ptr<E> Make(int value) {
    auto e = ReferencePool::Acquire<E>();
    e->value = value;
    return e;
}
template <class E>
int Released() {
    return ReferencePool::GetCollection(&Type::Get<E>()).ReleaseReferenceCount();
}

using Pool = EventPool<GameEventArgs>;
using Handler = Pool::Handler;

// Handlers that write "<name><value>" to a shared log.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> also;
    void On(const std::any&, const std::shared_ptr<GameEventArgs>& e) {
        log->push_back(name + std::to_string(static_cast<EventA&>(*e).value));
        if (also) also();
    }
    Handler handler() { return Handler::Bind<&Listener::On>(this); }
};

class EventPoolTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Listener a{"a", &log, {}}, b{"b", &log, {}}, c{"c", &log, {}};
    test::ResetScope reset;
};

TEST_F(EventPoolTest, ModesDecideWhatASubscriptionAdds) {
    struct Case {
        uint8_t mode;
        int sameTwice, otherToo;  // Count after subscribing a twice, then b as well
    };
    using M = EventPoolMode;
    for (const Case& k : {Case{M::Default, 1, 1}, Case{M::AllowNoHandler | M::AllowMultiHandler, 1, 2},
                          Case{M::AllowNoHandler | M::AllowMultiHandler | M::AllowDuplicateHandler, 2, 3}}) {
        SCOPED_TRACE(int(k.mode));
        Pool pool(k.mode);
        pool.Subscribe(EventA::kId, a.handler());
        pool.Subscribe(EventA::kId, a.handler());
        EXPECT_EQ(pool.Count(EventA::kId), k.sameTwice);
        pool.Subscribe(EventA::kId, b.handler());
        EXPECT_EQ(pool.Count(EventA::kId), k.otherToo);
        EXPECT_EQ(pool.EventHandlerCount(), 1);  // ids, not handlers
        pool.Unsubscribe(EventA::kId, a.handler());
        EXPECT_EQ(pool.Count(EventA::kId), k.otherToo - 1);
        EXPECT_EQ(pool.Check(EventA::kId, a.handler()), k.sameTwice == 2);
        pool.Unsubscribe(EventB::kId, a.handler());  // not subscribed: nothing changes
        EXPECT_EQ(pool.Count(EventB::kId), 0);
    }
    // Identity is function and target: the same member of another object is another handler.
    Listener a2{"a", &log, {}};
    EXPECT_FALSE(a.handler() == a2.handler());
    EXPECT_TRUE(a.handler() == a.handler());
    // Held callables that compare (as a script's function does) are equal by value, others by object.
    struct Keyed {
        int key;
        void operator()(const std::any&, const std::shared_ptr<GameEventArgs>&) const {}
        bool operator==(const Keyed& o) const { return key == o.key; }
    };
    auto plain = std::make_shared<std::function<void(const std::any&, const std::shared_ptr<GameEventArgs>&)>>();
    EXPECT_TRUE(Handler::Bind(std::make_shared<Keyed>(Keyed{1})) == Handler::Bind(std::make_shared<Keyed>(Keyed{1})));
    EXPECT_FALSE(Handler::Bind(std::make_shared<Keyed>(Keyed{1})) == Handler::Bind(std::make_shared<Keyed>(Keyed{2})));
    EXPECT_TRUE(Handler::Bind(plain) == Handler::Bind(plain));
    Pool pool(EventPoolMode::Default);
    EXPECT_THROW(pool.Subscribe(1, Handler()), std::invalid_argument);
}

TEST_F(EventPoolTest, AHandlerUnsubscribedDuringDeliveryIsSkippedForThatEvent) {
    Pool pool(EventPoolMode::AllowMultiHandler);
    for (Listener* l : {&a, &b, &c}) pool.Subscribe(EventA::kId, l->handler());
    a.also = [&] { pool.Unsubscribe(EventA::kId, b.handler()); };
    pool.FireNow({}, Make<EventA>(1));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
    a.also = nullptr;
    // The last handler leaving during its own call, then the only remaining one.
    c.also = [&] { pool.Unsubscribe(EventA::kId, c.handler()); pool.Unsubscribe(EventA::kId, a.handler()); };
    pool.FireNow({}, Make<EventA>(2));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1", "a2", "c2"}));
    EXPECT_EQ(pool.EventHandlerCount(), 0);
}

TEST_F(EventPoolTest, QueuedEventsWaitForUpdateAndGoBackToThePool) {
    Pool pool(EventPoolMode::AllowNoHandler);
    pool.Subscribe(EventA::kId, a.handler());
    bool again = true;
    a.also = [&] {
        if (again) pool.Fire({}, Make<EventA>(9));  // fired by a handler: same Update
        again = false;
    };
    const int released = Released<EventA>(), envelopes = Released<Pool::Event>();
    pool.Fire({}, Make<EventA>(1));
    pool.Fire({}, Make<EventA>(2));
    pool.Fire({}, Make<EventB>(3));  // nobody handles it; the mode allows that
    EXPECT_EQ(pool.EventCount(), 3);
    EXPECT_TRUE(log.empty());
    pool.Update(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a9"}));
    EXPECT_EQ(pool.EventCount(), 0);
    EXPECT_EQ(Released<EventA>(), released + 3);
    EXPECT_EQ(Released<EventB>(), 1);
    EXPECT_EQ(Released<Pool::Event>(), envelopes + 4);

    pool.Fire({}, Make<EventA>(4));
    pool.Clear();  // dropped undelivered
    pool.Update(0, 0);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_THROW(pool.Fire({}, nullptr), std::invalid_argument);
    EXPECT_THROW(pool.FireNow({}, nullptr), std::invalid_argument);
}

TEST_F(EventPoolTest, UnhandledEventsFailInStrictModeAndLaterEventsStayQueued) {
    Pool pool(EventPoolMode::Default);
    const int released = Released<EventB>();
    try {
        pool.FireNow({}, Make<EventB>(1));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Event '5' not allow no handler.");
    }
    EXPECT_EQ(Released<EventB>(), released + 1);  // released before the error

    pool.Subscribe(EventA::kId, a.handler());
    pool.Fire({}, Make<EventA>(1));
    pool.Fire({}, Make<EventB>(2));
    pool.Fire({}, Make<EventA>(3));
    EXPECT_THROW(pool.Update(0, 0), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(pool.EventCount(), 1);
    pool.Update(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a3"}));

    // A default handler takes what no handler does.
    int defaulted = 0;
    auto counter = std::make_shared<std::function<void(const std::any&, const std::shared_ptr<GameEventArgs>&)>>(
        [&](const std::any&, const std::shared_ptr<GameEventArgs>& e) { defaulted += e->Id(); });
    pool.SetDefaultHandler(Handler::Bind(counter));
    pool.FireNow({}, Make<EventB>(4));
    EXPECT_EQ(defaulted, 5);
}

TEST_F(EventPoolTest, AHandlerMayWaitOnAThreadThatFiresWhileUpdateRuns) {
    Pool pool(EventPoolMode::AllowNoHandler);
    std::thread firer;
    std::promise<void> fired;
    bool first = true;
    a.also = [&] {
        if (!first) return;
        first = false;
        firer = std::thread([&] {
            pool.Fire({}, Make<EventA>(2));
            fired.set_value();
        });
        // The bound only turns a deadlock into a failure instead of a hang.
        EXPECT_EQ(fired.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    };
    pool.Subscribe(EventA::kId, a.handler());
    pool.Fire({}, Make<EventA>(1));
    pool.Update(0, 0);
    firer.join();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));  // it arrived before the queue ran dry
    EXPECT_EQ(pool.EventCount(), 0);
}

TEST_F(EventPoolTest, EventComponentDeliversEachFrameEvenWhileGameTimeStandsStill) {
    test::SteppedPlayer player;
    auto go = engine::GameObject::Create("event");
    auto events = go->AddComponent<EventComponent>();
    ASSERT_NE(events->Manager(), nullptr);
    EXPECT_EQ(events->Manager()->Priority(), 7);
    events->Subscribe(EventA::kId, a.handler());
    events->Subscribe(EventA::kId, b.handler());  // several handlers allowed
    events->Fire(engine::Ref<engine::Object>(events), Make<EventB>(0));  // no handler allowed
    events->Fire({}, Make<EventA>(1));
    EXPECT_EQ(events->EventCount(), 2);
    engine::Time::SetTimeScale(0);
    player.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(events->EventCount(), 0);
    events->FireNow({}, Make<EventA>(2));
    EXPECT_EQ(log.size(), 4u);
    engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace angler
