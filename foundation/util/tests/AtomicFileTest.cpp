// AtomicFile on real folders: whole writes, the streamed form and commits of finished files replace
// the target and leave nothing else; every failure names its reason and path, keeps the old target
// and leaves no temporary file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "foundation/util/AtomicFile.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(AtomicFile, WriteMakesFoldersReplacesAndLeavesOnlyTheTarget) {
    test::TempDir dir;
    const std::string path = dir.Join("a/b/list.bytes");
    EXPECT_EQ(AtomicFile::Write(path, std::string_view("first")), std::nullopt);
    EXPECT_EQ(dir.ReadFile("a/b/list.bytes"), "first");
    const std::vector<uint8_t> bytes{0, 1, 2, 0xFF};
    EXPECT_EQ(AtomicFile::Write(path, bytes), std::nullopt);
    EXPECT_EQ(dir.ReadFile("a/b/list.bytes"), std::string("\0\1\2\xFF", 4));
    EXPECT_EQ(AtomicFile::Write(path, std::string_view()), std::nullopt);
    EXPECT_TRUE(dir.Exists("a/b/list.bytes"));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Names(dir.Join("a/b")), (std::set<std::string>{"list.bytes"}));
}

// Each failure: the reason (errno's meaning) and the path in the text, the old target as it was
// (or still missing), no temporary file beside it.
TEST(AtomicFile, AFailedWriteNamesItsReasonAndKeepsTheTarget) {
    struct Case {
        const char* name;
        const char* target;              // below the folder
        void (*prepare)(test::TempDir&);
        AtomicFile::Folders folders;
        int err;                         // the reason expected in the text
        const char* inText;              // the path expected in the text
    };
    const Case cases[] = {
        {"the folder is a regular file", "blocked/list.bytes",
         [](test::TempDir& d) { d.WriteFile("blocked", "not a folder"); }, AtomicFile::Folders::Create, ENOTDIR,
         "blocked"},
        {"the folder is missing", "missing/list.bytes", [](test::TempDir&) {}, AtomicFile::Folders::MustExist,
         ENOENT, "missing/list.bytes"},
        {"the target is a folder", "list.bytes",
         [](test::TempDir& d) { d.WriteFile("list.bytes/inside", "kept"); }, AtomicFile::Folders::Create, EISDIR,
         "list.bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.prepare(dir);
        const auto before = Names(dir.path());
        AtomicFile::Error e = AtomicFile::Write(dir.Join(c.target), std::string_view("new"), c.folders);
        ASSERT_TRUE(e);
        EXPECT_NE(e->find(std::strerror(c.err)), std::string::npos) << *e;
        EXPECT_NE(e->find(dir.Join(c.inText)), std::string::npos) << *e;
        EXPECT_EQ(Names(dir.path()), before);
    }
    // The folder that stood where the file should go keeps what it held.
    test::TempDir dir;
    dir.WriteFile("list.bytes/inside", "kept");
    ASSERT_TRUE(AtomicFile::Write(dir.Join("list.bytes"), std::string_view("new")));
    EXPECT_EQ(dir.ReadFile("list.bytes/inside"), "kept");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"list.bytes"}));
}

TEST(AtomicFile, AStreamReplacesOnlyOnCommit) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("f.bin", "old");
    {
        AtomicFile::Stream s;
        ASSERT_EQ(s.Open(path), std::nullopt);
        EXPECT_EQ(s.tempPath(), AtomicFile::TempPathOf(path));
        ASSERT_EQ(s.Append(Bytes("ne")), std::nullopt);
        ASSERT_EQ(s.Append(Bytes("w")), std::nullopt);
        EXPECT_EQ(dir.ReadFile("f.bin"), "old");  // nothing visible before the commit
        ASSERT_EQ(s.Commit(AtomicFile::Flush::RenameOnly), std::nullopt);
        EXPECT_FALSE(s.isOpen());
        EXPECT_TRUE(s.Commit());  // committed once only
    }
    EXPECT_EQ(dir.ReadFile("f.bin"), "new");

    // Abandoned, and dropped while open: the old file stays, the temporary file goes.
    {
        AtomicFile::Stream s;
        ASSERT_EQ(s.Open(path, AtomicFile::Folders::MustExist, dir.Join("f.bin.partial")), std::nullopt);
        ASSERT_EQ(s.Append(Bytes("lost")), std::nullopt);
        EXPECT_TRUE(dir.Exists("f.bin.partial"));
        s.Abandon();
        AtomicFile::Error e = s.Append(Bytes("more"));
        ASSERT_TRUE(e);
        EXPECT_NE(e->find("not open"), std::string::npos) << *e;
        ASSERT_EQ(s.Open(path), std::nullopt);
        ASSERT_EQ(s.Append(Bytes("dropped")), std::nullopt);
    }
    EXPECT_EQ(dir.ReadFile("f.bin"), "new");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"f.bin"}));

    // Two writers of one target with their own temporary names do not meet.
    AtomicFile::Stream a, b;
    ASSERT_EQ(a.Open(path, AtomicFile::Folders::MustExist, AtomicFile::UniqueTempPath(path)), std::nullopt);
    ASSERT_EQ(b.Open(path, AtomicFile::Folders::MustExist, AtomicFile::UniqueTempPath(path)), std::nullopt);
    EXPECT_NE(a.tempPath(), b.tempPath());
    ASSERT_EQ(a.Append(Bytes("A")), std::nullopt);
    ASSERT_EQ(b.Append(Bytes("B")), std::nullopt);
    ASSERT_EQ(b.Commit(), std::nullopt);
    ASSERT_EQ(a.Commit(), std::nullopt);
    EXPECT_EQ(dir.ReadFile("f.bin"), "A");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"f.bin"}));
}

