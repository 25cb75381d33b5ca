// The list-save worker: a newer save replaces a waiting one and the file ends as the newest
// snapshot; a shut-down while a save runs leaves a whole list (old before, new after); a failed
// background save keeps the old file, marks the list changed again and logs its reason where the
// frame collects it; each save first makes the downloads committed since the last one durable. The
// worker is held with a gate job on another file, so nothing here races it.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "foundation/util/AtomicFile.h"
#include "patch/ListSaveWorker.h"
#include "patch/UpdateModeImpl.h"
#include "patch/tests/PatchTestSupport.h"
#include "testing/LogCapture.h"

namespace angler {
namespace {

std::shared_ptr<PatchVersionInfo> ListOf(int version, int entries) {
    auto list = std::make_shared<PatchVersionInfo>();
    list->Version = version;
    for (int i = 0; i < entries; ++i) {
        const std::string name = "game/res/b" + std::to_string(i) + ".bundle";
        list->BundleInfoDict.TryAdd(name, test::MakeEntry(name, 1, 0, "0123456789abcdef0123456789abcdef"));
    }
    list->SetIsDirty(true);
    return list;
}

// Holds the worker on a job of its own until Open (or the end of the scope).
class Gate {
public:
    Gate(ListSaveWorker& worker, const std::string& path) {
        auto opened = opened_.get_future().share();
        auto started = std::make_shared<std::promise<void>>();
        auto running = started->get_future();
        worker.Submit(
            path,
            [opened, started] {
                started->set_value();
                opened.wait();
                return std::vector<uint8_t>{'g'};
            },
            nullptr);
        running.wait();  // the worker is inside the gate job now
    }
    ~Gate() { Open(); }
    void Open() {
        if (!open_) opened_.set_value();
        open_ = true;
    }

private:
    std::promise<void> opened_;
    bool open_ = false;
};

class ListSaveWorkerTest : public ::testing::Test {
protected:
    test::PatchFolders folders_;
    UpdateModeImpl mode_;
    std::string ListPath() const { return folders_.Local("ResourceList.bytes"); }
};

TEST_F(ListSaveWorkerTest, ANewerSaveReplacesTheWaitingOneAndTheFileEndsAsTheNewest) {
    auto& worker = ListSaveWorker::Get();
    mode_.LocalVersionInfo = ListOf(1, 50);
    ASSERT_EQ(mode_.SaveLocalVersion(), std::nullopt);  // the old file
    {
        Gate gate(worker, folders_.Root("gate.bytes"));
        for (int v = 2; v <= 4; ++v) {
            mode_.LocalVersionInfo->Version = v;
            const std::string name = "new/v" + std::to_string(v);
            mode_.LocalVersionInfo->BundleInfoDict.TryAdd(name, test::MakeEntry(name, 1));
            mode_.LocalVersionInfo->SetIsDirty(true);
            mode_.SaveLocalVersionInBackground();
            EXPECT_FALSE(mode_.LocalVersionInfo->IsDirty());  // the snapshot has it
        }
        EXPECT_EQ(worker.Outstanding(), 2u);  // the gate and one list save: v2 and v3 were replaced
        // Changed after the last snapshot: not in the file, and still marked for the next save.
        mode_.LocalVersionInfo->Version = 5;
        auto onDisk = test::PatchFolders::ReadList(ListPath(), 0);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->Version, 1);
    }
    test::LogCapture log;
    ASSERT_TRUE(worker.WaitIdle(std::chrono::seconds(30)));
    auto saved = test::PatchFolders::ReadList(ListPath(), 0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Version, 4);
    EXPECT_EQ(saved->BundleInfoDict.size(), 53u);
    EXPECT_TRUE(saved->BundleInfoDict.Find("new/v4"));
    EXPECT_EQ(log.CountStartingWith(PatchVersionInfo::kSavedLine), 1u);  // one save ran, one result
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathOf(ListPath())));
}

// The worker is shut down (destroyed) while a save waits behind a running one: until then the old
// list is on disk whole, afterwards the new one.
TEST_F(ListSaveWorkerTest, AShutDownDuringABackgroundSaveLeavesAWholeList) {
    auto old = ListOf(1, 2000);
    ASSERT_EQ(old->SaveFileAs(0, ListPath()), std::nullopt);
    auto next = ListOf(2, 3000);
    {
        ListSaveWorker worker;
        Gate gate(worker, folders_.Root("gate.bytes"));
        worker.Submit(ListPath(), next->SnapshotFor(0), nullptr);
        auto before = test::PatchFolders::ReadList(ListPath(), 0);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->Version, 1);
        EXPECT_EQ(before->BundleInfoDict.size(), 2000u);
        gate.Open();
    }  // the worker's end finishes what it was handed
    auto after = test::PatchFolders::ReadList(ListPath(), 0);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Version, 2);
    EXPECT_EQ(after->BundleInfoDict.size(), 3000u);
}

