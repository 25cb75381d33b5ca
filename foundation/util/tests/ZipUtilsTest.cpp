// Tests of the zip extraction: a normal archive, hostile entry names, a corrupt entry and a file
// that is no archive, all made in the test with libzip.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/core/Player.h"
#include "foundation/FoundationReset.h"
#include "foundation/util/WholeFile.h"
#include "foundation/util/ZipUtils.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

// Writes a zip holding (name, bytes) entries; a name ending in '/' is a folder entry.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
             zip_uint16_t method = ZIP_CM_DEFLATE) {
    // An ASSERT in this helper returns from the helper only; the calling test goes on.
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << name;
            continue;
        }
        // The last argument of zip_source_buffer, 1, hands the buffer to libzip, which releases it
        // with free, so it must come from malloc. The extra byte keeps the request above zero for
        // an empty entry.
        auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* src = zip_source_buffer(z, copy, bytes.size(), 1);
        const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        ASSERT_GE(idx, 0) << name << ": " << zip_strerror(z);
        // Level 0 asks for the method's default level, not for no compression; ZIP_CM_STORE does
        // that.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), method, 0);
    }
    // The archive is written here, when libzip reads the buffers, so an entry's data must live
    // until this call.
    ASSERT_EQ(zip_close(z), 0);
}

// What one extraction reported, in order of arrival; ended is set by either final callback,
// complete or failure.
struct Unzipped {
    std::vector<std::string> calls;
    bool ended = false;
};

class ZipUtilsTest : public ::testing::Test {
protected:
    Unzipped Unzip(const std::string& zip, const std::string& dest) {
        Unzipped run;
        // The callbacks write through this pointer to a local, so they must be finished before the
        // function returns. That is why it steps until ended is set.
        auto* r = &run;
        auto routine = ZipUtils::UnzipAsync(
            zip, dest, [r](int n) { r->calls.push_back("begin " + std::to_string(n)); },
            [r](int n) { r->calls.push_back("progress " + std::to_string(n)); },
            [r] {
                r->calls.push_back("complete");
                r->ended = true;
            },
            [r] {
                r->calls.push_back("failure");
                r->ended = true;
            });
        engine::StartRoutine(std::move(routine));
        // The step limit turns a routine that never reports its end into a failed test instead of
        // a hang. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(sp.StepUntil([r] { return r->ended; }, 100000));
        return run;
    }
    std::string Read(const std::string& path) {
        std::string error;
        // The cap is given as 1 GiB, apart from the configured caps. Any failed read gives the
        // marker text, which then fails the caller's comparison.
        auto text = WholeFile::ReadText(path, uint64_t{1} << 30, &error);
        return text ? *text : std::string("<missing>");
    }
    test::SteppedPlayer sp;
    test::ResetScope reset;
};

