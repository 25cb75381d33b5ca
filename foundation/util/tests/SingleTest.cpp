// Single: one instance per type across threads, dispose and re-create; StringBuff.
#include "foundation/util/Single.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/util/StringBuff.h"

namespace angler {
namespace {

std::atomic<int> g_constructed{0};

class Counted : public Single<Counted> {
public:
    Counted() {
        g_constructed.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widen the race window
    }
};

std::atomic<int> g_failures{1};
class Flaky : public Single<Flaky> {
public:
    Flaky() {
        if (g_failures.fetch_sub(1) > 0) throw std::runtime_error("not yet");
    }
};

TEST(Single, ConcurrentFirstUseCreatesOnce) {
    if (Counted::HasInstance()) Counted::Instance()->OnDispose();
    g_constructed = 0;
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(16);
    for (int i = 0; i < 16; ++i) threads.emplace_back([&, i] { seen[i] = Counted::Instance(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_constructed.load(), 1);
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Single, DisposeThenInstanceMakesANewObject) {
    Counted* first = Counted::Instance();
    first->OnDispose();
    EXPECT_FALSE(Counted::HasInstance());
    Counted* second = Counted::Instance();
    EXPECT_NE(first, second);
}

TEST(Single, ThrowingConstructorLeavesItMissing) {
    if (Flaky::HasInstance()) Flaky::Instance()->OnDispose();
    g_failures = 1;
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_FALSE(Flaky::HasInstance());
    EXPECT_NE(Flaky::Instance(), nullptr);
}

TEST(StringBuff, EditOperations) {
    StringBuff b;
    b.Add("ac");
    b.Inert(1, "b");
    EXPECT_EQ(b.ToString(), "abc");
    b.Inert(3, "鱼");
    b.Inert(4, "!");
    EXPECT_EQ(b.ToString(), "abc鱼!");
    EXPECT_THROW(b.Inert(6, "x"), std::out_of_range);
    EXPECT_THROW(b.Inert(-1, "x"), std::out_of_range);
    b.AddNewLine("z");
    EXPECT_EQ(b.ToString(), "abc鱼!z\n");
    b.Clear();
    EXPECT_EQ(b.ToString(), "");
    EXPECT_EQ(StringBuff::Instance(), StringBuff::Instance());
}

}  // namespace
}  // namespace angler
