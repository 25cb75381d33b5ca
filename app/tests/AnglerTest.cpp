// Runs the angler program on packages laid out in the test: a good package boots to the launch
// stage and exits 0; a wrong startup key or a missing startup script exits non-zero with a message;
// a bad command line or a folder that is not a package is one line on stderr and creates nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "shell/LauncherPackage.h"
#include "testing/ProcessRun.h"
#include "testing/TempDir.h"
#include "tools/tests/ToolRun.h"

namespace angler {
namespace {

using RunResult = test::ProcessRun;

RunResult RunPlayer(const std::string& args) { return test::Exec(std::string(ANGLER_PLAYER) + " " + args); }

TEST(AnglerTest, BootsAPackageToTheLaunchStageAndExitsZero) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    layout.startupSource = "print('startup script ran: ' .. tostring(CS.Launcher.Instance ~= nil))";
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 10 --dt 0.033");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("launch stage"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("startup script ran: true"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("stopped after 10 frames"), std::string::npos) << r.output;
    // The daily log goes to the persistent folder's "logs/".
    EXPECT_TRUE(dir.Exists("pkg/persistent/logs"));
}

TEST(AnglerTest, BootsAStartupScriptSealedByRespack) {
    test::TempDir dir("angler-app");
    dir.WriteFile("pkg/launcher.json", R"({"StartupScript": "boot"})");
    dir.WriteFile("pkg/streaming/src/dirs.txt", "vmx\nfish01\n");
    const std::string plain = dir.WriteFile("boot.lua", "print('sealed by respack')");
    std::filesystem::create_directories(dir.Join("pkg/builtin"));
    std::string cmd = std::string(ANGLER_RESPACK) + " envelope seal --name boot --no-header " + plain + " " +
                      dir.Join("pkg/builtin/boot");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 3");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("sealed by respack"), std::string::npos) << r.output;
}

TEST(AnglerTest, StopsWhenTheGameQuits) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    layout.startupSource = "CS.ApplicationHelper.Quit()";
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 100");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("stopped after 1 frames"), std::string::npos) << r.output;
    // On the clock too.
    RunResult clocked = RunPlayer("--package " + dir.Join("pkg"));
    EXPECT_EQ(clocked.code, 0) << clocked.output;
    EXPECT_NE(clocked.output.find("stopped after"), std::string::npos) << clocked.output;
}

TEST(AnglerTest, ScriptsLogAndTheirDestroyCallbacksRunWhenTheGameQuits) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    layout.startupSource = R"(
CS.Log.Info('the script logs through {0}', {'CS.Log'})
CS.ApplicationHelper.AddLuaDestroyFunc('farewell', function()
  print('destroy callback ran: ' .. tostring(CS.Launcher.Instance ~= nil))
end)
CS.ApplicationHelper.Quit()
)";
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 100");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("destroy callback ran: true"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[INFO]: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the script logs through CS.Log"), std::string::npos) << r.output;
    // Before the program's last line, so during the quit and not after it.
    EXPECT_LT(r.output.find("destroy callback ran"), r.output.find("stopped after")) << r.output;
}

TEST(AnglerTest, WrongStartupKeyFailsClearly) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    layout.startupSource = "print('never')";
    layout.startupKeyName = "another-name";
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 10");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("boot failed"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("could not be deciphered"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("never"), std::string::npos) << r.output;
}

TEST(AnglerTest, MissingStartupScriptFailsClearly) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    layout.writeStartup = false;
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") + " --frames 10");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("startup script \"launch\" is missing"), std::string::npos) << r.output;
}

TEST(AnglerTest, UsageErrors) {
    for (const char* args : {"", "--frames x --package .", "--platform ios --package .", "--bogus",
                             "--package . --capture", "--package . --capture shot.jpg",
                             "--package . --capture a.png --screen 0x10", "--package . --capture a.png --screen 640",
                             "--package . --capture a.png --screen 640x99999", "--package . --screen 640x360"}) {
        RunResult r = RunPlayer(args);
        EXPECT_EQ(r.code, 2) << args << r.output;
        EXPECT_NE(r.output.find("usage:"), std::string::npos) << args;
    }
    RunResult missing = RunPlayer("--package /nonexistent/angler/pkg --frames 1");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("package folder not found"), std::string::npos);
}

TEST(AnglerTest, BadCommandLinesAndNonPackagesCreateNothing) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    LauncherPackage::Write(dir.Join("pkg"), layout);
    dir.WriteFile("notpkg/readme.txt", "just a folder");
    dir.WriteFile("afile", "not a folder");
    const std::string pkg = " --package " + test::ShellWord(dir.Join("pkg"));
    struct Case {
        std::string args;
        int code;
        std::string says;  // a part of the stderr line
    } cases[] = {
        {"--frames 1e10" + pkg, 2, "--frames needs a whole number from 0 to 2147483647"},
        {"--frames nan" + pkg, 2, "--frames needs a whole number"},
        {"--frames inf" + pkg, 2, "--frames needs a whole number"},
        {"--frames 2147483648" + pkg, 2, "--frames needs a whole number"},
        {"--frames -1" + pkg, 2, "--frames needs a whole number"},
        {"--frames 1.5" + pkg, 2, "--frames needs a whole number"},
        {"--frames ' 5'" + pkg, 2, "--frames needs a whole number"},
        {"--frames" + pkg, 2, "--frames needs a whole number"},
        {"--dt nan" + pkg, 2, "--dt needs seconds in (0, 10]"},
        {"--dt inf" + pkg, 2, "--dt needs seconds"},
        {"--dt 1e-400" + pkg, 2, "--dt needs seconds"},
        {"--dt 0x1p-3" + pkg, 2, "--dt needs seconds"},
        {"--fps -inf" + pkg, 2, "--fps needs a rate in (0, 1000]"},
        {"--fps 1e400" + pkg, 2, "--fps needs a rate"},
        {"--platform ios" + pkg, 2, "unknown platform 'ios'"},
        {"--bogus" + pkg, 2, "unknown option --bogus"},
        {"--frames 1", 2, "--package DIR is required"},
        {"--frames 1 --package " + test::ShellWord(dir.Join("notpkg")), 1, "package has no launcher.json"},
        {"--frames 1 --package " + test::ShellWord(dir.Join("afile")), 1, "package folder not found"},
        {"--frames 1 --package " + test::ShellWord(dir.Join("missing")), 1, "package folder not found"},
    };
    auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) names.insert(e.path().string());
        return names;
    };
    const auto before = listing();
    for (const auto& c : cases) {
        test::ToolRun r = test::RunTool(std::string(ANGLER_PLAYER) + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(test::LineCount(r.err), 1u) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("angler: ", 0), 0u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(listing(), before) << c.args;
    }
}

TEST(AnglerTest, WindowsRulesReadTheAppConfigArgument) {
    test::TempDir dir("angler-app");
    LauncherPackageContents layout;
    // "AppConfig:" + Base64 of {"a":1} + one trailing character (the Windows player form).
    layout.startupSource = "print('cmd=' .. CommandLine)";
    LauncherPackage::Write(dir.Join("pkg"), layout);
    RunResult r = RunPlayer("--package " + dir.Join("pkg") +
                            " --frames 2 --platform windows 'AppConfig:eyJhIjoxfQ==\"'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("cmd={\"a\":1}"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace angler
