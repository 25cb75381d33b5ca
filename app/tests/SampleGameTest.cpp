// End to end: packs samples/game with `respack package` and boots it with the angler program on the
// clock through the launch, updater and game stages until the sample quits; also the package
// command's refusal to replace a folder that is not a package, and its loose-module option.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/TempDir.h"

namespace angler {
namespace {

#ifdef ANGLER_RESPACK

struct ProcessRun {
    int code = -1;
    std::string output;
};

ProcessRun Exec(const std::string& cmd) {
    ProcessRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string kSample = std::string(ANGLER_SOURCE_DIR) + "/samples/game";

TEST(SampleGameTest, PackedSampleBootsThroughAllThreeStagesAndQuits) {
    test::TempDir dir("angler-sample");
    const std::string pkg = dir.Join("pkg");
    ProcessRun pack = Exec(std::string(ANGLER_RESPACK) + " package " + kSample + " " + pkg);
    ASSERT_EQ(pack.code, 0) << pack.output;
    ProcessRun run = Exec(std::string(ANGLER_PLAYER) + " --package " + pkg +
                   " --platform windows --fps 60 --package-load-types");
    EXPECT_EQ(run.code, 0) << run.output;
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

#endif

}  // namespace
}  // namespace angler
