// End to end, faults on the second update path (the bundle version manager): the sample's second
// package variant updates 40 generated files over the in-process loopback server while one file
// meets a fault rule. A fault that passes (a 500 reply, a cut body, a short delay) ends in success
// after retries with every file installed; a lasting one (always 404, always a wrong byte) fails the
// update after the retry budget (2 + retries attempts) with that file in the updater's error line
// and each attempt's reason logged, and the game still starts. A failed update over an installed version leaves the installed files
// and both lists byte for byte as they were.
// Cases run side by side, each with its own folder (package copy, player output), server and player.
// Does not kill the player (SecondPathKillTest does) or time the pass (bench/ does).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/UpdateTree.h"
#include "foundation/util/MD5Helper.h"
#include "testing/Files.h"
#include "testing/Resserve.h"
#include "testing/TempDir.h"
#include "version/VersionBase.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using Fault = tools::ResFault;

constexpr int kFiles = 40;
constexpr int kRetries = 2;
const char* const kDone = "[updater] update done: 40 files; CheckFinished";
const char* const kFailed = "[updater] update failed: ";
const char* const kBooted = "[game] 1 seconds on the lake; quitting";

struct Rule {
    Fault fault;
    int first = 1;
    int count = -1;  // < 0: every request from `first` on
};

struct FaultCase {
    const char* what;
    std::vector<Rule> rules;
    bool fails;
    uint64_t requests;   // requests the server saw for the target
    // fails: the reason each failed attempt logs ("[下载] OnDownloadFailure -- >" + it); the
    // scripts' error line carries the staged path and "DL_File_Error".
    const char* reason;
};

// Every persistent entry of the list at `list` is on disk under `root` with its size and MD5.
std::string ListProblems(const std::string& root, const std::string& list) {
    VersionBase v;
    if (!v.Load(list, false)) return list + " is missing or does not parse";
    std::string problems;
    for (const auto& [name, e] : v.m_LocalResourceInfos) {
        if (!e || e->m_loadType != 1) continue;
        const std::string path = root + "/" + name;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (ec || static_cast<int64_t>(size) != e->m_Length || MD5Helper::ComputeFileMD5(path, true) != e->m_md5)
            problems += name + " is not whole on disk\n";
    }
    return problems;
}

class SecondPathFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("angler-second-faults");
        tree_ = new test::UpdateTree(
            test::MakeUpdateTree(dir_->Join("tree"), "--files " + std::to_string(kFiles) + " --modules 2 --bundle-path"));
    }
    static void TearDownTestSuite() {
        delete tree_;
        delete dir_;
        tree_ = nullptr;
        dir_ = nullptr;
    }
    static const test::GeneratedFile& Target() { return tree_->files[tree_->files.size() / 2]; }
    static std::string Command(const std::string& package, test::Resserve& server) {
        return test::PlayerCommand(package, "{\"server\":\"" + server.Url("/") +
                                                "\",\"version\":\"0.1\",\"modules\":[1,2],\"play\":1,\"retries\":" +
                                                std::to_string(kRetries) + "}");
    }

    static test::TempDir* dir_;
    static test::UpdateTree* tree_;
};

test::TempDir* SecondPathFaultsTest::dir_ = nullptr;
test::UpdateTree* SecondPathFaultsTest::tree_ = nullptr;

