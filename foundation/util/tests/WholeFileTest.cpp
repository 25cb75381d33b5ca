// WholeFile: capped whole-file reads over real files; sparse files stand for huge ones (made at
// once, no disk used), so each refusal is checked by its text, never by its time.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/util/WholeFile.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// Checks that a read succeeds at its cap, is refused one byte above it, and names path, size and
// cap in the refusal. Caps are process-wide settings, so the fixture resets them after each test.
// Missing files and folders must fail in ways the caller can tell apart. The constant is built
// from a uint64_t because 2 << 30 does not fit a 32-bit int.
constexpr uint64_t kHuge = uint64_t{2} << 30;  // 2 GiB, sparse

class WholeFileTest : public ::testing::Test {
protected:
    void TearDown() override { WholeFile::ResetCaps(); }
    test::TempDir dir_;
};

TEST_F(WholeFileTest, ReadsUpToTheCapAndRefusesAboveItByTheFilesSize) {
    const std::string small = dir_.WriteFile("small.txt", "12345");
    const std::string huge = dir_.WriteFile("huge.bin", "");
    // Grows the empty file to its full length without writing any data.
    fs::resize_file(huge, kHuge);
    struct Case {
        std::string path;
        uint64_t cap;
        std::string expectedError;  // empty: read
    };
    // The cap is inclusive: 5 bytes pass a cap of 5 and fail a cap of 4.
    const std::vector<Case> cases = {
        {small, 5, ""},
        {small, 4, small + " is 5 bytes, above the cap of 4 bytes"},
        {huge, WholeFile::kDefaultListCap, huge + " is 2147483648 bytes, above the cap of 268435456 bytes"},
        {huge, WholeFile::kDefaultConfigCap, huge + " is 2147483648 bytes, above the cap of 16777216 bytes"},
    };
    for (const auto& c : cases) {
        auto r = WholeFile::Read(c.path, c.cap);
        EXPECT_EQ(r.error, c.expectedError) << c.path << " cap " << c.cap;
        EXPECT_EQ(r.bytes.has_value(), c.expectedError.empty()) << c.path;
        EXPECT_FALSE(r.missing);
        // The size check alone must give the same text as the read, or nothing where the read
        // succeeds.
        auto refusal = WholeFile::CheckSize(c.path, c.cap);
        EXPECT_EQ(refusal.value_or(""), c.expectedError) << c.path;
    }
    EXPECT_EQ(fs::file_size(huge), kHuge);  // left as it was
    // The error pointer may be null when the caller wants no reason.
    auto text = WholeFile::ReadText(small, WholeFile::Cap::Config, nullptr);
    EXPECT_EQ(text, "12345");
}

TEST_F(WholeFileTest, CapsAreSettingsAndMissingFilesAreToldApart) {
    EXPECT_EQ(WholeFile::CapBytes(WholeFile::Cap::Config), uint64_t{16} << 20);
    EXPECT_EQ(WholeFile::CapBytes(WholeFile::Cap::List), uint64_t{256} << 20);
    const std::string list = dir_.WriteFile("list.txt", std::string(100, 'x'));
    // One below the file's 100 bytes, so the changed cap alone causes the refusal.
    WholeFile::SetCapBytes(WholeFile::Cap::List, 99);
    auto r = WholeFile::Read(list, WholeFile::Cap::List);
    EXPECT_EQ(r.error, list + " is 100 bytes, above the cap of 99 bytes");
    EXPECT_TRUE(WholeFile::Read(list, WholeFile::Cap::Config));  // the other cap is unchanged

    std::string error;
    bool missing = false;
    EXPECT_FALSE(WholeFile::ReadText(dir_.Join("none.txt"), WholeFile::Cap::Config, &error, &missing));
    EXPECT_TRUE(missing);
    EXPECT_NE(error.find(dir_.Join("none.txt")), std::string::npos) << error;
    // Even a cap of 0 brings no refusal for a missing file; only the read reports it.
    EXPECT_FALSE(WholeFile::CheckSize(dir_.Join("none.txt"), 0));  // left to the read

    // A folder fails with its own reason and must not count as missing.
    auto folder = WholeFile::Read(dir_.path(), WholeFile::Cap::Config);
    EXPECT_FALSE(folder);
    EXPECT_FALSE(folder.missing);
    EXPECT_NE(folder.error.find("it is a folder, not a file"), std::string::npos) << folder.error;
}

}  // namespace
}  // namespace angler