TEST_F(ZipUtilsTest, ANormalArchiveExtractsWithItsReportsInOrder) {
    const std::string zip = sp.folder().Join("a.zip");
    const std::string big(300000, 'z');
    // Four entries, the folder among them, which is why the reports count to 4. One file lies in a
    // nested folder that has no entry of its own.
    MakeZip(zip, {{"readme.txt", "hello"}, {"data/", ""}, {"data/deep/b.bin", big}, {"stored.txt", "plain"}});
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    const std::string dest = sp.folder().Join("out");
    Unzipped run = Unzip(zip, dest);
    // Guards the indexing below. The number of progress reports in between is left open; only the
    // first two and last two calls are fixed.
    ASSERT_GE(run.calls.size(), 4u);
    EXPECT_EQ(run.calls[0], "begin 4");
    EXPECT_EQ(run.calls[1], "progress 0");
    EXPECT_EQ(run.calls[run.calls.size() - 2], "progress 4");
    EXPECT_EQ(run.calls.back(), "complete");
    EXPECT_EQ(Read(dest + "/readme.txt"), "hello");
    EXPECT_EQ(Read(dest + "/data/deep/b.bin"), big);
    EXPECT_EQ(Read(dest + "/stored.txt"), "plain");
    using F = test::LogCapture::From;
    EXPECT_EQ(log.CountStartingWith("[UnzipAsync]----:" + zip + " " + dest, F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("[UnzipAsync] begin:" + zip + " " + dest, F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("[UnzipAsync] complete:" + zip + " " + dest, F::Engine), 1u);
}

TEST_F(ZipUtilsTest, HostileNamesAreRefusedAndTheRestStillExtracts) {
    const std::string zip = sp.folder().Join("evil.zip");
    // Five names must be refused: two climb out through "..", one is absolute, one has a drive
    // letter and one a backslash. The last two entries are good, and "a..b.txt" shows that only a
    // whole ".." part counts.
    MakeZip(zip, {{"../escape.txt", "x"},
                  {"/abs.txt", "x"},
                  {"ok/../../up.txt", "x"},
                  {"c:/drive.txt", "x"},
                  {"back\\slash.txt", "x"},
                  {"good/inner.txt", "fine"},
                  {"a..b.txt", "dots inside a name are fine"}});
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    // One level deeper than needed, so that a name climbing out of the target still lands inside
    // the test's folder, where it can be looked for. "ok/../../up.txt" would end up as
    // deep/up.txt.
    const std::string dest = sp.folder().Join("deep/out");
    Unzipped run = Unzip(zip, dest);
    // Refused entries still count towards the announced total.
    EXPECT_EQ(run.calls.front(), "begin 7");
    EXPECT_EQ(run.calls.back(), "failure");
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "complete"), 0);
    EXPECT_EQ(Read(dest + "/good/inner.txt"), "fine");
    EXPECT_EQ(Read(dest + "/a..b.txt"), "dots inside a name are fine");
    // Nothing outside the target folder, nothing from a refused entry inside it.
    EXPECT_FALSE(fs::exists(sp.folder().Join("deep/escape.txt")));
    EXPECT_FALSE(fs::exists(sp.folder().Join("deep/up.txt")));
    EXPECT_FALSE(fs::exists(sp.folder().Join("up.txt")));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(sp.folder().Join("deep")))
        files += e.is_regular_file();
    // Just the two good files. This also catches a refused name written inside the target in some
    // changed form, such as the drive or backslash one.
    EXPECT_EQ(files, 2u);
    using F = test::LogCapture::From;
    EXPECT_EQ(log.CountStartingWith("[UnzipAsync] failure:", F::Engine), 1u);
    EXPECT_EQ(log.CountContaining("refused entry '../escape.txt'", F::Engine), 1u);
    EXPECT_EQ(log.CountContaining("refused entry", F::Engine), 1u);  // one line, every reason in it
}

TEST_F(ZipUtilsTest, ACorruptEntryLeavesTheOldFileAndNoArchiveFailsBeforeBegin) {
    const std::string zip = sp.folder().Join("crc.zip");
    // Stored without compression, so the 1000 letters stand in the archive as they are and can be
    // found below.
    MakeZip(zip, {{"keep.txt", std::string(1000, 'k')}}, ZIP_CM_STORE);
    // Flip a byte of the stored data: the CRC no longer matches.
    std::string bytes = Read(zip);
    const size_t at = bytes.find(std::string(1000, 'k'));
    ASSERT_NE(at, std::string::npos);
    // Replaces one byte in place, so sizes and offsets in the archive still hold and only the
    // checksum is off.
    bytes[at + 10] = 'X';
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // extraction opens the file.
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    const std::string dest = sp.folder().Join("out");
    fs::create_directories(dest);
    std::ofstream(dest + "/keep.txt") << "old";
    Unzipped run = Unzip(zip, dest);
    EXPECT_EQ(run.calls.back(), "failure");
    // The failed entry must not have replaced or cut short the file that was there before.
    EXPECT_EQ(Read(dest + "/keep.txt"), "old");

    const std::string junk = sp.folder().Join("junk.zip");
    std::ofstream(junk) << "this is not a zip archive at all";
    Unzipped none = Unzip(junk, dest);
    // The exact list shows that begin is not reported for a file that cannot be opened as an
    // archive.
    EXPECT_EQ(none.calls, (std::vector<std::string>{"failure"}));
    Unzipped missing = Unzip(sp.folder().Join("missing.zip"), dest);
    EXPECT_EQ(missing.calls, (std::vector<std::string>{"failure"}));
}

}  // namespace
}  // namespace angler
