// angler --stats: the statistics block as plain console lines once a second of stepped time; the
// option takes no value.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/LauncherPackage.h"
#include "testing/ProcessRun.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

TEST(AnglerStatsTest, PrintsTheBlockOnceASecondAndRefusesAValue) {
    test::TempDir dir("angler-stats");
    LauncherPackageContents contents;
    contents.startupSource = "print('booted')";
    LauncherPackage::Write(dir.Join("pkg"), contents);
    test::ProcessRun r = test::Exec("(" + std::string(ANGLER_PLAYER) + " --package " + dir.Join("pkg") +
                                    " --frames 25 --dt 0.1 --stats 2>/dev/null)");
    EXPECT_EQ(r.code, 0) << r.output;
    int fpsLines = 0, channelLines = 0, tagged = 0;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("stats: ", 0) != 0) continue;
        fpsLines += line.find("FPS (") != std::string::npos;
        channelLines += line.find("渠道号:") != std::string::npos;
        tagged += line.find('<') != std::string::npos;
    }
    EXPECT_EQ(fpsLines, 2) << r.output;  // at 1 s and 2 s
    EXPECT_EQ(channelLines, 2);
    EXPECT_EQ(tagged, 0);

    test::ProcessRun bad = test::Exec("(" + std::string(ANGLER_PLAYER) + " --package " + dir.Join("pkg") +
                                      " --stats=1 2>&1 >/dev/null)");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
    EXPECT_NE(bad.output.find("unknown option --stats=1"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace angler
