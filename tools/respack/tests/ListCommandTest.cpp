// Lists written by `respack list` are read by the client, and lists the client writes are read by
// `respack list dump`, in all three forms.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/util/MD5Helper.h"
#include "patch/tests/PatchTestSupport.h"
#include "testing/ProcessRun.h"

namespace angler {
namespace {

// The path is fixed at build time by the ANGLER_RESPACK macro. Callers put it into command lines
// without quotes, so it must hold nothing the shell would split.
std::string Respack() {
    return ANGLER_RESPACK;
}

// Output is appended to out, not assigned, so a caller that uses the same string twice has to
// clear it in between. With a null out the output is dropped and the exit code alone is returned.
int RunTool(const std::string& cmd, std::string* out = nullptr) {
    test::ProcessRun run = test::Exec(cmd);
    if (out) out->append(run.output);
    return run.code;
}

// The parameter is the list form, 0 to 2. It goes to the tool as --format V0 to V2 and to the
// PatchFolders helpers as a number, so both sides of a test must use the same value.
class ListInterop : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing
        // program is reported once and clearly.
        ASSERT_TRUE(std::filesystem::is_regular_file(Respack())) << "respack is not built at " << Respack();
    }
};

TEST_P(ListInterop, RespackListIsReadByTheClient) {
    const int form = GetParam();
    test::TempDir dir;
    dir.WriteFile("tree/vmx/config.bytes", "config");
    dir.WriteFile("tree/game/res/a.bundle", std::string(1000, 'a'));
    dir.WriteFile("tree/updater/res/video/bg.mp4", "");
    // The "*" line sets the module for paths that no later line overrides: vmx/ keeps module 1,
    // while game/ gets 3.
    dir.WriteFile("recipe.txt",
                  "version 7\nso 2\n* module=1\ngame/ module=3 load=1 type=1\nupdater/ packbyapp=1\n");
    const std::string out = dir.Join("list.bytes");
    std::string log;
    ASSERT_EQ(RunTool(Respack() + " list --format V" + std::to_string(form) + " --branch 5 --recipe " +
                          dir.Join("recipe.txt") + " --out " + out + " " + dir.Join("tree"),
                      &log),
              0)
        << log;
    auto list = test::PatchFolders::ReadList(out, form);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Version, 7);
    EXPECT_EQ(list->BranchVersion, 5);
    EXPECT_EQ(list->SoVersion, 2);
    // 6 bytes of "config", 1000 of a.bundle and 0 of the empty video. The empty file still counts
    // as one of the three entries.
    EXPECT_EQ(list->TotalSize, 1006);
    ASSERT_EQ(list->BundleInfoDict.size(), 3u);
    auto a = list->BundleInfoDict.Find("game/res/a.bundle");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->SizeBytes, 1000);
    EXPECT_EQ(a->BranchPackage, 3);
    EXPECT_EQ(a->LoadType, 1);
    EXPECT_EQ(a->BranchVersion, 5);
    // The recipe sets type=1, but only form 2 carries it; read back from forms 0 and 1 the field
    // is 0.
    EXPECT_EQ(a->ResourceType, form == 2 ? 1 : 0);
    const std::string md5 = MD5Helper::ComputeFileMD5(dir.Join("tree/game/res/a.bundle"), true);
    // The hash of the digest text is present in all three forms, while the text itself is checked
    // for form 0 alone.
    EXPECT_EQ(a->IntMd5, StringHash(md5));
    if (form == 0) EXPECT_EQ(a->Md5, md5);
    EXPECT_EQ(list->BundleInfoDict.Find("vmx/config.bytes")->BranchPackage, 1);
    EXPECT_EQ(list->BundleInfoDict.Find("updater/res/video/bg.mp4")->PackByApp, 1);
}

TEST_P(ListInterop, ClientListIsDumpedByRespack) {
    const int form = GetParam();
    test::TempDir dir;
    PatchVersionInfo list;
    list.Version = 12;
    list.BranchVersion = -3;
    // Larger than a 32-bit number can hold, and unrelated to the single small entry, so the dump
    // must print the stored 64-bit field and not a sum of its own.
    list.TotalSize = 5000000000LL;
    auto e = test::MakeEntry("中文/名字.bundle", 1, 1, "abc");
    e->BranchPackage = 4;
    list.BundleInfoDict.TryAdd(e->ResourceName, e);
    const std::string path = dir.Join("ResourceList.bytes");
    test::PatchFolders::WriteList(list, path, form);
    std::string out;
    ASSERT_EQ(RunTool(Respack() + " list dump --format V" + std::to_string(form) + " " + path, &out), 0)
        << out;
    EXPECT_NE(out.find("Version\t12\n"), std::string::npos) << out;
    EXPECT_NE(out.find("BranchVersion\t-3\n"), std::string::npos);
    EXPECT_NE(out.find("TotalSize\t5000000000\n"), std::string::npos);
    // The digest column reads "abc" in form 0 and is empty in forms 1 and 2, yet its tabs remain,
    // so the column positions are the same for all forms.
    EXPECT_NE(out.find("4\t0\t3\t" + std::string(form == 0 ? "abc" : "") + "\t" +
                       std::to_string(StringHash("abc")) + "\t中文/名字.bundle\t1\t"),
              std::string::npos)
        << out;
    // A damaged file is a clear failure.
    test::PatchFolders::Write(path, std::string("\x01\x02", 2));
    // RunTool appends, so without this a failure message would also show the earlier dump.
    out.clear();
    EXPECT_EQ(RunTool(Respack() + " list dump --format V" + std::to_string(form) + " " + path, &out), 1)
        << out;
}

// Each of the two tests runs once per form, six runs in all.
INSTANTIATE_TEST_SUITE_P(AllFormats, ListInterop, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace angler
