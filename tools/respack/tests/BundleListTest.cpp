// `respack list --format bundle`: the bundle version manager's lists. What respack writes (the
// server's "Version.bytes", the package's "ResourceList.bytes", the plain text form) is read by the
// client's VersionBase with every field; what the client writes is dumped by respack field by field;
// a damaged or hostile file is one line on stderr with the reader's reason, nothing on stdout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "foundation/util/MD5Helper.h"
#include "testing/TempDir.h"
#include "tools/tests/ToolRun.h"
#include "version/VersionBase.h"

namespace angler {
namespace {

using test::LineCount;
using test::RunTool;
using test::ShellWord;
using Bytes = std::vector<uint8_t>;

std::string Respack() {
    return ShellWord(ANGLER_RESPACK);
}

// The text inside a .bytes list: envelope opened, container unpacked, the 4-byte count dropped.
std::string InnerText(const std::string& path) {
    const Bytes file = test::ReadBytes(path);
    auto plain = Envelope::Open(file, VersionBase::VERSION_PASS);
    if (!plain) return "<no envelope>";
    Bytes unpacked;
    if (!Utility::Decompress(*plain, unpacked) || unpacked.size() < 4) return "<no container>";
    return std::string(unpacked.begin() + 4, unpacked.end());
}

// A .bytes list around `plain` (count fields and text as given), sealed the way the client seals.
Bytes Sealed(const Bytes& plain) {
    Bytes packed;
    EXPECT_TRUE(Utility::Compress(plain, packed));
    return Envelope::Seal(packed, VersionBase::VERSION_PASS);
}

Bytes Chunk(const std::string& text) {
    const auto n = static_cast<uint32_t>(text.size());
    Bytes b{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

class BundleListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.WriteFile("tree/vmx/config.bytes", "config");
        dir_.WriteFile("tree/lake/res/a.bundle", std::string(1000, 'a'));
        dir_.WriteFile("tree/updater/res/video/bg.mp4", "");
        dir_.WriteFile("tree/data/m2/f.bin", "twelve bytes");
        dir_.WriteFile("recipe.txt", "* module=1\ndata/m2/ module=2\nupdater/ packbyapp=1\n");
    }
    std::string Md5(const std::string& rel) const {
        return MD5Helper::ComputeFileMD5(dir_.Join("tree/" + rel), true);
    }
    test::TempDir dir_{"angler-bundlelist"};
};

TEST_F(BundleListTest, ServerAndPackageListsAreReadByTheClient) {
    const std::string server = dir_.Join("server/4.2/Version.bytes");
    test::ToolRun w =
        RunTool(Respack() + " list --format bundle --version 4 --branch 2 --so 7 --load 1 --recipe " +
                ShellWord(dir_.Join("recipe.txt")) + " --out " + ShellWord(server) + " " +
                ShellWord(dir_.Join("tree")));
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_NE(w.out.find("4 entries, 1018 bytes, bundle form"), std::string::npos) << w.out;

    // The client's server list: its URLs and staging paths come from the roots it is given.
    VersionBase list;
    list.UrlRootPath = "http://127.0.0.1:9/";
    list.ResourceRootPath = "/cache";
    list.MaxDownLoadCount = 3;
    ASSERT_TRUE(list.Load(server, false));
    EXPECT_EQ(list.Version, 4);
    EXPECT_EQ(list.BranchVersion, 2);
    EXPECT_EQ(list.TotalSize, 1018);
    ASSERT_EQ(list.GetResCount(), 4);
    const VersionUpdateInfoPtr a = list.m_LocalResourceInfos["lake/res/a.bundle"];
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_Length, 1000);
    EXPECT_EQ(a->m_md5, Md5("lake/res/a.bundle"));
    EXPECT_EQ(a->m_hashCode, a->m_md5);
    EXPECT_EQ(a->m_BranchPackage, 1);
    EXPECT_EQ(a->m_BranchVersion, 2);
    EXPECT_EQ(a->m_loadType, 1);
    EXPECT_EQ(a->m_offset, 0);
    EXPECT_EQ(a->m_MaxDownloadCount, 3);
    EXPECT_EQ(a->m_ResourceDownloadUrl, "http://127.0.0.1:9/4.2/lake/res/a.bundle");
    EXPECT_EQ(a->m_ResourcePath, "/cache/lake/res/a.bundle");
    EXPECT_EQ(list.m_LocalResourceInfos["data/m2/f.bin"]->m_BranchPackage, 2);
    EXPECT_EQ(list.m_LocalResourceInfos["vmx/config.bytes"]->m_BranchPackage, 1);
    // The header carries SoVersion as a fourth field, and pack-by-app 1 is a ninth column; the
    // reader restores neither.
    const std::string text = InnerText(server);
    EXPECT_EQ(text.substr(0, text.find('\n')), "4\t2\t1018\t7");
    EXPECT_NE(text.find("\tupdater/res/video/bg.mp4\t1\t0\t" + Md5("updater/res/video/bg.mp4") + "\t1"),
              std::string::npos)
        << text;
    EXPECT_EQ(list.m_LocalResourceInfos["updater/res/video/bg.mp4"]->m_packByApp, 0);