TEST(AtomicFile, CommitPutsAFinishedFileInPlace) {
    test::TempDir dir;
    const std::string target = dir.WriteFile("x.bundle", "old");
    const std::string part = dir.WriteFile("x.bundle.download", "new");
    EXPECT_EQ(AtomicFile::Commit(part, target), std::nullopt);
    EXPECT_EQ(dir.ReadFile("x.bundle"), "new");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"x.bundle"}));
    // The main thread's rename-only form replaces the same way.
    dir.WriteFile("x.bundle.download", "newer");
    EXPECT_EQ(AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::RenameOnly),
              std::nullopt);
    EXPECT_EQ(dir.ReadFile("x.bundle"), "newer");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"x.bundle"}));
    // The background form renames at once; its flushes end on their own thread.
    dir.WriteFile("x.bundle.download", "newest");
    EXPECT_EQ(AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::Background),
              std::nullopt);
    EXPECT_EQ(dir.ReadFile("x.bundle"), "newest");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"x.bundle"}));
    EXPECT_TRUE(AtomicFile::WaitForBackgroundFlushes(std::chrono::seconds(30)));
    // The background commit: in place once done, or its reason with the target untouched.
    dir.WriteFile("x.bundle.download", "later");
    auto pending = AtomicFile::CommitInBackground(part, target);
    ASSERT_TRUE(AtomicFile::WaitForBackgroundFlushes(std::chrono::seconds(30)));
    ASSERT_TRUE(pending->done());
    EXPECT_EQ(pending->error(), std::nullopt);
    EXPECT_EQ(dir.ReadFile("x.bundle"), "later");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"x.bundle"}));
    auto missing = AtomicFile::CommitInBackground(part, target);
    ASSERT_TRUE(AtomicFile::WaitForBackgroundFlushes(std::chrono::seconds(30)));
    ASSERT_TRUE(missing->done());
    ASSERT_TRUE(missing->error());
    EXPECT_NE(missing->error()->find(part), std::string::npos) << *missing->error();
    EXPECT_EQ(dir.ReadFile("x.bundle"), "later");
    dir.WriteFile("x.bundle.download", "newer");
    ASSERT_EQ(AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::RenameOnly),
              std::nullopt);

    // A missing source: its path and reason; the target stays.
    AtomicFile::Error e = AtomicFile::Commit(part, target);
    ASSERT_TRUE(e);
    EXPECT_NE(e->find(part), std::string::npos) << *e;
    EXPECT_NE(e->find(std::strerror(ENOENT)), std::string::npos) << *e;
    EXPECT_EQ(dir.ReadFile("x.bundle"), "newer");

    // A target that cannot be replaced: the source is removed, or kept when asked.
    dir.WriteFile("folder/inside", "kept");
    const std::string blocked = dir.Join("folder");
    dir.WriteFile("y.download", "y");
    e = AtomicFile::Commit(dir.Join("y.download"), blocked, AtomicFile::OnFailure::KeepSource);
    ASSERT_TRUE(e);
    EXPECT_NE(e->find(blocked), std::string::npos) << *e;
    EXPECT_EQ(dir.ReadFile("y.download"), "y");
    EXPECT_TRUE(AtomicFile::Commit(dir.Join("y.download"), blocked));
    EXPECT_FALSE(dir.Exists("y.download"));
    EXPECT_EQ(dir.ReadFile("folder/inside"), "kept");
}


// A deferred commit is in place at once and recorded; the barrier covers it once and forgets it.
TEST(AtomicFile, ADeferredCommitIsMadeDurableByTheNextBarrierOnly) {
    test::TempDir dir;
    ASSERT_EQ(AtomicFile::MakeCommittedDurable(), std::nullopt);  // nothing of an earlier test left
    std::vector<std::vector<std::string>> covered;
    AtomicFile::SetDurableObserverForTests([&](const std::vector<std::string>& targets) { covered.push_back(targets); });
    std::set<std::string> targets;
    for (const char* name : {"a.bundle", "b.bundle"}) {
        const std::string target = dir.Join(name);
        const std::string part = dir.WriteFile(std::string(name) + ".download", name);
        ASSERT_EQ(AtomicFile::Commit(part, target, AtomicFile::OnFailure::RemoveSource, AtomicFile::Flush::Deferred),
                  std::nullopt);
        EXPECT_EQ(dir.ReadFile(name), name);
        targets.insert(target);
    }
    EXPECT_EQ(AtomicFile::CommittedNotDurable(), 2u);
    EXPECT_EQ(AtomicFile::MakeCommittedDurable(), std::nullopt);
    EXPECT_EQ(AtomicFile::CommittedNotDurable(), 0u);
    EXPECT_EQ(AtomicFile::MakeCommittedDurable(), std::nullopt);
    AtomicFile::SetDurableObserverForTests(nullptr);
    ASSERT_EQ(covered.size(), 2u);
    EXPECT_EQ(std::set<std::string>(covered[0].begin(), covered[0].end()), targets);
    EXPECT_TRUE(covered[1].empty());
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.bundle", "b.bundle"}));
}

}  // namespace
}  // namespace angler