TEST_F(ListSaveWorkerTest, AFailedBackgroundSaveKeepsTheOldFileAndTheMarkAndSaysWhy) {
    auto& worker = ListSaveWorker::Get();
    mode_.LocalVersionInfo = ListOf(1, 10);
    ASSERT_EQ(mode_.SaveLocalVersion(), std::nullopt);
    // The temporary file's place is taken by a folder: the write fails before the rename.
    const std::string temp = AtomicFile::TempPathOf(ListPath());
    std::filesystem::create_directories(temp + "/blocked");
    mode_.LocalVersionInfo->Version = 2;
    mode_.LocalVersionInfo->SetIsDirty(true);
    test::LogCapture log;
    mode_.SaveLocalVersionInBackground();
    ASSERT_TRUE(worker.WaitIdle(std::chrono::seconds(30)));  // collects the result, as the tick does
    EXPECT_TRUE(mode_.LocalVersionInfo->IsDirty());
    const auto lines = log.lines();
    size_t failures = 0;
    for (const auto& line : lines)
        if (line.find(PatchVersionInfo::kSaveFailedLine) != std::string::npos &&
            line.find(temp) != std::string::npos)
            ++failures;
    EXPECT_EQ(failures, 1u) << "the reason names the temporary file";
    auto onDisk = test::PatchFolders::ReadList(ListPath(), 0);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->Version, 1);

    // Once the place is free the next save writes the changed list.
    std::filesystem::remove_all(temp);
    mode_.SaveLocalVersionInBackground();
    ASSERT_TRUE(worker.WaitIdle(std::chrono::seconds(30)));
    EXPECT_FALSE(mode_.LocalVersionInfo->IsDirty());
    EXPECT_EQ(test::PatchFolders::ReadList(ListPath(), 0)->Version, 2);
}

// A synchronous save waits for a background save of the same file, so the older snapshot cannot
// land after it.
TEST_F(ListSaveWorkerTest, ASynchronousSaveLandsAfterABackgroundOneOfTheSameFile) {
    auto& worker = ListSaveWorker::Get();
    mode_.LocalVersionInfo = ListOf(1, 10);
    {
        Gate gate(worker, folders_.Root("gate.bytes"));
        mode_.SaveLocalVersionInBackground();  // waits behind the gate with version 1
        mode_.LocalVersionInfo->Version = 2;
        mode_.LocalVersionInfo->SetIsDirty(true);
        std::thread opener([&] { gate.Open(); });  // the wait below is what lets it through
        EXPECT_EQ(mode_.SaveLocalVersion(), std::nullopt);
        opener.join();
    }
    EXPECT_EQ(worker.Outstanding(), 0u);
    EXPECT_EQ(test::PatchFolders::ReadList(ListPath(), 0)->Version, 2);
}


// Downloads are only renamed into place; each list save (background or synchronous) first makes
// every file committed since the last save durable, and only then writes the list that names them.
TEST_F(ListSaveWorkerTest, AListSaveFirstMakesTheFilesCommittedBeforeItDurable) {
    auto& worker = ListSaveWorker::Get();
    mode_.LocalVersionInfo = ListOf(1, 5);
    ASSERT_EQ(mode_.SaveLocalVersion(), std::nullopt);  // the old list; no deferred file left over
    struct Barrier {
        std::set<std::string> targets;
        int listVersionOnDisk;  // the list as the barrier found it
    };
    std::mutex mutex;
    std::vector<Barrier> barriers;
    AtomicFile::SetDurableObserverForTests([&](const std::vector<std::string>& targets) {
        auto onDisk = test::PatchFolders::ReadList(ListPath(), 0);
        std::lock_guard lock(mutex);
        barriers.push_back({{targets.begin(), targets.end()}, onDisk ? onDisk->Version : -1});
    });
    const auto commit = [&](const std::string& name) {
        const std::string target = folders_.Local(name);
        const std::string part = target + ".download";
        test::WriteFile(part, name);
        EXPECT_EQ(AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::Deferred),
                  std::nullopt);
        return target;
    };
    const std::set<std::string> first{commit("a.bundle"), commit("b.bundle"), commit("c.bundle")};
    mode_.LocalVersionInfo->Version = 2;
    mode_.LocalVersionInfo->SetIsDirty(true);
    mode_.SaveLocalVersionInBackground();
    ASSERT_TRUE(worker.WaitIdle(std::chrono::seconds(30)));
    EXPECT_EQ(AtomicFile::CommittedNotDurable(), 0u);
    const std::set<std::string> second{commit("d.bundle")};
    mode_.LocalVersionInfo->Version = 3;
    mode_.LocalVersionInfo->SetIsDirty(true);
    ASSERT_EQ(mode_.SaveLocalVersion(), std::nullopt);  // the synchronous save before a replace
    AtomicFile::SetDurableObserverForTests(nullptr);
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(barriers[0].targets, first);
    EXPECT_EQ(barriers[0].listVersionOnDisk, 1);  // before the list that names them was written
    EXPECT_EQ(barriers[1].targets, second);
    EXPECT_EQ(barriers[1].listVersionOnDisk, 2);
    auto saved = test::PatchFolders::ReadList(ListPath(), 0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Version, 3);
}

}  // namespace
}  // namespace angler
