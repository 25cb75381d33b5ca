// Tests of the version lists: round trips in both forms, header and entry rules, URLs and paths,
// unsafe names, damaged files, background load and save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "resources/tests/ResourcesTestSupport.h"  // LineCapture
#include "shell/config/ResourceLoaderConfig.h"
#include "testing/Files.h"
#include "testing/SteppedPlayer.h"
#include "version/VersionBase.h"

namespace angler {
namespace {

// A .bytes file holding the given chunk texts.
void WriteBytesFile(const std::string& path, const std::vector<std::string>& chunks) {
    // Builds the layout from the inside out: length-prefixed chunks are joined, compressed as one
    // block, then sealed with the pass VersionBase itself uses. Tests can thus feed the reader
    // texts that MakeVersion would not write.
    std::vector<uint8_t> plain;
    for (const auto& c : chunks) {
        const uint32_t n = static_cast<uint32_t>(c.size());
        // The length goes low byte first: 300 (0x12C) becomes 2C 01 00 00. An empty chunk still
        // adds its four zero bytes, so it differs from having no chunk.
        for (int i = 0; i < 4; ++i) plain.push_back(static_cast<uint8_t>(n >> (8 * i)));
        plain.insert(plain.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> packed;
    ASSERT_TRUE(Utility::Compress(plain, packed));
    const auto sealed = Envelope::Seal(packed, VersionBase::VERSION_PASS);
    test::WriteFile(path, std::string(sealed.begin(), sealed.end()));
}

// Makes an entry whose fixed columns (package 2, load type 1, offset 8, hash "h" plus name) differ
// from the defaults a short line reads with, so a lost column shows up. m_packByApp is left for
// the tests to set.
VersionUpdateInfoPtr Entry(const std::string& name, int branch, int64_t length, const std::string& md5) {
    auto e = std::make_shared<VersionUpdateInfo>();
    e->m_ResourceName = name;
    e->m_BranchVersion = branch;
    e->m_BranchPackage = 2;
    e->m_Length = length;
    e->m_md5 = md5;
    e->m_loadType = 1;
    e->m_offset = 8;
    e->m_hashCode = "h" + name;
    return e;
}

// Fixture for tests that need files or frames. The development flag is cleared on both sides
// because it makes background loads run their callback inside the call, which would change the
// timing of other tests.
class VersionBaseTest : public ::testing::Test {
protected:
    void SetUp() override { ResourceLoaderConfig::SetEnabledDevelopment(false); }
    void TearDown() override { ResourceLoaderConfig::SetEnabledDevelopment(false); }
    std::string Path(const std::string& name) const { return player_.folder().Join(name); }
    test::SteppedPlayer player_;
};

TEST_F(VersionBaseTest, RoundTripsInBothForms) {
    // The name alone picks the form. "Versionbytes" has the letters but not the dot, so it must be
    // written and read as plain text like "list.txt".
    for (const std::string name : {"Version.bytes", "list.txt", "Versionbytes"}) {
        VersionBase list;
        list.Version = 12;
        list.BranchVersion = 3;
        list.TotalSize = 300;
        list.SoVersion = 7;
        list.m_LocalResourceInfos["a/b.bundle"] = Entry("a/b.bundle", 3, 100, "m1");
        list.m_LocalResourceInfos["c.bundle"] = Entry("c.bundle", 1, 200, "m2");
        list.m_LocalResourceInfos["c.bundle"]->m_packByApp = 1;
        list.MakeVersion(Path(name));

        VersionBase back;
        // Set before Load, which works these values into the entries' URL, path and download count
        // as it reads them.
        back.UrlRootPath = "base/";
        back.ResourceRootPath = "/p";
        back.MaxDownLoadCount = 4;
        back.SoVersion = 9;
        ASSERT_TRUE(back.Load(Path(name), false)) << name;
        EXPECT_EQ(back.ToString(), "12.3") << name;
        EXPECT_EQ(back.TotalSize, 300);
        EXPECT_EQ(back.SoVersion, 9) << "never read back";
        ASSERT_EQ(back.GetResCount(), 2);
        const auto& e = *back.m_LocalResourceInfos.at("a/b.bundle");
        EXPECT_EQ(e.m_Length, 100);
        EXPECT_EQ(e.m_md5, "m1");
        EXPECT_EQ(e.m_loadType, 1);
        EXPECT_EQ(e.m_offset, 8);
        EXPECT_EQ(e.m_hashCode, "ha/b.bundle");
        EXPECT_EQ(e.m_BranchPackage, 2);
        // Root, then list version 12 and the entry's own branch 3, then the name. The list's
        // branch is also 3 here; the five-field case in ReadingRules tells the two apart.
        EXPECT_EQ(e.m_ResourceDownloadUrl, "base/12.3/a/b.bundle");
        EXPECT_EQ(e.m_ResourcePath, "/p/a/b.bundle");
        EXPECT_EQ(e.m_MaxDownloadCount, 4);
        // Saved as 1 but read back as 0: loading does not restore this field.
        EXPECT_EQ(back.m_LocalResourceInfos.at("c.bundle")->m_packByApp, 0);
        EXPECT_EQ(back.GetAllDataSize(), 300);
        EXPECT_EQ(back.FullName, name);
        const bool bytes = name == "Version.bytes";
        EXPECT_EQ(VersionBase::IsBytesForm(name), bytes) << "one test for both directions";
        // The plain form's header has three columns and no SoVersion; "12", "3" and "300" with two
        // tabs and a newline make the 9 characters compared.
        if (!bytes) EXPECT_EQ(test::ReadFile(Path(name)).substr(0, 9), "12\t3\t300\n");
    }
}

TEST_F(VersionBaseTest, BytesTextCarriesSoVersionAndNinthColumn) {
    VersionBase list;
    list.Version = 1;
    list.SoVersion = 7;
    list.m_LocalResourceInfos["x"] = Entry("x", 0, 5, "m");
    list.m_LocalResourceInfos["x"]->m_packByApp = 1;
    list.m_LocalResourceInfos["x"]->m_hashCode = "";
    // Header: version, branch, total size, SoVersion. Entry: package 2, branch 0, length 5, MD5,
    // name, load type 1, offset 8, empty hash, then 1 for m_packByApp. The empty hash keeps its
    // tab so that the ninth column stays in place.
    EXPECT_EQ(list.GetUpdateInfoDicToWriteString(), "1\t0\t0\t7\n2\t0\t5\tm\tx\t1\t8\t\t1");
    list.m_LocalResourceInfos["x"]->m_packByApp = 0;
    // With m_packByApp at 0 the ninth column is empty, as is the hash before it, so both trailing
    // tabs disappear and seven columns remain.
    EXPECT_EQ(list.GetUpdateInfoDicToWriteString(), "1\t0\t0\t7\n2\t0\t5\tm\tx\t1\t8") << "trimmed at the end";
    EXPECT_EQ(list.m_LocalResourceInfos["x"]->Copy()->m_packByApp, 0);
    list.Clear();
    EXPECT_EQ(list.SoVersion, 7);
    // A list without entries writes an empty text, not even a header, although SoVersion survived
    // Clear.
    EXPECT_EQ(list.GetUpdateInfoDicToWriteString(), "");
}

TEST_F(VersionBaseTest, ReadingRules) {
    // Rows give the chunk texts, whether Load succeeds, and the version, branch and entry count
    // expected. In "short lines" a two-field line and one with an empty name are skipped and one
    // entry remains. In "two chunks" the later header wins (6.2) while entries of both chunks are
    // kept. In "unsafe names" a parent step, an absolute path and a backslash are dropped without
    // failing the load, which leaves "ok".
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        bool ok;
        int version, branch, count;
    } cases[] = {
        {"empty list", {""}, false, 0, 0, 0},
        {"version only", {"5"}, true, 5, 0, 0},
        {"bad header", {"x\t1\t2\nA"}, false, 0, 0, 0},
        {"short lines", {"5\t1\t0\n1\t2\n1\t2\t3\t4\t\n1\t2\t3\tm\tname"}, true, 5, 1, 1},
        {"two chunks", {"5\t1\t0\n0\t1\t3\tm\ta", "6\t2\t0\n0\t1\t3\tm\tb"}, true, 6, 2, 2},
        {"unsafe names", {"5\t1\t0\n0\t1\t3\tm\t../x\n0\t1\t3\tm\t/abs\n0\t1\t3\tm\tok\n0\t1\t3\tm\ta\\b"}, true, 5, 1, 1},
        {"crlf", {"5\t1\t0\r\n0\t1\t3\tm\ta\r\n"}, true, 5, 1, 1},
    };
    for (const auto& c : cases) {
        WriteBytesFile(Path("r.bytes"), c.chunks);
        VersionBase list;
        EXPECT_EQ(list.Load(Path("r.bytes"), false), c.ok) << c.name;
        // After a refused load the fields are not examined, so the zeros in those rows are mere
        // filler.
        if (!c.ok) continue;
        EXPECT_EQ(list.Version, c.version) << c.name;
        EXPECT_EQ(list.BranchVersion, c.branch) << c.name;
        EXPECT_EQ(list.GetResCount(), c.count) << c.name;
    }
    // A five-field entry reads with load type 0, offset 0 and no hash.
    WriteBytesFile(Path("f.bytes"), {"1\n3\t4\t10\tmd\tn"});
    VersionBase five;
    ASSERT_TRUE(five.Load(Path("f.bytes"), false));
    const auto& e = *five.m_LocalResourceInfos.at("n");
    EXPECT_EQ(e.m_loadType, 0);
    EXPECT_EQ(e.m_offset, 0);
    EXPECT_EQ(e.m_hashCode, "");
    // The header is just "1", so the list's branch is 0, yet the URL says 1.4: the 4 comes from
    // the entry's second column.
    EXPECT_EQ(e.m_ResourceDownloadUrl, "1.4/n") << "no URL root";
}

TEST_F(VersionBaseTest, DamagedFilesFailAndSavesKeepTheOldListOnFailure) {
    VersionBase list;
    list.Version = 3;
    list.m_LocalResourceInfos["a"] = Entry("a", 1, 1, "m");
    list.MakeVersion(Path("v.bytes"));
    const std::string good = test::ReadFile(Path("v.bytes"));
    // Cuts from an empty file to one lacking only its last 3 bytes; a truncated file must be
    // refused as a whole, not read as far as it goes.
    for (size_t cut : {size_t{0}, size_t{10}, size_t{30}, good.size() - 3}) {
        test::WriteFile(Path("d.bytes"), good.substr(0, cut));
        VersionBase back;
        EXPECT_FALSE(back.Load(Path("d.bytes"), false)) << cut;
    }
    std::string flipped = good;
    // XOR with a non-zero value is certain to change the byte. The length stays right, so the load
    // has to fail on the content.
    flipped[flipped.size() / 2] ^= 0x55;
    test::WriteFile(Path("d.bytes"), flipped);
    VersionBase back;
    EXPECT_FALSE(back.Load(Path("d.bytes"), false));
    EXPECT_FALSE(back.Load(Path("missing.bytes"), false));
    // A save that cannot replace its target (a folder stands there) leaves it as it was.
    std::filesystem::create_directories(Path("dir.bytes/inner"));
    // MakeVersion returns the error text, or nullopt on success. The text must name both the
    // target and the system's reason, here EISDIR. The inner folder keeps the target from being
    // empty, so its survival shows that nothing was cleared away to make room.
    std::optional<std::string> error = list.MakeVersion(Path("dir.bytes"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(Path("dir.bytes")), std::string::npos) << *error;
    EXPECT_NE(error->find(std::strerror(EISDIR)), std::string::npos) << *error;
    EXPECT_TRUE(std::filesystem::is_directory(Path("dir.bytes/inner")));
    // Saving over an existing list replaces it whole.
    list.Version = 4;
    EXPECT_EQ(list.MakeVersion(Path("v.bytes")), std::nullopt);
    VersionBase again;
    ASSERT_TRUE(again.Load(Path("v.bytes"), false));
    EXPECT_EQ(again.Version, 4);
}

// A list above the list cap (sparse here) is refused by its size, from the package (inner) or
// the persistent folder, in both forms; the file stays as it was.
TEST_F(VersionBaseTest, OversizedListsAreRefusedByTheirSize) {
    // 2 << 30 is 2147483648 bytes, eight times the cap of 268435456 that the log line quotes.
    constexpr uint64_t kHuge = uint64_t{2} << 30;
    for (const char* name : {"huge.bytes", "huge.txt"}) {
        test::WriteFile(Path(name), "");
        // Growing the file by its size alone avoids writing 2 GiB of data; where the file system
        // supports sparse files it takes almost no disk space.
        std::filesystem::resize_file(Path(name), kHuge);
        for (bool inner : {true, false}) {
            auto log = std::make_shared<test::LineCapture>();
            // A new capture for each load, removed again below, so a line logged by an earlier
            // round cannot satisfy this one.
            Log::AddAppender(log);
            VersionBase back;
            EXPECT_FALSE(back.Load(Path(name), inner)) << name << " inner " << inner;
            EXPECT_TRUE(back.m_LocalResourceInfos.empty());
            EXPECT_TRUE(log->Has(Path(name) + " is 2147483648 bytes, above the cap of 268435456 bytes"))
                << name << " inner " << inner;
            Log::RemoveAppender(log);
        }
        EXPECT_EQ(std::filesystem::file_size(Path(name)), kHuge);
    }
}

TEST_F(VersionBaseTest, BackgroundLoadSwapsInOnTheMainThread) {
    VersionBase source;
    source.Version = 8;
    for (int i = 0; i < 200; ++i) source.m_LocalResourceInfos["f" + std::to_string(i)] = Entry("f" + std::to_string(i), 1, i, "m");
    bool saved = false;
    // The overload with a callback saves in the background, so the file may be read only once
    // saved is true, and frames must be stepped for that to happen.
    source.MakeVersion(Path("bg.bytes"), [&] { saved = true; });
    ASSERT_TRUE(player_.StepUntil([&] { return saved; }, 100000));

    VersionBase list;
    list.Version = 1;
    list.m_LocalResourceInfos["old"] = Entry("old", 1, 1, "m");
    bool done = false;
    int countAtCallback = -1;
    // The count is taken inside the callback, which proves the new entries are in place before the
    // caller is told. The callback refers to locals, so the test must wait for it before leaving.
    list.Load(Path("bg.bytes"), [&] { done = true; countAtCallback = list.GetResCount(); }, false);
    // Until the callback the old list stays as it was (never half filled).
    for (int i = 0; i < 100000 && !done; ++i) {
        // The old list holds 1 entry and the new one 200; any other count seen between frames
        // would be a half-filled list.
        ASSERT_TRUE(list.GetResCount() == 1 || done);
        player_.Step();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(countAtCallback, 200);
    EXPECT_EQ(list.Version, 8);

    // An in-package read from the worker (the synchronous web read on the worker's own loop).
    VersionBase inner;
    bool innerDone = false;
    inner.Load(Path("bg.bytes"), [&] { innerDone = true; }, true);
    ASSERT_TRUE(player_.StepUntil([&] { return innerDone; }, 100000));
    EXPECT_EQ(inner.GetResCount(), 200);

    // With the development flag the callback has run before the call returns.
    ResourceLoaderConfig::SetEnabledDevelopment(true);
    bool sync = false;
    VersionBase dev;
    dev.Load(Path("bg.bytes"), [&] { sync = true; }, false);
    // No frame is stepped between the call and this check, so only a callback run inside Load can
    // have set the flag.
    EXPECT_TRUE(sync);
    EXPECT_EQ(dev.GetResCount(), 200);
}

// Despite its name, EqualsVersion answers whether this list is newer than the argument: equal
// versions give false, and so does a null argument.
TEST(VersionBaseCompare, EqualsVersionMeansNewer) {
    VersionBase a, b;
    a.Version = 2;
    a.BranchVersion = 1;
    b.Version = 2;
    b.BranchVersion = 1;
    EXPECT_FALSE(a.EqualsVersion(&b));
    a.BranchVersion = 2;
    EXPECT_TRUE(a.EqualsVersion(&b));
    EXPECT_FALSE(b.EqualsVersion(&a));
    b.Version = 3;
    // 3.1 counts as newer than 2.2: Version is compared first, and the branch matters only when
    // the versions are equal, as with 2.2 against 2.1 above.
    EXPECT_TRUE(b.EqualsVersion(&a));
    EXPECT_FALSE(a.EqualsVersion(nullptr));
}

}  // namespace
}  // namespace angler
