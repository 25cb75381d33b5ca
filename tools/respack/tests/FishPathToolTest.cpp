// respack fishpaths edit, end to end: node files in, evened-out path files out, packed by
// `respack fishpaths`, warmed up and played by the swim player, whose fish reaches each waypoint
// at the sum of the Durations before it; the preview driven by the marker files; strict options.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "presentation/fishing/FishPathBundle.h"
#include "presentation/fishing/FishingPlaybackMgr.h"
#include "presentation/fishing/FishingRuntime.h"
#include "shell/EnvHelper.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/SteppedPlayer.h"
#include "testing/TempDir.h"
#include "tools/tests/ToolRun.h"

namespace angler {
namespace {

namespace fs = std::filesystem;
using engine::Vector3;

// These tests drive the built respack program through a shell and check its exit code, its output
// and the files it leaves. Run supplies the program and the fishpaths subcommand, and its argument
// text goes to the shell as it stands, so paths have to pass through P first. Files written
// through dir_ and files the tool writes share one temporary folder. GoogleTest builds a new
// fixture object for each test, so names such as nodes/a.nodes can be used again without clashing.
class FishPathTool : public ::testing::Test {
protected:
    test::ToolRun Run(const std::string& args) {
        return test::RunTool(test::ShellWord(ANGLER_RESPACK) + " fishpaths " + args);
    }
    std::string P(const std::string& rel) const { return test::ShellWord(dir_.Join(rel)); }
    test::TempDir dir_{"fishpath-tool"};
};

TEST_F(FishPathTool, AuthoredPackedAndPlayedReachesEachWaypointAtTheSumOfTheDurationsBefore) {
    // A curved path whose segments differ in length; the authored Durations (1 each) are only the
    // moving time to keep.
    dir_.WriteFile("nodes/curve.nodes",
                   "id 9\ndesc 弯\n"
                   "node 0 0 0 duration 1\n"
                   "node 3 2 0 duration 1 anim turn\n"
                   "node 5 -1 0 duration 1\n"
                   "node 15 0 0\n");
    // The screen size given here has to agree with the one the player gets from
    // SetScreenSizeSource below, because x is scaled by screen shape and the timing is checked
    // against the scaled path.
    test::ToolRun edit = Run("edit " + P("nodes") + " " + P("paths") + " --screen 1920x1080");
    ASSERT_EQ(edit.code, 0) << edit.err;
    EXPECT_NE(edit.out.find("curve.json: 4 nodes, 3 s"), std::string::npos) << edit.out;
    // Parsed with the client's own type, so the file must be readable by the game. The result is
    // kept because its Durations and WayPoints are the expected values for the playback below.
    auto written = FishingDatas::ParseFrom(dir_.ReadFile("paths/curve.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->ID, 9u);
    EXPECT_EQ(written->Desc, "弯");
    EXPECT_EQ(written->Datas[1].AnimationName, "turn");
    EXPECT_EQ(written->Datas[3].WayPoint.x, 15.0f);  // positions as authored
    EXPECT_FLOAT_EQ(written->RealDuration, 3.0f);
    // In straight lines the segments are about 3.61, 3.61 and 10.05 long, 17.26 in all. An even
    // speed over 3 s gives the last one about 3 * 10.05 / 17.26 = 1.75 s, well above the authored
    // 1 s; the curve shifts this a little, hence the loose bound.
    EXPECT_GT(written->Datas[2].Duration, 1.5f);  // the long last segment gets the most time

    test::ToolRun pack = Run(P("paths") + " " + P("root") + " --game deep");
    ASSERT_EQ(pack.code, 0) << pack.err;

    // Time moves in fixed steps of 1/240 s, so the arrival times do not depend on the speed of the
    // machine. The step also sets the tolerance used below.
    test::SteppedPlayer stepped(1.0 / 240.0);
    engine::Tweens::ResetSettings();
    engine::Tweens::AttachTo(stepped.player());
    ResourceLoaderConfig::SetEnabledABMode(true);
    FishingRuntime::Clear();
    FishingRuntime::SetScreenSizeSource([] { return engine::Vector2(1920, 1080); });
    // The source, the screen size and the game name must be in place before Warmup, which fills
    // the dictionary from them. The name "deep" has to match the --game value used for packing.
    FishingRuntime::SetPathSource(std::make_shared<FishPathFileSource>(dir_.Join("root")));
    EnvHelper::SetGameName("deep");
    FishingRuntime::Warmup();
    // The key ends in .bytes although the edited file was curve.json; Create below looks the path
    // up by this packed name.
    ASSERT_EQ(FishingRuntime::DictFishingDatas().count("curve.bytes"), 1u);

    auto root = engine::GameObject::Create("fish");
    engine::GameObject::Create("FishView", root->transform());
    auto player = FishingRuntime::Create(root, "curve.bytes");
    ASSERT_TRUE(player);
    std::vector<float> reached;
    // The handler ignores its argument and notes the engine time, so the size of reached is the
    // number of waypoints announced and each entry is an arrival time.
    player->RegisterEvent("OnScale", [&](const std::string&) { reached.push_back(engine::Time::time()); });
    // Arrivals are compared as differences from this value, so engine time need not start at zero.
    const float start = engine::Time::time();
    player->SetDuration(0.0f);
    // The path lasts 3 s; the extra half second lets the last waypoint be reported despite step
    // rounding.
    stepped.StepSeconds(3.5);

    // Waypoint 0 is the seek's own (its callback during the seek is ignored), then 1 .. 3.
    ASSERT_EQ(reached.size(), 4u);
    float sum = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        // An arrival can be noticed up to one step late, so one step is allowed, plus a little for
        // float rounding in the sums.
        EXPECT_NEAR(reached[i] - start, sum, 1.0 / 240.0 + 1e-4) << "waypoint " << i;
        // And a fish sought to that time stands on the waypoint, as the player shows it.
        ASSERT_TRUE(FishingRuntime::Create(root, "curve.bytes"));
        player->SetDuration(sum);
        const Vector3 at = root->transform()->localPosition();
        // The player shows x scaled by half the screen width over its height, 960 / 1080 = 0.889,
        // so the waypoint authored at x = 15 stands at about 13.33. The y value is not scaled.
        EXPECT_NEAR(at.x, written->Datas[i].WayPoint.x * (960.0f / 1080.0f), 2e-3f) << "waypoint " << i;
        EXPECT_NEAR(at.y, written->Datas[i].WayPoint.y, 2e-3f) << "waypoint " << i;
        // Added after the checks, so waypoint i is compared with the Durations before it: 0 for
        // waypoint 0, and the full 3 s for waypoint 3.
        sum += written->Datas[i].Duration;
    }

    // The runtime, tween, loader and game name settings are static and outlive this test, so they
    // are put back for whatever runs next in the same process.
    FishingRuntime::Clear();
    FishingRuntime::SetPathSource(nullptr);
    FishingRuntime::SetScreenSizeSource(nullptr);
    EnvHelper::SetGameName("");
    ResourceLoaderConfig::SetEnabledABMode(false);
    engine::Tweens::ResetSettings();
}

// Runs the same preview twice: first without the RunNode marker, where the fish must stay on its
// first node, then with it, where the path plays to its end.
TEST_F(FishPathTool, PreviewWaitsForRunNodeAndCleansTheHandOver) {
    dir_.WriteFile("nodes/a.nodes", "node 0 0 0 duration 1\nnode 1 0 0 duration 1\nnode 3 0 0\n");
    // Lies below the folder passed as --project. The markers must be written exactly here for the
    // second run to see them.
    const std::string tmp = "project/Assets/Scripts/Fishing/Tools/FishingPlaybackTmp/";
    test::ToolRun waiting = Run("edit " + P("nodes") + " " + P("paths") + " --preview a --project " + P("project") +
                                " --seconds 1 --lock-rotation");
    ASSERT_EQ(waiting.code, 0) << waiting.err;
    EXPECT_NE(waiting.out.find("preview a: waiting for RunNode, fish at (0, 0, 0)"), std::string::npos)
        << waiting.out;
    EXPECT_FALSE(dir_.Exists(tmp + "FishingTempDatas.bytes"));  // the manager removed the hand-over

    dir_.WriteFile(tmp + "RunNode", "");
    dir_.WriteFile(tmp + "RunNode.meta", "");
    dir_.WriteFile(tmp + "AddNode", "");
    // Four seconds leave room for the 2 s path. At 2000x1000 half the width over the height is 1,
    // so x is not rescaled and the fish ends at the authored 3.
    test::ToolRun played = Run("edit " + P("nodes") + " " + P("paths") + " --preview a --project " + P("project") +
                               " --seconds 4 --dt 0.05 --screen 2000x1000");
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find("preview a: played, fish at (3, 0, 0)"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("OnWaypointChange:   2"), std::string::npos) << played.out;
    // The markers are used up by the run, the .meta companion included, so a later preview would
    // wait again.
    for (const char* f : {"RunNode", "RunNode.meta", "AddNode", "FishingTempDatas.bytes"})
        EXPECT_FALSE(dir_.Exists(tmp + f)) << f;
}

// Exit code 2 stands for a bad command line and 1 for input that was understood but cannot be read
// or used. Both leave stdout empty and put a single line on stderr.
TEST_F(FishPathTool, BadInputAndBadOptionsAreOneLineOnStderr) {
    dir_.WriteFile("nodes/a.nodes", "node 0 0 0\nnode 1 0 0\n");
    dir_.WriteFile("bad/b.nodes", "node 0 0 0\nnode 1 0 0 velocity -2\n");
    // The folder has to exist, so that "no node files" is told apart from the "missing" case,
    // where the folder itself cannot be read.
    fs::create_directories(dir_.Join("empty"));
    struct Case {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"edit", 2, "edit expects NODES and OUT"},
        {"edit " + P("nodes") + " " + P("o") + " --nosuch", 2, "unknown option --nosuch"},
        {"edit " + P("nodes") + " " + P("o") + " --screen 19x", 2, "--screen takes a number"},
        {"edit " + P("nodes") + " " + P("o") + " --screen 0x5", 2, "--screen takes two positive sizes"},
        {"edit " + P("nodes") + " " + P("o") + " --tick", 2, "--tick needs --preview"},
        {"edit " + P("nodes") + " " + P("o") + " --preview a --dt 0", 2, "--dt must be positive"},
        {"edit " + P("nodes") + " " + P("o") + " --preview zz", 2, "--preview names no node file: zz"},
        {"edit " + P("nodes") + " " + P("o") + " --preview", 2, "--preview needs a value"},
        {"edit " + P("bad") + " " + P("o"), 1, "b.nodes: line 2: velocity must be positive"},
        {"edit " + P("empty") + " " + P("o"), 1, "no node files (*.nodes) in"},
        {"edit " + P("missing") + " " + P("o"), 1, "cannot read the folder"},
    };
    for (const auto& c : cases) {
        test::ToolRun r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(test::LineCount(r.err), 1u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(dir_.Exists("o"));  // nothing written by a failed run
}

}  // namespace
}  // namespace angler
