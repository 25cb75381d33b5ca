// GameEngineLinkedList, its range and GameEngineMultiDictionary: random operation sequences against
// std::list / std::multimap models, run layout and sentinels, node reuse counted through the cache.
#include "foundation/pool/GameEngineLinkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "foundation/pool/GameEngineMultiDictionary.h"

namespace angler {
namespace {

template <class T>
std::vector<T> Values(const GameEngineLinkedList<T>& list) {
    std::vector<T> out(list.begin(), list.end());
    // The backward links must tell the same story.
    std::vector<T> back;
    for (auto* n = list.Last(); n != nullptr; n = n->Previous()) back.insert(back.begin(), n->Value());
    EXPECT_EQ(out, back);
    return out;
}

struct PropertyCase {
    unsigned seed;
    int operations;
    int valueSpace;  // small spaces make Find/Remove hit often
};

const PropertyCase kCases[] = {{1, 2000, 4}, {7, 4000, 16}, {42, 4000, 200}, {2027, 8000, 8}};

TEST(GameEngineLinkedListTest, RandomOperationsMatchStdList) {
    for (const PropertyCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        std::mt19937 rng(c.seed);
        GameEngineLinkedList<int> list;
        std::list<int> model;
        int cached = 0;
        auto pick = [&] { return 1 + static_cast<int>(rng() % c.valueSpace); };
        for (int i = 0; i < c.operations; ++i) {
            int v = pick();
            switch (rng() % 9) {
                case 0: list.AddFirst(v); model.push_front(v); cached = std::max(0, cached - 1); break;
                case 1: list.AddLast(v); model.push_back(v); cached = std::max(0, cached - 1); break;
                case 2: {  // before / after the node holding some value
                    auto* at = list.Find(pick());
                    if (at == nullptr) break;
                    auto it = std::find(model.begin(), model.end(), at->Value());
                    if (rng() % 2) { list.AddBefore(at, v); model.insert(it, v); }
                    else { list.AddAfter(at, v); model.insert(std::next(it), v); }
                    cached = std::max(0, cached - 1);
                    break;
                }
                case 3: {
                    auto it = std::find(model.begin(), model.end(), v);
                    bool had = it != model.end();
                    if (had) { model.erase(it); ++cached; }
                    ASSERT_EQ(list.Remove(v), had);
                    break;
                }
                case 4: {
                    auto* last = list.FindLast(v);
                    auto rit = std::find(model.rbegin(), model.rend(), v);
                    ASSERT_EQ(last != nullptr, rit != model.rend());
                    if (last) { list.Remove(last); model.erase(std::next(rit).base()); ++cached; }
                    break;
                }
                case 5:
                    if (model.empty()) { ASSERT_THROW(list.RemoveFirst(), std::logic_error); break; }
                    list.RemoveFirst(); model.pop_front(); ++cached;
                    break;
                case 6:
                    if (model.empty()) { ASSERT_THROW(list.RemoveLast(), std::logic_error); break; }
                    list.RemoveLast(); model.pop_back(); ++cached;
                    break;
                case 7:
                    ASSERT_EQ(list.Contains(v), std::find(model.begin(), model.end(), v) != model.end());
                    break;
                case 8:
                    if (rng() % 20 == 0) { cached += static_cast<int>(model.size()); list.Clear(); model.clear(); }
                    break;
            }
            ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
            ASSERT_EQ(list.CachedNodeCount(), cached);
        }
        ASSERT_EQ(Values(list), std::vector<int>(model.begin(), model.end()));
        std::vector<int> copy(model.size() + 2, -1);
        list.CopyTo(copy, 2);
        EXPECT_TRUE(std::equal(model.begin(), model.end(), copy.begin() + 2));
        EXPECT_THROW(list.CopyTo(copy, 3), std::invalid_argument);
        // Every node this list ever made is either linked or cached.
        EXPECT_EQ(list.CreatedNodeCount(), list.Count() + list.CachedNodeCount());
    }
}

TEST(GameEngineLinkedListTest, NodesAreReusedOldestFirstAndSteadyUseCreatesNone) {
    GameEngineLinkedList<int> list;
    for (int i = 1; i <= 8; ++i) list.AddLast(i);
    auto* oldest = list.First();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CachedNodeCount(), 8);
    EXPECT_EQ(list.AddLast(9), oldest);  // the first node cached comes back first
    EXPECT_EQ(oldest->Value(), 9);
    // Warm: a queue that never holds more than 8 values makes no further node.
    for (int i = 0; i < 10000; ++i) {
        list.AddLast(i);
        if (list.Count() > 7) list.RemoveFirst();
    }
    EXPECT_EQ(list.CreatedNodeCount(), 8);
    list.ClearCachedNodes();
    EXPECT_EQ(list.CachedNodeCount(), 0);
}

TEST(GameEngineLinkedListTest, ForeignNodesAreRefusedAndCallerNodesBypassTheCache) {
    GameEngineLinkedList<int> a, b;
    auto* inB = b.AddLast(1);
    a.AddLast(2);
    a.RemoveLast();  // one cached node
    EXPECT_THROW(a.AddBefore(inB, 3), std::logic_error);
    EXPECT_EQ(a.CachedNodeCount(), 0);  // the node taken for the refused link is dropped
    EXPECT_THROW(a.AddAfter(inB, LinkedListNode<int>::Make(4)), std::logic_error);
    EXPECT_THROW(a.Remove(inB), std::logic_error);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(a.Count(), 0);
    a.Remove(static_cast<LinkedListNode<int>*>(nullptr));  // no node: nothing happens

    a.AddFirst(LinkedListNode<int>::Make(5));
    a.AddAfter(a.First(), LinkedListNode<int>::Make(6));
    EXPECT_EQ(Values(a), (std::vector<int>{5, 6}));
    EXPECT_EQ(a.CreatedNodeCount(), 1);  // only the dropped one; caller nodes are not counted
    EXPECT_FALSE(a.IsReadOnly());
    EXPECT_FALSE(a.IsSynchronized());
}

TEST(GameEngineLinkedListRangeTest, CountsContainsAndEnumeratesUpToTheTerminal) {
    GameEngineLinkedList<int> list;
    auto* first = list.AddLast(1);
    list.AddLast(2);
    auto* terminal = list.AddLast(3);
    list.AddLast(4);
    GameEngineLinkedListRange<int> run(first, terminal);
    EXPECT_TRUE(run.IsValid());
    EXPECT_EQ(run.Count(), 2);
    EXPECT_TRUE(run.Contains(2));
    EXPECT_FALSE(run.Contains(3));
    EXPECT_EQ(std::vector<int>(run.begin(), run.end()), (std::vector<int>{1, 2}));
    GameEngineLinkedListRange<int> toEnd(first, list.AddLast(9)), same(first, first), empty;
    EXPECT_EQ(toEnd.Count(), 4);
    for (const auto& r : {same, empty}) {
        EXPECT_FALSE(r.IsValid());
        EXPECT_EQ(r.Count(), 0);
        EXPECT_EQ(r.begin(), r.end());
    }
}

// The shared list, sentinels shown as 0.
std::vector<int> Layout(const GameEngineMultiDictionary<int, int>& d) { return Values(d.Values()); }

TEST(GameEngineMultiDictionaryTest, RunsAreClosedBySentinelsInArrivalOrder) {
    GameEngineMultiDictionary<int, int> d;
    d.Add(1, 10);  // a
    d.Add(2, 20);  // b
    d.Add(1, 11);  // c
    EXPECT_EQ(Layout(d), (std::vector<int>{10, 11, 0, 20, 0}));
    auto r1 = d[1];
    EXPECT_EQ(std::vector<int>(r1.begin(), r1.end()), (std::vector<int>{10, 11}));

    EXPECT_TRUE(d.Remove(1, 10));  // the run now starts at its second value
    EXPECT_EQ(d[1].First()->Value(), 11);
    EXPECT_FALSE(d.Remove(1, 99));
    EXPECT_FALSE(d.Remove(3, 10));
    EXPECT_EQ(Layout(d), (std::vector<int>{11, 0, 20, 0}));
    EXPECT_TRUE(d.Remove(1, 11));  // the only value: key and sentinel go
    EXPECT_EQ(d.Count(), 1);
    EXPECT_FALSE(d.Contains(1));
    d.Add(1, 12);  // back again: a new run at the end
    EXPECT_EQ(Layout(d), (std::vector<int>{20, 0, 12, 0}));

    auto missing = d[7];
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.begin(), missing.end());
    EXPECT_FALSE(d.RemoveAll(7));
    EXPECT_TRUE(d.RemoveAll(2));
    EXPECT_EQ(Layout(d), (std::vector<int>{12, 0}));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.Values().Count(), 0);
}

