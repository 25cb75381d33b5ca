// End to end: the packed sample game's updater stage runs a real update pass against a loopback
// resource server holding the sample's next version (laid out by samples/game/server/layout): the
// first run downloads the changed bundle and the game loads the new text from it, a second run with
// the same persistent folder finds nothing to do; with the server gone or its list missing the error
// text reaches the updater script and the game still boots on the installed resources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/ProcessRun.h"
#include "testing/Resserve.h"
#include "foundation/util/StringUtils.h"
#include "testing/TempDir.h"

namespace angler {
namespace {


using test::Exec;
using test::ProcessRun;

const std::string kSample = std::string(ANGLER_SOURCE_DIR) + "/samples/game";
const std::string kNewWelcome = "welcome.txt = \"Welcome to the quiet lake. The herons are back.\"";
const std::string kOldWelcome = "welcome.txt = \"Welcome to the quiet lake.\"";

std::string Base64(const std::string& text) { return Vmx::StringUtils::StringToBase64(text); }

// Runs the package with the Windows player's rules and the AppConfig argument naming the server.
ProcessRun RunWithServer(const std::string& pkg, const std::string& baseUrl, const std::string& version) {
    const std::string json = "{\"server\":\"" + baseUrl + "\",\"version\":\"" + version + "\"}";
    // The Windows form carries one trailing character after the Base64 text.
    return Exec(std::string(ANGLER_PLAYER) + " --package " + pkg + " --platform windows --fps 60 'AppConfig:" +
                Base64(json) + "\"'");
}

void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << output;
        at = found;
    }
}

class UpdatePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessRun pack = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + pkg_);
        ASSERT_EQ(pack.code, 0) << pack.output;
        ProcessRun layout =
            Exec(kSample + "/server/layout " + std::string(ANGLER_RESPACK) + " " + serverRoot_);
        ASSERT_EQ(layout.code, 0) << layout.output;
    }

    test::TempDir dir_{"angler-update"};
    const std::string pkg_ = dir_.Join("pkg");
    const std::string serverRoot_ = dir_.Join("server");
};

TEST_F(UpdatePassTest, FirstRunDownloadsTheChangeAndTheSecondFindsNothing) {
    test::Resserve server(serverRoot_);
    const std::string base = server.Url("/");

    ProcessRun first = RunWithServer(pkg_, base, "0.1");
    EXPECT_EQ(first.code, 0) << first.output;
    ExpectInOrder(first.output, {
                                    "[updater] main(true)",
                                    "[updater] checking " + base + " for version 0.1",
                                    "[updater] state UpdateServerVersion",
                                    "[updater] state CreateDownloader",
                                    "[updater] found 1 files",
                                    "[updater] state ShowUpdateInfo",
                                    "[updater] state DownloadWebFiles",
                                    "[updater] update done: 1 files; CheckFinished",
                                    "[game] loaded from a bundle: " + kNewWelcome,
                                    "[game] 5 seconds on the lake; quitting",
                                });
    // Only the changed bundle travelled; it sits in the persistent copy of the resource tree.
    EXPECT_NE(first.output.find("Beginning to download file : lake/res/common.bundle"), std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("Beginning to download file : lake/res/fish.bundle"), std::string::npos);

    ProcessRun second = RunWithServer(pkg_, base, "0.1");
    EXPECT_EQ(second.code, 0) << second.output;
    ExpectInOrder(second.output, {
                                     "[updater] state CreateDownloader",
                                     "[updater] up to date, nothing to download; CheckFinished",
                                     "[game] loaded from a bundle: " + kNewWelcome,
                                     "[game] 5 seconds on the lake; quitting",
                                 });
    EXPECT_EQ(second.output.find("[updater] found"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("Beginning to download file"), std::string::npos) << second.output;
}

TEST_F(UpdatePassTest, AFailedPassReachesTheScriptAndTheGameStillBoots) {
    std::string goneBase;
    {
        test::Resserve gone(serverRoot_);
        goneBase = gone.Url("/");
    }
    test::Resserve server(serverRoot_);
    struct Case {
        const char* what;
        std::string base;
        std::string version;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"server not running", goneBase, "0.1", "0.1/Version.bytes Error : Cannot connect"},
        {"no list for that version", server.Url("/"), "9.9", "9.9/Version.bytes Error : HTTP/1.1 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessRun run = RunWithServer(pkg_, c.base, c.version);
        EXPECT_EQ(run.code, 0) << run.output;
        ExpectInOrder(run.output, {
                                      "[updater] update failed: ",
                                      c.error,
                                      "; starting with the installed resources; CheckFinished",
                                      "[game] loaded from a bundle: " + kOldWelcome,
                                      "[game] 5 seconds on the lake; quitting",
                                  });
        EXPECT_EQ(run.output.find("[updater] update done"), std::string::npos) << run.output;
    }
}

TEST_F(UpdatePassTest, WithoutAServerTheUpdaterSkipsTheCheck) {
    ProcessRun run = Exec(std::string(ANGLER_PLAYER) + " --package " + pkg_ + " --platform windows --fps 60");
    EXPECT_EQ(run.code, 0) << run.output;
    ExpectInOrder(run.output, {"[updater] no update server; CheckFinished", "[game] loaded from a bundle: " + kOldWelcome});
}


}  // namespace
}  // namespace angler
