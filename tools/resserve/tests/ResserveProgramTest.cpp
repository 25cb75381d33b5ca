// The resserve program as a child process: it announces the address it listens on, serves its root
// to a client, and ends cleanly on SIGTERM; a bad command line (an option value that is not whole
// or not in range, a root that is not a folder, a certificate without its key) is one line on
// stderr and exit 2, and starts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/net/WebRequestUtility.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"
#include "tools/tests/ToolRun.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path().string());
    return names;
}

TEST(ResserveProgram, ChildServerAnswersAndStops) {
    ASSERT_TRUE(fs::is_regular_file(ANGLER_RESSERVE)) << "resserve is not built at " << ANGLER_RESSERVE;
    test::SteppedPlayer player;
    player.folder().WriteFile("www/child.txt", "from the child");
    test::ResserveProcess child(ANGLER_RESSERVE, player.folder().Join("www"));
    auto result = WebRequestUtility::GetSync(child.Url("/child.txt"));
    EXPECT_EQ(result.text, "from the child");
    EXPECT_EQ(child.Stop(), 0);
}

TEST(ResserveProgram, BadCommandLinesAreOneLineAndExitTwo) {
    ASSERT_TRUE(fs::is_regular_file(ANGLER_RESSERVE)) << "resserve is not built at " << ANGLER_RESSERVE;
    test::TempDir dir("angler-resserve-cli");
    dir.WriteFile("www/a.txt", "a");
    dir.WriteFile("file.txt", "not a folder");
    const std::string www = test::ShellWord(dir.Join("www"));
    const std::string root = "--root " + www + " ";
    struct Case {
        std::string args;
        std::string says;  // a part of the stderr line
    } cases[] = {
        {"", "--root is required"},
        {"--root", "--root needs a value"},
        {"--root " + test::ShellWord(dir.Join("missing")), "is not a folder"},
        {"--root " + test::ShellWord(dir.Join("file.txt")), "is not a folder"},
        {root + "--port abc", "--port takes a whole number from 0 to 65535, not 'abc'"},
        {root + "--port 99999", "not '99999'"},
        {root + "--port 65536", "not '65536'"},
        {root + "--port -1", "not '-1'"},
        {root + "--port +80", "not '+80'"},
        {root + "--port ' 80'", "not ' 80'"},
        {root + "--port 80x", "not '80x'"},
        {root + "--port ''", "not ''"},
        {root + "--port 4294967376", "not '4294967376'"},
        {root + "--threads -5", "--threads takes a whole number from 1 to 4096, not '-5'"},
        {root + "--threads 0", "not '0'"},
        {root + "--threads 5000", "not '5000'"},
        {root + "--threads 2.5", "not '2.5'"},
        {root + "--port", "--port needs a value"},
        {root + "--cert " + www, "--cert and --key go together"},
        {root + "--key " + www, "--cert and --key go together"},
        {root + "--bogus", "unknown argument '--bogus'"},
        {root + "extra", "unknown argument 'extra'"},
    };
    const auto before = Listing(dir.path());
    for (const auto& c : cases) {
        // The watchdog only guards the suite against a server that would start and never end.
        test::ToolRun r = test::RunTool("timeout -s KILL 30 " + test::ShellWord(ANGLER_RESSERVE) + " " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(test::LineCount(r.err), 1u) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("resserve: ", 0), 0u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(Listing(dir.path()), before) << c.args;
    }
    // --help is not an error: the usage on stdout.
    test::ToolRun help = test::RunTool(test::ShellWord(ANGLER_RESSERVE) + " --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: resserve --root DIR", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace angler