TEST_F(SecondPathFaultsTest, PassingFaultsSucceedAfterRetriesAndLastingOnesFailClearly) {
    ASSERT_EQ(tree_->files.size(), static_cast<size_t>(kFiles));
    const std::vector<FaultCase> cases = {
        {"status 500 once", {{Fault{.status = 500}, 1, 1}}, false, 2, nullptr},
        {"body cut after 1000 bytes once", {{Fault{.resetAfterBytes = 1000}, 1, 1}}, false, 2, nullptr},
        {"a short delay", {{Fault{.delayMs = 300}, 1, -1}}, false, 1, nullptr},
        {"always 404", {{Fault{.status = 404}, 1, -1}}, true, 2 + kRetries, "HTTP/1.1 404 Not Found"},
        {"always a wrong byte", {{Fault{.wrongByteAt = 10}, 1, -1}}, true, 2 + kRetries, "HashError: Url: "},
    };
    struct Lane {
        std::unique_ptr<test::TempDir> dir;
        std::string package;
        std::unique_ptr<test::Resserve> server;
        std::unique_ptr<test::PlayerProcess> player;
    };
    const std::string target = Target().name;
    std::vector<Lane> lanes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        Lane& l = lanes[i];
        l.dir = std::make_unique<test::TempDir>("angler-second-fault-case");
        l.package = l.dir->Join("pkg");
        fs::copy(tree_->bundlePackage, l.package, fs::copy_options::recursive);
        l.server = std::make_unique<test::Resserve>(tree_->bundleServer);
        for (const Rule& r : cases[i].rules) l.server->server().AddFault("/0.1/" + target, r.fault, r.first, r.count);
        l.player = std::make_unique<test::PlayerProcess>(Command(l.package, *l.server), l.dir->Join("out.txt"));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const FaultCase& c = cases[i];
        Lane& l = lanes[i];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(l.player->Wait(50), 0) << l.player->Output();
        const std::string out = l.player->Output();
        const std::string local = l.package + "/windows_ab/src";
        EXPECT_NE(out.find(kBooted), std::string::npos) << out;
        EXPECT_EQ(l.server->server().RequestCount("/0.1/" + target), c.requests) << out;
        for (const auto& f : tree_->files)
            if (f.name != target) EXPECT_LE(l.server->server().RequestCount("/0.1/" + f.name), 1u) << f.name;
        EXPECT_EQ(ListProblems(local, local + "/ResourceList.bytes"), "");
        if (!c.fails) {
            EXPECT_NE(out.find(kDone), std::string::npos) << out;
            EXPECT_EQ(MD5Helper::ComputeFileMD5(local + "/" + target, true),
                      MD5Helper::ComputeFileMD5(tree_->bundleServer + "/0.1/" + target, true));
            continue;
        }
        // The updater's error line names the file; each failed attempt logged why, with the URL
        // when the bytes were wrong; nothing is reported as done.
        const size_t failed = out.find(kFailed);
        ASSERT_NE(failed, std::string::npos) << out;
        const std::string line = out.substr(failed, out.find('\n', failed) - failed);
        EXPECT_NE(line.find(std::string(kFailed) + l.package + "/ResCache/" + target + " DL_File_Error"),
                  std::string::npos)
            << line;
        int reasons = 0;
        const std::string logged = std::string("[下载] OnDownloadFailure -- >") + c.reason;
        for (size_t at = out.find(logged); at != std::string::npos; at = out.find(logged, at + 1)) {
            ++reasons;
            if (std::string(c.reason).rfind("HashError", 0) == 0)
                EXPECT_NE(out.substr(at, out.find('\n', at) - at).find("/0.1/" + target), std::string::npos);
        }
        EXPECT_EQ(reasons, static_cast<int>(c.requests)) << out;
        EXPECT_NE(line.find("; starting with the installed resources; CheckFinished"), std::string::npos) << line;
        EXPECT_EQ(out.find("[updater] update done"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(local + "/" + target)) << "a failed file was installed";
    }
}

// An installed version, then a next one (same names, other bytes) whose one file always fails: the
// installed files and both lists stay as they were.
TEST_F(SecondPathFaultsTest, AFailedUpdateLeavesTheInstalledVersionAsItWas) {
    test::TempDir here("angler-second-fault-installed");
    const std::string package = here.Join("pkg");
    const std::string local = package + "/windows_ab/src";
    fs::copy(tree_->bundlePackage, package, fs::copy_options::recursive);
    {
        test::Resserve server(tree_->bundleServer);
        test::PlayerProcess install(Command(package, server), here.Join("install.txt"));
        ASSERT_EQ(install.Wait(50), 0) << install.Output();
        ASSERT_NE(install.Output().find(kDone), std::string::npos) << install.Output();
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(local))
        if (entry.is_regular_file()) before[fs::relative(entry.path(), local).string()] = test::ReadFile(entry.path().string());

    // The next version, other bytes for every file, asked for as "0.2" (its list is served there
    // too; the list names the folder its files come from).
    const test::UpdateTree next =
        test::MakeUpdateTree(here.Join("next"), "--files " + std::to_string(kFiles) + " --modules 2 --bundle-path");
    fs::create_directories(next.bundleServer + "/0.2");
    fs::copy_file(next.bundleServer + "/0.1/Version.bytes", next.bundleServer + "/0.2/Version.bytes");
    test::Resserve server(next.bundleServer);
    server.server().AddFault("/0.1/" + Target().name, Fault{.status = 404});
    test::PlayerProcess update(
        test::PlayerCommand(package, "{\"server\":\"" + server.Url("/") +
                                         "\",\"version\":\"0.2\",\"modules\":[1,2],\"play\":1,\"retries\":" +
                                         std::to_string(kRetries) + "}"),
        here.Join("update.txt"));
    ASSERT_EQ(update.Wait(50), 0) << update.Output();
    const std::string out = update.Output();
    // It did download the new files (all but the failing one staged), then failed on that one.
    ASSERT_NE(out.find(std::string(kFailed) + package + "/ResCache/" + Target().name + " DL_File_Error"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(kBooted), std::string::npos) << out;
    EXPECT_EQ(server.server().RequestCount("/0.2/Version.bytes"), 1u);
    EXPECT_EQ(server.server().RequestCount("/0.1/" + Target().name), static_cast<uint64_t>(2 + kRetries));
    int fetched = 0;
    for (const auto& f : next.files) fetched += server.server().RequestCount("/0.1/" + f.name) > 0 ? 1 : 0;
    EXPECT_GT(fetched, 1) << "no other file of the new version was downloaded";

    // The installed set: every file and list as before (the cached server list may be the new one).
    for (const auto& [name, bytes] : before) {
        if (name == "ServerVersion.bytes") continue;
        EXPECT_EQ(test::ReadFile(local + "/" + name), bytes) << name << " changed by a failed update";
    }
    EXPECT_EQ(ListProblems(local, local + "/ResourceList.bytes"), "");
    EXPECT_EQ(ListProblems(local, local + "/Version.bytes"), "");
}

}  // namespace
}  // namespace angler
