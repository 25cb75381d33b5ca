/*
 * Covers registering, raising, removing and renumbering signals, which are kept in static state. A
 * director and a name form a key in KVWithIDs, whose entry holds an id; Event maps that id to the
 * callback, and Seq supplies the next id. Notify follows this path from key to id to callback, and
 * a missing key and a missing callback have their own log texts. The fixture resets the state
 * around each test, which is why expected ids start at 0.
 */
#include "timeline/SignalManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/LogCapture.h"
#include "timeline/CustomSignal.h"
#include "timeline/tests/SignalFixture.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

class SignalManagerTest : public test::SignalFixture {};

TEST_F(SignalManagerTest, RegisterHandsOutIdsPerKeyAndRefusesWhatItCannotKeep) {
    test::LogCapture log;
    std::vector<std::string> first, second;
    // A second director with the same signal name shows that the hash in the key keeps the two
    // apart.
    test::TimelineRig other("other");
    const std::string key = std::to_string(rig.director->GetHashCode()) + "-bite";
    EXPECT_EQ(SignalManager::Key(rig.director, "bite"), key);

    EXPECT_EQ(SignalManager::Register(rig.director, "", Noting(first)), -1);
    EXPECT_EQ(SignalManager::Register({}, "bite", Noting(first)), -1);
    EXPECT_EQ(SignalManager::Register(rig.director, "bite", nullptr), -1);
    EXPECT_EQ(SignalManager::KVWithIDs.size(), 0u);
    // A refused registration uses up no id.
    EXPECT_EQ(SignalManager::Seq, 0);
    EXPECT_TRUE(log.Empty());  // refusals are silent

    EXPECT_EQ(SignalManager::Register(rig.director, "bite", Noting(first)), 0);
    EXPECT_EQ(SignalManager::Register(other.director, "bite", Noting(first)), 1);
    EXPECT_EQ(SignalManager::Register(rig.director, "bite", Noting(second)), 0);  // the same key keeps its id
    EXPECT_EQ(log.CountContaining("signal name:" + key + " already exists, the value will be override by the new value"), 1u);
    // Three registrations took two ids, since the repeated key only had its callback replaced.
    EXPECT_EQ(SignalManager::Seq, 2);

    auto b = std::make_shared<CustomSignalBehaviour>();
    SignalManager::Notify(rig.director, "bite", b, "p1");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"p1"}));
    EXPECT_EQ(log.CountContaining("Notify:bite"), 1u);

    SignalManager::Remove(0);
    SignalManager::Remove(42);  // not registered: nothing changes
    // What is left is the other director's signal, under id 1.
    EXPECT_EQ(SignalManager::KVWithIDs.size(), 1u);
    SignalManager::RemoveAll();
    EXPECT_EQ(SignalManager::Register(other.director, "reel", Noting(first)), 0);  // ids start again
}

TEST_F(SignalManagerTest, FailedNotificationsAreLoggedWithTheirOwnTexts) {
    test::LogCapture log;
    auto b = std::make_shared<CustomSignalBehaviour>();
    SignalManager::Notify(rig.director, "", b, "");
    SignalManager::Notify({}, "x", b, "");
    SignalManager::Notify(rig.director, "x", nullptr, "");
    EXPECT_EQ(log.CountContaining("Notify::::::string.IsNullOrEmpty(msgName) || pd == null || pb == null"), 3u);
    SignalManager::Notify(rig.director, "never", b, "");
    EXPECT_EQ(log.CountContaining("signal name:never not exists"), 1u);  // the name, not the key
    // A key whose id lost its callback.
    SignalManager::KVWithIDs.Add(SignalManager::Key(rig.director, "lost"), {rig.director, 7});
    // The key is found and leads to id 7, but Event has no entry for 7, so the text differs from
    // that of an unknown name.
    SignalManager::Notify(rig.director, "lost", b, "");
    EXPECT_EQ(log.CountContaining("event signal name:lost not exists"), 1u);
    // What a callback throws reaches the caller.
    SignalManager::Register(rig.director, "boom", [](const auto&, const std::string&) { throw std::runtime_error("boom"); });
    EXPECT_THROW(SignalManager::Notify(rig.director, "boom", b, ""), std::runtime_error);
}

TEST_F(SignalManagerTest, RenumberingKeepsTheRegistrationsWithCallbacksInOrder) {
    std::vector<std::string> a, c;
    test::TimelineRig other("other");
    SignalManager::Register(rig.director, "a", Noting(a));      // 0
    SignalManager::Register(rig.director, "b", Noting(a));      // 1
    SignalManager::Register(other.director, "c", Noting(c));    // 2
    SignalManager::Event.erase(1);                              // "b" has lost its callback
    // Register renumbers first when Seq is above this mark, here 3 above 2. Entries without a
    // callback are dropped and the gap is closed, so "c" moves from id 2 to 1 and the new "d" gets
    // 2.
    SignalManager::NeedResetCnt = 2;
    SignalManager::Seq = 3;
    EXPECT_EQ(SignalManager::Register(other.director, "d", Noting(c)), 2);  // after renumbering: a 0, c 1, d 2
    ASSERT_EQ(SignalManager::KVWithIDs.size(), 3u);
    EXPECT_EQ(SignalManager::KVWithIDs.entries()[0].first, SignalManager::Key(rig.director, "a"));
    EXPECT_EQ(SignalManager::KVWithIDs.entries()[0].second.id, 0);
    EXPECT_EQ(SignalManager::KVWithIDs.entries()[1].first, SignalManager::Key(other.director, "c"));
    EXPECT_EQ(SignalManager::KVWithIDs.entries()[1].second.id, 1);
    EXPECT_EQ(SignalManager::Seq, 3);
    auto b = std::make_shared<CustomSignalBehaviour>();
    SignalManager::Notify(other.director, "c", b, "still c");
    // The callback moved to the new id together with the key's entry; otherwise "c" would no
    // longer be reached.
    EXPECT_EQ(c, (std::vector<std::string>{"still c"}));
    // Not renumbered while Seq has not passed the mark.
    SignalManager::NeedResetCnt = 3;
    // Seq and the mark are both 3, and equal is not enough, so "e" simply takes the next id.
    EXPECT_EQ(SignalManager::Register(rig.director, "e", Noting(a)), 3);
}

}  // namespace
}  // namespace angler
