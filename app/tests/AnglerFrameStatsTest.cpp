// angler --frame-stats: the one summary line on standard output after stepped frames and after
// frames on the clock, its every figure parsed; the option takes no value.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "testing/ProcessRun.h"
#include "shell/LauncherPackage.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

// The program's standard output only (its standard error is dropped).
test::ProcessRun RunForStdout(const std::string& args) {
    return test::Exec("(" + std::string(ANGLER_PLAYER) + " " + args + " 2>/dev/null)");
}

// "frame-stats: k=v k=v ..." -> {k: v}; empty when no such line is there (or it is malformed).
std::map<std::string, double> ParseStatsLine(const std::string& output, int* lines) {
    std::map<std::string, double> fields;
    std::istringstream in(output);
    std::string line;
    *lines = 0;
    while (std::getline(in, line)) {
        if (line.rfind("frame-stats: ", 0) != 0) continue;
        ++*lines;
        std::istringstream words(line.substr(13));
        std::string word;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0) return {};
            size_t used = 0;
            std::string value = word.substr(eq + 1);
            double v = 0;
            try {
                v = std::stod(value, &used);
            } catch (...) {
                return {};
            }
            if (used != value.size()) return {};
            fields[word.substr(0, eq)] = v;
        }
    }
    return fields;
}

TEST(AnglerFrameStatsTest, PrintsOneParsableLineAtTheEnd) {
    test::TempDir dir("angler-frame-stats");
    LauncherPackageContents stays;
    stays.startupSource = "print('booted')";
    LauncherPackage::Write(dir.Join("stays"), stays);
    LauncherPackageContents quits;
    quits.startupSource = "CS.ApplicationHelper.Quit()";
    LauncherPackage::Write(dir.Join("quits"), quits);
    struct Case {
        std::string args;
        int frames;  // -1: at least one
    } cases[] = {
        {"--package " + dir.Join("stays") + " --frames 12 --dt 0.02 --frame-stats", 12},
        {"--frame-stats --package " + dir.Join("quits") + " --fps 1000", -1},  // on the clock
    };
    const char* keys[] = {"wall_median_ms", "wall_p95_ms", "wall_worst_ms", "cpu_median_ms", "cpu_p95_ms", "cpu_worst_ms"};
    for (const auto& c : cases) {
        test::ProcessRun r = RunForStdout(c.args);
        EXPECT_EQ(r.code, 0) << c.args << "\n" << r.output;
        int lines = 0;
        std::map<std::string, double> f = ParseStatsLine(r.output, &lines);
        EXPECT_EQ(lines, 1) << r.output;
        ASSERT_EQ(f.size(), 7u) << r.output;
        if (c.frames >= 0) {
            EXPECT_EQ(f["frames"], c.frames) << r.output;
        } else {
            EXPECT_GE(f["frames"], 1) << r.output;
        }
        for (const char* k : keys) EXPECT_GE(f[k], 0.0) << k;
        EXPECT_LE(f["wall_median_ms"], f["wall_p95_ms"]);
        EXPECT_LE(f["wall_p95_ms"], f["wall_worst_ms"]);
        EXPECT_LE(f["cpu_median_ms"], f["cpu_p95_ms"]);
        EXPECT_LE(f["cpu_p95_ms"], f["cpu_worst_ms"]);
    }
    // Without the option there is no line; with a value it is a usage error.
    int lines = 0;
    ParseStatsLine(RunForStdout("--package " + dir.Join("stays") + " --frames 2").output, &lines);
    EXPECT_EQ(lines, 0);
    test::ProcessRun bad = test::Exec(std::string(ANGLER_PLAYER) + " --package " + dir.Join("stays") + " --frame-stats=1");
    EXPECT_EQ(bad.code, 2) << bad.output;
    EXPECT_NE(bad.output.find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace angler
