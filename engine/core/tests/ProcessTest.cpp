// Tests of the child-process runner against the test tree's own child program.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Process.h"

namespace engine {
namespace {

const std::string kChild = ANGLER_BINARY_DIR "/testing/angler_test_child";

TEST(ProcessTest, ExitCodeOutputAndALargeErrorStreamAreAllCollected) {
    // 4 MiB on standard error is far past a pipe's buffer: only a parent that drains it sees the end.
    ProcessResult r = Process::Run({kChild, {"streams", "hello out", std::to_string(4 << 20), "3"}, {}});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.standardOutput, "hello out");
    EXPECT_EQ(r.standardError.size(), size_t{4} << 20);
    EXPECT_EQ(r.standardError.find_first_not_of('e'), std::string::npos);
}

TEST(ProcessTest, ArgumentsReachTheChildUnchanged) {
    const std::vector<std::string> args = {"a \"quoted\" word", "x; rm -rf /tmp/nothing", "$(id)", "", "'single'", "back\\slash"};
    std::vector<std::string> all = {"args"};
    all.insert(all.end(), args.begin(), args.end());
    ProcessResult r = Process::Run({kChild, all, {}});
    ASSERT_TRUE(r.started) << r.error;
    std::string expected;
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(r.standardOutput, expected);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ProcessTest, WorkingFolderAndStartFailures) {
    const std::string dir = std::filesystem::temp_directory_path().string();
    ProcessResult r = Process::Run({kChild, {"pwd"}, dir});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(std::filesystem::canonical(r.standardOutput), std::filesystem::canonical(dir));
    ProcessResult missing = Process::Run({"angler-no-such-program-here", {}, {}});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("cannot start angler-no-such-program-here"), std::string::npos) << missing.error;
    EXPECT_FALSE(Process::Run({"", {}, {}}).started);
}

}  // namespace
}  // namespace engine
