// End to end: packs samples/game with `respack package` and boots it with the angler program on the
// clock through the launch, updater and game stages until the sample quits, its fish swimming their
// paths from the packed path bundle, its float played by a Lua component table, and the game
// switching once to its shore scene through the loading screen with a preload list; also the package
// command's refusal to replace a folder that is not a package, its loose-module option, and a broken
// path file failing the run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "testing/ProcessRun.h"
#include "testing/TempDir.h"

namespace angler {
namespace {


using test::Exec;
using test::ProcessRun;

const std::string kSample = std::string(ANGLER_SOURCE_DIR) + "/samples/game";

// The RGBA pixels of a PNG file (empty when it does not decode), its size through w and h.
std::vector<uint8_t> ReadPng(const std::string& path, unsigned& w, unsigned& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> px;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return px;
    image.format = PNG_FORMAT_RGBA;
    px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) px.clear();
    w = image.width;
    h = image.height;
    return px;
}

TEST(SampleGameTest, CaptureWritesTheLastFrameTheCamerasDrewAsAPng) {
    test::TempDir dir("angler-capture");
    const std::string pkg = dir.Join("pkg");
    ProcessRun pack = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + pkg);
    ASSERT_EQ(pack.code, 0) << pack.output;
    const std::string shot = dir.Join("shots/lake.png");
    ProcessRun run = Exec(std::string(ANGLER_PLAYER) + " --package " + pkg + " --frames 60 --dt 0.05 --capture " +
                          shot + " --screen 160x90");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("angler: captured a 160x90 frame to " + shot), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[game] the view is set: the carp sprite is loaded"), std::string::npos) << run.output;
    unsigned w = 0, h = 0;
    std::vector<uint8_t> px = ReadPng(shot, w, h);
    ASSERT_EQ(px.size(), 160u * 90u * 4u);
    auto at = [&](unsigned x, unsigned y) { return &px[(y * w + x) * 4]; };  // y from the top
    // The evening sky at the top, the water at the bottom, the bloomed sun on the right.
    EXPECT_NEAR(at(80, 2)[2], 219, 3);
    EXPECT_NEAR(at(80, 85)[0], 20, 3);
    EXPECT_NEAR(at(80, 85)[2], 128, 3);
    const uint8_t* sun = at(99, 35);
    EXPECT_EQ(sun[0], 255);
    EXPECT_GT(sun[1], 200);
    // A run whose game never reaches a pipeline (a package that stops in the launch stage) has
    // nothing to capture: one line, exit 1, no file.
    ProcessRun none = Exec(std::string(ANGLER_PLAYER) + " --package " + pkg + " --frames 1 --capture " +
                           dir.Join("none.png") + " --screen 16x16");
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("no frame was drawn"), std::string::npos) << none.output;
    EXPECT_FALSE(std::filesystem::exists(dir.Join("none.png")));
}