    // The package's list: the same entries, read from the package (load type 0), version 0.0.
    const std::string inner = dir_.Join("pkg/ResourceList.bytes");
    w = RunTool(Respack() + " list --format bundle --out " + ShellWord(inner) + " " +
                ShellWord(dir_.Join("tree")));
    ASSERT_EQ(w.code, 0) << w.err;
    VersionBase package;
    ASSERT_TRUE(package.Load(inner, false));
    EXPECT_EQ(package.ToString(), "0.0");
    ASSERT_EQ(package.GetResCount(), 4);
    for (const auto& [name, e] : package.m_LocalResourceInfos) {
        EXPECT_EQ(e->m_loadType, 0) << name;
        EXPECT_EQ(e->m_md5, Md5(name)) << name;
    }

    // Any other name gets the plain text form: three header fields, eight columns, every line ended.
    const std::string plain = dir_.Join("list.txt");
    w = RunTool(Respack() + " list --format bundle --branch 1 --out " + ShellWord(plain) + " " +
                ShellWord(dir_.Join("tree")));
    ASSERT_EQ(w.code, 0) << w.err;
    const std::string file = dir_.ReadFile("list.txt");
    EXPECT_EQ(file.substr(0, file.find('\n') + 1), "0\t1\t1018\n");
    EXPECT_NE(file.find("\n0\t1\t1000\t" + Md5("lake/res/a.bundle") + "\tlake/res/a.bundle\t0\t0\t" +
                        Md5("lake/res/a.bundle") + "\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(LineCount(file), 5u);
    VersionBase back;
    ASSERT_TRUE(back.Load(plain, false));
    EXPECT_EQ(back.GetResCount(), 4);
}

TEST_F(BundleListTest, ClientListsAreDumpedFieldByField) {
    for (const char* name : {"Version.bytes", "list.txt"}) {
        SCOPED_TRACE(name);
        VersionBase list;
        list.Version = 12;
        list.BranchVersion = -3;
        list.TotalSize = 5000000000LL;
        auto e = std::make_shared<VersionUpdateInfo>();
        e->m_ResourceName = "中文/名字.bundle";
        e->m_BranchPackage = 4;
        e->m_BranchVersion = 9;
        e->m_Length = 77;
        e->m_md5 = "abc";
        e->m_loadType = 1;
        e->m_offset = 12;
        e->m_hashCode = "h1";
        list.m_LocalResourceInfos[e->m_ResourceName] = e;
        const std::string path = dir_.Join(name);
        list.MakeVersion(path);
        test::ToolRun d = RunTool(Respack() + " list dump --format bundle " + ShellWord(path));
        ASSERT_EQ(d.code, 0) << d.err;
        EXPECT_EQ(d.err, "");
        const std::string tail =
            "Version\t12\nBranchVersion\t-3\nTotalSize\t5000000000\nEntries\t1\n"
            "# BranchPackage\tBranchVersion\tLength\tMd5\tResourceName\tLoadType\tOffset\tHashCode\n"
            "4\t9\t77\tabc\t中文/名字.bundle\t1\t12\th1\n";
        ASSERT_GE(d.out.size(), tail.size()) << d.out;
        EXPECT_EQ(d.out.substr(d.out.size() - tail.size()), tail) << d.out;
    }
}

TEST_F(BundleListTest, DamagedListsFailWithTheReadersReason) {
    // A good list to damage.
    const std::string good = dir_.Join("good/Version.bytes");
    ASSERT_EQ(RunTool(Respack() + " list --format bundle --out " + ShellWord(good) + " " +
                      ShellWord(dir_.Join("tree")))
                  .code,
              0);
    const Bytes bytes = test::ReadBytes(good);
    ASSERT_GT(bytes.size(), 40u);
    Bytes flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x5a;
    Bytes endsInCount = Chunk("1\t0\t0");
    endsInCount.insert(endsInCount.end(), {7, 0});

    struct Case {
        const char* what;
        const char* file;
        Bytes bytes;
        const char* reason;  // a part of the one stderr line
    };
    const std::vector<Case> cases = {
        {"empty file", "Version.bytes", {}, "the file is empty"},
        {"only a header's worth", "Version.bytes", Bytes(bytes.begin(), bytes.begin() + 24), "读取内容为空"},
        {"cut after the header", "Version.bytes", Bytes(bytes.begin(), bytes.begin() + 31), ""},
        {"cut before the end", "Version.bytes", Bytes(bytes.begin(), bytes.end() - 1), ""},
        {"a flipped byte", "Version.bytes", flipped, ""},
        {"a chunk count cut off", "Version.bytes", Sealed(endsInCount),
         "Unable to read beyond the end of the stream"},
        {"an empty text", "Version.bytes", Sealed(Chunk("")), "内容读取失败,重试一下. 0"},
        {"a header that is not a number", "Version.bytes", Sealed(Chunk("x\t1\t2\n0\t0\t1\tm\ta.txt")),
         "version code error"},
        {"a text form header that is not a number", "list.txt", Bytes{'v', '1', '\t', '2', '\n'},
         "version code error"},
        {"a text form of blank lines", "list.txt", Bytes{'\n', '\n'}, "version code error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.Join(std::string("bad/") + c.file);
        test::WriteFile(path, c.bytes);
        test::ToolRun d = RunTool(Respack() + " list dump --format bundle " + ShellWord(path));
        EXPECT_EQ(d.code, 1) << d.out << d.err;
        EXPECT_EQ(d.out, "");
        EXPECT_EQ(LineCount(d.err), 1u) << d.err;
        EXPECT_EQ(d.err.rfind("respack list: cannot read " + path + " as a bundle version list: ", 0), 0u)
            << d.err;
        EXPECT_NE(d.err.find(c.reason), std::string::npos) << d.err;
    }
}

TEST_F(BundleListTest, BadUsesAreRefusedInOneLine) {
    dir_.WriteFile("typed.txt", "* type=1\n");
    std::filesystem::create_directories(dir_.Join("folder/Version.bytes"));
    struct Case {
        std::string args;
        int code;
        const char* reason;
    };
    const std::string tree = ShellWord(dir_.Join("tree"));
    const std::vector<Case> cases = {
        {"list --format bundle --type 1 --out " + ShellWord(dir_.Join("x.bytes")) + " " + tree, 2, "--type"},
        {"list --format bundle --recipe " + ShellWord(dir_.Join("typed.txt")) + " --out " +
             ShellWord(dir_.Join("x.bytes")) + " " + tree,
         1, "no resource type or done flag"},
        {"list --format bundle --out " + ShellWord(dir_.Join("folder/Version.bytes")) + " " + tree, 1,
         "is a folder"},
        {"list dump --format bundle " + ShellWord(dir_.Join("missing.bytes")), 1, "missing.bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::ToolRun r = RunTool(Respack() + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(dir_.Exists("x.bytes"));
    }
}

}  // namespace
}  // namespace angler