TEST(GameEngineMultiDictionaryTest, RandomOperationsMatchStdMultimapAndReuseNodes) {
    for (const PropertyCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        std::mt19937 rng(c.seed);
        GameEngineMultiDictionary<int, int> d;
        std::multimap<int, int> model;  // equal keys keep insertion order
        std::vector<int> arrival;       // key order of the runs
        const int keys = std::max(2, c.valueSpace / 4);
        for (int i = 0; i < c.operations; ++i) {
            int k = static_cast<int>(rng() % keys), v = 1 + static_cast<int>(rng() % c.valueSpace);
            switch (rng() % 5) {
                case 0: case 1:
                    if (!model.count(k)) arrival.push_back(k);
                    d.Add(k, v);
                    model.emplace(k, v);
                    break;
                case 2: {
                    auto [lo, hi] = model.equal_range(k);
                    auto it = std::find_if(lo, hi, [&](auto& p) { return p.second == v; });
                    bool had = it != hi;
                    if (had) model.erase(it);
                    ASSERT_EQ(d.Remove(k, v), had);
                    break;
                }
                case 3: {
                    bool had = model.erase(k) > 0;
                    ASSERT_EQ(d.RemoveAll(k), had);
                    break;
                }
                case 4: {
                    auto [lo, hi] = model.equal_range(k);
                    ASSERT_EQ(d.Contains(k, v), std::any_of(lo, hi, [&](auto& p) { return p.second == v; }));
                    break;
                }
            }
            std::erase_if(arrival, [&](int key) { return !model.count(key); });
            ASSERT_EQ(d.Count(), static_cast<int>(arrival.size()));
        }
        std::vector<int> expected;
        for (int key : arrival) {
            auto [lo, hi] = model.equal_range(key);
            std::vector<int> run;
            for (auto it = lo; it != hi; ++it) run.push_back(it->second);
            auto range = d[key];
            ASSERT_EQ(std::vector<int>(range.begin(), range.end()), run);
            ASSERT_EQ(range.Count(), static_cast<int>(run.size()));
            expected.insert(expected.end(), run.begin(), run.end());
            expected.push_back(0);
        }
        ASSERT_EQ(Layout(d), expected);
        // Nodes made never exceed the most ever linked at once: removals fed later additions.
        const auto& shared = d.Values();
        EXPECT_EQ(shared.CreatedNodeCount(), shared.Count() + shared.CachedNodeCount());
        long long made = shared.CreatedNodeCount();
        d.Clear();
        for (int key : arrival) {
            auto [lo, hi] = model.equal_range(key);
            for (auto it = lo; it != hi; ++it) d.Add(key, it->second);
        }
        EXPECT_EQ(shared.CreatedNodeCount(), made);  // rebuilt from the cache alone
    }
}

}  // namespace
}  // namespace angler