TEST(SampleGameTest, PackedSampleBootsThroughAllThreeStagesAndQuits) {
    test::TempDir dir("angler-sample");
    const std::string pkg = dir.Join("pkg");
    ProcessRun pack = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + pkg);
    ASSERT_EQ(pack.code, 0) << pack.output;
    // Load types come from the patch system's local list, copied at first start from the package's.
    EXPECT_TRUE(std::filesystem::is_regular_file(pkg + "/streaming/src/ResourceList.bytes"));
    ProcessRun run = Exec(std::string(ANGLER_PLAYER) + " --package " + pkg + " --platform windows --fps 60");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("not exists!!!"), std::string::npos) << run.output;
    // In boot order.
    const char* expected[] = {
        "[launch] startup script running",
        "launch stage",
        "[updater] main(true)",
        "CheckFinished",
        "updater stage",
        "AssetBundleMap:" ,
        "[game] main: the quiet lake opens",
        "[game] loaded from a bundle: welcome.txt = \"Welcome to the quiet lake.\"",
        "game stage",
        "[game] second 1: calm water",
        "[game] second 4: wind from the west",
        "[game] switching to the shore",
        "[loading] the loading screen is up for lake/res/scenes/shore.unity",
        "[loading] 0.0",
        "[loading] 0.4",
        "[loading] 0.8",
        "[loading] 0.9",
        "[loading] 1.0",
        "[game] on the shore: 2 assets preloaded, carp from lake/res/fish.bundle = \"Carp: patient",
        "[game] second 5: calm water",
        "[game] 5 seconds on the lake; quitting",
        "exit 0",
    };
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = run.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << run.output;
        at = found;
    }
    EXPECT_NE(run.output.find("[game] loaded from a bundle (async): carp.txt = \"Carp: patient"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[game] instantiated Boat(Clone)"), std::string::npos) << run.output;

    // The fish: each one's events in the order its path raises them, all before the sample quits.
    EXPECT_TRUE(std::filesystem::is_regular_file(pkg + "/streaming/src/lake/res/fish_curve.bundle"));
    EXPECT_NE(run.output.find("fishline warmup finished, total:3 processed:3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[game] 3 fish in the water"), std::string::npos) << run.output;
    const size_t quit = run.output.find("[game] 5 seconds on the lake; quitting");
    // The float, a Lua component table: Start, a throttled Update every two seconds, and the quit.
    EXPECT_LT(run.output.find("[game] the float lands on the water (Float)\n"), quit) << run.output;
    EXPECT_LT(run.output.find("[game] the float bobs 1\n"), quit) << run.output;
    const size_t reeled = run.output.find("[game] the float is reeled in after ");
    EXPECT_NE(reeled, std::string::npos) << run.output;
    EXPECT_GT(reeled, quit) << run.output;
    const std::vector<std::vector<std::string>> fish = {
        {"minnow swims the path \"shallows\"", "minnow: OnAnim swim", "minnow: OnStayEnter", "minnow: OnPlay",
         "minnow: OnStayExit", "minnow: OnAnim turn", "minnow: OnComplete", "minnow: OnDestroy"},
        {"perch swims the path \"reeds\"", "perch: OnAnim dart", "perch: OnPlay", "perch: OnAnim rest",
         "perch: OnStayEnter", "perch: OnStayExit", "perch: OnComplete", "perch: OnDestroy"},
        {"pike swims the path \"deep\"", "pike: OnAnim lurk", "pike: OnPlay", "pike: OnComplete", "pike: OnDestroy"},
    };
    for (const auto& events : fish) {
        size_t from = 0;
        for (const std::string& e : events) {
            const size_t found = run.output.find("[game] fish " + e + "\n", from);
            ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << e << "\n" << run.output;
            EXPECT_LT(found, quit) << e;
            from = found;
        }
    }
}

TEST(SampleGameTest, PackageRefusesToReplaceAForeignFolderAndCanWriteLooseModules) {
    test::TempDir dir("angler-sample");
    std::filesystem::create_directories(dir.Join("foreign"));
    std::ofstream(dir.Join("foreign/keep.txt")) << "mine";
    ProcessRun refused = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + dir.Join("foreign"));
    EXPECT_EQ(refused.code, 1) << refused.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Join("foreign/keep.txt")));

    ProcessRun loose = Exec(std::string(ANGLER_RESPACK) + " package --loose " + kSample + " " + dir.Join("pkg"));
    ASSERT_EQ(loose.code, 0) << loose.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Join("pkg/streaming/src/vmx/main.luac.bytes")));
    EXPECT_TRUE(std::filesystem::exists(dir.Join("pkg/streaming/src/updater/script/main.luac.bytes")));
    EXPECT_TRUE(std::filesystem::exists(dir.Join("pkg/streaming/src/vmx/config.bytes")));
    // A second run replaces the package it made.
    ProcessRun again = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + dir.Join("pkg"));
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_FALSE(std::filesystem::exists(dir.Join("pkg/streaming/src/vmx/main.luac.bytes")));
}

TEST(SampleGameTest, PackageFailsOnABrokenPathFileAndKeepsTheEarlierPackage) {
    test::TempDir dir("angler-sample");
    namespace fs = std::filesystem;
    const std::string game = dir.Join("game");
    fs::copy(kSample, game, fs::copy_options::recursive);
    ASSERT_EQ(Exec(std::string(ANGLER_RESPACK) + " package " + game + " " + dir.Join("pkg")).code, 0);
    const std::string bundle = dir.Join("pkg/streaming/src/lake/res/fish_curve.bundle");
    ASSERT_TRUE(fs::is_regular_file(bundle));
    const auto size = fs::file_size(bundle);

    std::ofstream(game + "/fishpaths/torn.json") << R"({"ID":9,"Datas":[{"Duration":)";
    ProcessRun broken = Exec(std::string(ANGLER_RESPACK) + " package " + game + " " + dir.Join("pkg"));
    EXPECT_EQ(broken.code, 1) << broken.output;
    EXPECT_NE(broken.output.find("torn.json"), std::string::npos) << broken.output;
    ASSERT_TRUE(fs::is_regular_file(bundle));
    EXPECT_EQ(fs::file_size(bundle), size);
}


}  // namespace
}  // namespace angler
