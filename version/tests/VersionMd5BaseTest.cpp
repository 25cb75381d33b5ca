// Tests of the download journal: last record wins, torn and bad lines, whole-line appends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/Files.h"
#include "resources/tests/ResourcesTestSupport.h"  // LineCapture
#include "testing/TempDir.h"
#include "version/VersionMd5Base.h"

namespace angler {
namespace {

const std::string kM1(32, 'a');
const std::string kM2 = "0123456789abcdef0123456789ABCDEF";

TEST(VersionMd5BaseTest, LastRecordWinsAndSurvivesARead) {
    test::TempDir dir;
    VersionMd5Base journal(dir.path() + "/");
    EXPECT_EQ(journal.tmpDownloadFile, dir.path() + "/downloadTemp");
    journal.WriterBundleMd5Info("a/b.bundle\t" + kM1);
    journal.WriterBundleMd5Info("a/b.bundle\t" + kM2);
    journal.WriterBundleMd5Info("c\t" + kM1 + "\textra");  // three fields: appended, not recorded
    EXPECT_EQ(journal.GetResFileVersionMd5Infos().at("a/b.bundle")->m_md5, kM2);
    EXPECT_EQ(journal.GetResFileVersionMd5Infos().count("c"), 0u);
    EXPECT_EQ(test::ReadFile(journal.tmpDownloadFile),
              "a/b.bundle\t" + kM1 + "\na/b.bundle\t" + kM2 + "\nc\t" + kM1 + "\textra\n");

    VersionMd5Base reader(dir.path(), "downloadTemp");
    reader.ReaderBundleMd5Info();
    ASSERT_EQ(reader.GetResFileVersionMd5Infos().size(), 1u);
    EXPECT_EQ(reader.GetResFileVersionMd5Infos().at("a/b.bundle")->m_md5, kM2);

    VersionMd5Base missing(dir.path() + "/none/");
    missing.AddVersionMd5Infos("x\t" + kM1);
    missing.ReaderBundleMd5Info();
    EXPECT_EQ(missing.GetResFileVersionMd5Infos().size(), 1u) << "a missing file keeps the map";
}

TEST(VersionMd5BaseTest, TornAndBadLinesAreSkippedAndAppendsStayWhole) {
    test::TempDir dir;
    const std::string file = dir.path() + "/downloadTemp";
    // A crash left a torn last line without its line break.
    std::ofstream(file, std::ios::binary) << "good\t" << kM1 << "\n"
                                          << "short\tabc\n"
                                          << "nothex\t" << std::string(32, 'z') << "\n"
                                          << "../escape\t" << kM1 << "\n"
                                          << "\n"
                                          << "torn\t0123";
    VersionMd5Base journal(dir.path() + "/");
    journal.ReaderBundleMd5Info();
    ASSERT_EQ(journal.GetResFileVersionMd5Infos().size(), 1u);
    EXPECT_EQ(journal.GetResFileVersionMd5Infos().count("good"), 1u);

    journal.WriterBundleMd5Info("next\t" + kM2);
    const std::string text = test::ReadFile(file);
    EXPECT_NE(text.find("torn\t0123\nnext\t" + kM2 + "\n"), std::string::npos) << "the new record starts its own line";
    VersionMd5Base again(dir.path() + "/");
    again.ReaderBundleMd5Info();
    EXPECT_EQ(again.GetResFileVersionMd5Infos().size(), 2u);
    EXPECT_EQ(again.GetResFileVersionMd5Infos().at("next")->m_md5, kM2);
}

TEST(VersionMd5BaseTest, AnOversizedJournalIsRefusedByItsSizeAndLeftAsItIs) {
    test::TempDir dir;
    VersionMd5Base journal(dir.path() + "/");
    std::ofstream(journal.tmpDownloadFile, std::ios::binary) << "good\t" << kM1 << "\n";
    std::filesystem::resize_file(journal.tmpDownloadFile, uint64_t{2} << 30);  // sparse
    journal.AddVersionMd5Infos("kept\t" + kM2);
    auto log = std::make_shared<test::LineCapture>();
    Log::AddAppender(log);
    journal.ReaderBundleMd5Info();
    EXPECT_TRUE(log->Has(journal.tmpDownloadFile + " is 2147483648 bytes, above the cap of 268435456 bytes"));
    Log::RemoveAppender(log);
    ASSERT_EQ(journal.GetResFileVersionMd5Infos().size(), 1u);  // nothing read, the map as it was
    EXPECT_EQ(journal.GetResFileVersionMd5Infos().count("kept"), 1u);
    EXPECT_EQ(std::filesystem::file_size(journal.tmpDownloadFile), uint64_t{2} << 30);
}

TEST(VersionMd5BaseTest, AFailedAppendReachesTheCallerWithTheRecordKept) {
    test::TempDir dir;
    VersionMd5Base journal(dir.path() + "/missing-folder/");
    EXPECT_THROW(journal.WriterBundleMd5Info("a\t" + kM1), std::runtime_error);
    EXPECT_EQ(journal.GetResFileVersionMd5Infos().at("a")->m_md5, kM1);
}

}  // namespace
}  // namespace angler
