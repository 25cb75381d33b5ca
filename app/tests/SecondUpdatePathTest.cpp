// End to end, the second update path: the sample packed for the bundle version manager
// (`respack package --bundle-path`: launcher.json's enableDovDw false, the in-package list in that
// manager's form) and that manager's server tree of the sample plus 20 generated files in two
// modules (make-update-tree --bundle-path), served by the in-process loopback server and booted
// twice with the angler program on the clock, with the same persistent folder.
//
// The first run downloads each generated file once, moves it into the persistent folder and lists it
// there with load type 1 and its MD5; the second run finds nothing to do and asks the server for
// nothing.
// Does not inject faults (UpdateFaultsTest does for the first path) or time the pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/UpdateTree.h"
#include "foundation/util/MD5Helper.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"
#include "version/VersionBase.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

const char* const kReady = "[launch] the bundle version manager is ready";

// Each line of `lines` in `output`, in that order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << output;
        at = found + line.size();
    }
}

TEST(SecondUpdatePathTest, SampleUpdatesThenFindsNothingToDo) {
    test::TempDir dir("angler-second-path");
    const test::UpdateTree tree =
        test::MakeUpdateTree(dir.Join("tree"), "--files 20 --modules 2 --bundle-path");
    ASSERT_FALSE(tree.bundlePackage.empty());
    ASSERT_EQ(tree.files.size(), 20u);

    // The package is laid out for this path: the patch facade off, the package's list in the
    // manager's form with every file read from the package.
    EXPECT_NE(test::ReadFile(tree.bundlePackage + "/launcher.json").find("\"enableDovDw\": false"),
              std::string::npos);
    VersionBase inner;
    ASSERT_TRUE(inner.Load(tree.bundlePackage + "/streaming/src/ResourceList.bytes", false));
    EXPECT_GT(inner.GetResCount(), 5);
    for (const auto& [name, e] : inner.m_LocalResourceInfos) EXPECT_EQ(e->m_loadType, 0) << name;

    test::Resserve server(tree.bundleServer);
    const std::string json =
        "{\"server\":\"" + server.Url("/") + "\",\"version\":\"0.1\",\"modules\":[1,2],\"play\":1}";
    const std::string command = test::PlayerCommand(tree.bundlePackage, json);
    const std::string localSrc = tree.bundlePackage + "/windows_ab/src";

    const test::ProcessRun first = test::Exec(command);
    ASSERT_EQ(first.code, 0) << first.output;
    const uint64_t firstRequests = server.server().TotalRequests();
    const test::ProcessRun second = test::Exec(command);
    ASSERT_EQ(second.code, 0) << second.output;
    const std::string welcome = "[game] loaded from a bundle: welcome.txt = \"Welcome to the quiet lake.\"";

    // The manager works. First run: the version check fetches the server's list once, the pass
    // fetches each generated file once, the files are moved into place and listed.
    ExpectInOrder(first.output,
                  {"[launch] update path: the bundle version manager; InitData", "launch stage", kReady,
                   "[updater] checking " + server.Url("/") + " for version 0.1 (bundle version manager)",
                   "updater stage", "[updater] found ", "[updater] downloaded 20 files; moving them into place",
                   "[updater] moved 100%", "[updater] update done: 20 files; CheckFinished", welcome,
                   "game stage", "[game] 1 seconds on the lake; quitting"});
    EXPECT_EQ(server.server().RequestCount("/0.1/Version.bytes"), 1u);
    for (const auto& f : tree.files) EXPECT_EQ(server.server().RequestCount("/0.1/" + f.name), 1u) << f.name;
    EXPECT_EQ(firstRequests, 1u + tree.files.size());

    // The installed lists: "Version.bytes" stamped with the server's numbers, "ResourceList.bytes"
    // with every generated file persistent and whole on disk.
    VersionBase installed;
    ASSERT_TRUE(installed.Load(localSrc + "/Version.bytes", false));
    EXPECT_EQ(installed.ToString(), "0.1");
    VersionBase local;
    ASSERT_TRUE(local.Load(localSrc + "/ResourceList.bytes", false));
    for (const auto& f : tree.files) {
        SCOPED_TRACE(f.name);
        const auto it = local.m_LocalResourceInfos.find(f.name);
        ASSERT_NE(it, local.m_LocalResourceInfos.end());
        EXPECT_EQ(it->second->m_loadType, 1);
        EXPECT_EQ(it->second->m_Length, f.size);
        EXPECT_EQ(it->second->m_md5, MD5Helper::ComputeFileMD5(localSrc + "/" + f.name, true));
    }

    // Second run: the cached server list names the installed version, so nothing is fetched.
    ExpectInOrder(second.output, {kReady, "[updater] up to date, nothing to download; CheckFinished", welcome,
                                  "[game] 1 seconds on the lake; quitting"});
    EXPECT_EQ(second.output.find("[updater] found "), std::string::npos) << second.output;
    EXPECT_EQ(server.server().TotalRequests(), firstRequests);
}


}  // namespace
}  // namespace angler
