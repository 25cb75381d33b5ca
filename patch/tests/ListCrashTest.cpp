// Crash test of list saves: a child process saves a 20,000-entry list again and again and is killed
// at many points; the file left behind is always a whole list, the old one or a new one. Timed kills
// rarely land inside the write itself when encoding dominates the save (V0 packs its text), so each
// form is also killed at set bytes inside its write: the child's file-size limit cuts the write there
// and the next write raises SIGXFSZ, which ends the child on the spot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "patch/tests/PatchTestSupport.h"

namespace angler {
namespace {

constexpr int kEntries = 20000;

PatchVersionInfo BigList(int version) {
    PatchVersionInfo list;
    list.Version = version;
    list.SetKeyBytes(std::array<uint8_t, 4>{1, 2, 3, 4});
    for (int i = 0; i < kEntries; ++i) {
        std::string name = "game/res/bundle_" + std::to_string(i) + ".bundle";
        auto b = test::MakeEntry(name, i % 2, 0, "0123456789abcdef0123456789abcdef");
        b->SizeBytes = i;
        list.BundleInfoDict.TryAdd(name, b);
    }
    return list;
}

void KillDuringSaves(int form, int killPoints, int maxDelayUs) {
    test::TempDir dir;
    const std::string path = dir.Join("ResourceList.bytes");
    PatchVersionInfo old = BigList(1);
    old.SetIsDirty(true);
    ASSERT_EQ(old.SaveFileAs(form, path), std::nullopt);
    PatchVersionInfo next = BigList(2);  // built once; each child inherits it
    for (int k = 0; k < killPoints; ++k) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            for (int v = 2;; ++v) {
                next.Version = v;
                next.SetIsDirty(true);
                next.SaveFileAs(form, path);
            }
        }
        ::close(ready[1]);
        char c;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(maxDelayUs * k / killPoints + 50 * (k % 7)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        auto list = test::PatchFolders::ReadList(path, form);
        ASSERT_TRUE(list) << "torn list after kill point " << k;
        EXPECT_EQ(list->BundleInfoDict.size(), static_cast<size_t>(kEntries)) << k;
        auto last = list->BundleInfoDict.Find("game/res/bundle_19999.bundle");
        ASSERT_TRUE(last) << k;
        EXPECT_EQ(last->SizeBytes, 19999);
    }
}

// A save killed after 1 byte, half and all but one byte of its write leaves the old list whole.
void KillInsideTheWrite(int form) {
    test::TempDir dir;
    const std::string path = dir.Join("ResourceList.bytes");
    PatchVersionInfo old = BigList(1);
    old.SetIsDirty(true);
    ASSERT_EQ(old.SaveFileAs(form, path), std::nullopt);
    PatchVersionInfo next = BigList(2);
    next.SetIsDirty(true);
    const std::string scratch = dir.Join("next.bytes");
    ASSERT_EQ(next.SaveFileAs(form, scratch), std::nullopt);
    const uintmax_t size = std::filesystem::file_size(scratch);
    ASSERT_GT(size, 2u);
    for (uintmax_t cut : {uintmax_t{1}, size / 2, size - 1}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(cut);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            next.SetIsDirty(true);
            next.SaveFileAs(form, path);
            ::_exit(0);  // only when the save never wrote past the limit
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
            << "the save was not stopped inside its write at byte " << cut;
        auto list = test::PatchFolders::ReadList(path, form);
        ASSERT_TRUE(list) << "torn list after a kill at byte " << cut << " of " << size;
        EXPECT_EQ(list->Version, 1) << cut;
        EXPECT_EQ(list->BundleInfoDict.size(), static_cast<size_t>(kEntries)) << cut;
    }
}

TEST(ListCrash, KilledV1SavesLeaveAWholeList) {
    KillDuringSaves(1, 16, 60000);
    KillInsideTheWrite(1);
}
TEST(ListCrash, KilledV2SavesLeaveAWholeList) {
    KillDuringSaves(2, 16, 60000);
    KillInsideTheWrite(2);
}
TEST(ListCrash, KilledV0SavesLeaveAWholeList) {
    KillDuringSaves(0, 8, 400000);
    KillInsideTheWrite(0);
}

}  // namespace
}  // namespace angler
