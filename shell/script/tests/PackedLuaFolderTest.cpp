// Tests of the Lua resource forms written by respack: packing a folder and unpacking it again
// byte for byte, loose modules, unsafe names, and the respack program itself when it is built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/crypto/Envelope.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/PackedLuaFolder.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteText(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

class PackedLuaFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("angler_luapack_" + std::to_string(std::random_device{}()));
        src_ = root_ / "vmx";
        WriteText(src_ / "main.lua", "require('vmx.ui.panel')\n");
        WriteText(src_ / "ui" / "panel.lua.txt", std::string("return {\0binary-safe\xff}", 22));
        WriteText(src_ / "ui" / "empty.lua", "");
        WriteText(src_ / "readme.md", "not a source");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_, src_;
};

TEST_F(PackedLuaFolderTest, PackAndUnpackRoundTripByteForByte) {
    auto records = PackedLuaFolder::ReadSources(src_.string());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "main");
    EXPECT_EQ(records[1].name, "ui.empty");
    EXPECT_EQ(records[2].name, "ui.panel");
    auto file = PackedLuaFile::Pack(records);
    EXPECT_EQ(PackedLuaFile::Pack(records), file);  // reproducible

    auto data = PackedLuaFile::Unpack(file);
    ASSERT_TRUE(data);
    std::vector<PackedLuaFile::Record> back;
    auto r = PackedLuaFile::ParseRecords(*data, [&](std::string_view n, std::span<const uint8_t> c) {
        back.push_back({std::string(n), std::vector<uint8_t>(c.begin(), c.end())});
        return true;
    });
    EXPECT_EQ(r.status, PackedLuaFile::ParseStatus::Complete);
    ASSERT_EQ(back.size(), 3u);
    PackedLuaFolder::WriteSources(back, (root_ / "out").string());
    EXPECT_EQ(ReadText(root_ / "out" / "main.lua"), ReadText(src_ / "main.lua"));
    EXPECT_EQ(ReadText(root_ / "out" / "ui" / "panel.lua"), ReadText(src_ / "ui" / "panel.lua.txt"));
    EXPECT_EQ(ReadText(root_ / "out" / "ui" / "empty.lua"), "");
    // Packing the unpacked folder gives the same file again.
    EXPECT_EQ(PackedLuaFile::Pack(PackedLuaFolder::ReadSources((root_ / "out").string())), file);
    // An empty folder packs to a file that opens to no records.
    fs::create_directories(root_ / "none");
    auto empty = PackedLuaFile::Unpack(PackedLuaFile::Pack(PackedLuaFolder::ReadSources((root_ / "none").string())));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(PackedLuaFolderTest, LooseModulesOpenUnderTheirLastNamePart) {
    EXPECT_EQ(PackedLuaFolder::WriteLooseModules(src_.string(), (root_ / "loose").string()), 3u);
    std::string sealed = ReadText(root_ / "loose" / "ui" / "panel.luac.bytes");
    auto opened = Envelope::Open(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size()),
                                 "panel", true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), ReadText(src_ / "ui" / "panel.lua.txt"));
    EXPECT_EQ(PackedLuaFolder::LooseKeyName("vmx.ui.panel"), "panel");
    EXPECT_EQ(PackedLuaFolder::LooseKeyName("main"), "main");
}

TEST_F(PackedLuaFolderTest, UnsafeNamesAreRefused) {
    for (const char* bad : {"", "a..b", ".a", "a.", "../x", "a/b", "a\\b", "c:.x"}) {
        EXPECT_THROW(PackedLuaFolder::SlashForm(bad), std::runtime_error) << bad;
    }
    EXPECT_EQ(PackedLuaFolder::SlashForm("a.b.c"), "a/b/c");
    EXPECT_THROW(PackedLuaFolder::WriteSources({{"..", {}}}, (root_ / "evil").string()), std::runtime_error);
    WriteText(src_ / "odd.name.lua", "");
    EXPECT_THROW(PackedLuaFolder::ReadSources(src_.string()), std::runtime_error);
}

TEST_F(PackedLuaFolderTest, TruncatedAndMalformedRecordsStopTheParse) {
    auto raw = PackedLuaFile::WriteRecords({{"a", {'1'}}, {"b", {'2', '3'}}});
    for (size_t cut = 1; cut < raw.size(); ++cut) {
        std::vector<uint8_t> part(raw.begin(), raw.begin() + static_cast<long>(cut));
        size_t seen = 0;
        auto r = PackedLuaFile::ParseRecords(part, [&](std::string_view, std::span<const uint8_t>) {
            ++seen;
            return true;
        });
        bool boundary = cut == 7;  // exactly after the first record
        EXPECT_EQ(r.status, boundary ? PackedLuaFile::ParseStatus::Complete : PackedLuaFile::ParseStatus::Truncated)
            << cut;
        EXPECT_EQ(seen, cut >= 7 ? 1u : 0u) << cut;
    }
    // The same cuts as views of the whole buffer: the bytes past a view's end are the rest of the
    // records, so a reader that runs past the end finds plausible data there and a plain build
    // (no sanitizer) sees the wrong result. Nothing handed out or consumed lies past the view.
    for (size_t cut = 1; cut < raw.size(); ++cut) {
        std::span<const uint8_t> view(raw.data(), cut);
        const auto* lo = reinterpret_cast<const char*>(raw.data());
        const auto* hi = lo + cut;
        size_t seen = 0;
        auto r = PackedLuaFile::ParseRecords(view, [&](std::string_view n, std::span<const uint8_t> c) {
            EXPECT_TRUE(n.data() >= lo && n.data() + n.size() <= hi) << cut;
            const auto* cb = reinterpret_cast<const char*>(c.data());
            EXPECT_TRUE(cb >= lo && cb + c.size() <= hi) << cut;
            ++seen;
            return true;
        });
        EXPECT_EQ(r.status, cut == 7 ? PackedLuaFile::ParseStatus::Complete : PackedLuaFile::ParseStatus::Truncated)
            << cut;
        EXPECT_EQ(r.offset, cut >= 7 ? 7u : 0u) << cut;  // a truncated parse ends at the bad record's start
        EXPECT_EQ(seen, cut >= 7 ? 1u : 0u) << cut;
    }
    // A record length one past the end, with a byte to spare behind the view.
    std::vector<uint8_t> longer = {1, 'x', 3, 0, 0, 0, 'a', 'b', 'c'};
    auto past = PackedLuaFile::ParseRecords(std::span<const uint8_t>(longer.data(), 8), [](auto, auto) {
        ADD_FAILURE() << "a record past the end was handed out";
        return true;
    });
    EXPECT_EQ(past.status, PackedLuaFile::ParseStatus::Truncated);
    EXPECT_EQ(past.offset, 0u);
    // A negative length and an overlong 7-bit integer.
    std::vector<uint8_t> negative = {1, 'x', 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(PackedLuaFile::ParseRecords(negative, [](auto, auto) { return true; }).status,
              PackedLuaFile::ParseStatus::Truncated);
    std::vector<uint8_t> overlong = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    EXPECT_EQ(PackedLuaFile::ParseRecords(overlong, [](auto, auto) { return true; }).status,
              PackedLuaFile::ParseStatus::Truncated);
}

TEST_F(PackedLuaFolderTest, RespackLuaSubcommandRoundTrip) {
    fs::path respack = fs::path(ANGLER_BINARY_DIR) / "tools" / "respack";
    if (!fs::exists(respack)) GTEST_SKIP() << "respack is not built in " << ANGLER_BINARY_DIR;
    auto run = [&](const std::string& args) {
        std::string cmd = respack.string() + " lua " + args + " > /dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    fs::path packed = root_ / "config.bytes";
    ASSERT_EQ(run("pack " + src_.string() + " " + packed.string()), 0);
    std::string bytes = ReadText(packed);
    auto direct = PackedLuaFile::Pack(PackedLuaFolder::ReadSources(src_.string()));
    EXPECT_EQ(bytes, std::string(direct.begin(), direct.end()));  // the same code as the readers
    ASSERT_EQ(run("unpack " + packed.string() + " " + (root_ / "un").string()), 0);
    EXPECT_EQ(ReadText(root_ / "un" / "ui" / "panel.lua"), ReadText(src_ / "ui" / "panel.lua.txt"));
    WriteText(root_ / "garbage.bytes", "garbage");
    EXPECT_NE(run("unpack " + (root_ / "garbage.bytes").string() + " " + (root_ / "g").string()), 0);
    EXPECT_FALSE(fs::exists(root_ / "g"));
    WriteText(root_ / "tree" / "vmx" / "main.lua", "return 1");
    WriteText(root_ / "tree" / "game" / "ui" / "a.lua.txt", "return 2");
    fs::create_directories(root_ / "tree" / "nolua");
    ASSERT_EQ(run("packtree " + (root_ / "tree").string() + " " + (root_ / "packed").string()), 0);
    EXPECT_TRUE(fs::exists(root_ / "packed" / "vmx" / "config.bytes"));
    EXPECT_TRUE(fs::exists(root_ / "packed" / "game" / "config.bytes"));
    EXPECT_FALSE(fs::exists(root_ / "packed" / "nolua"));
    WriteText(root_ / "launch.lua", "print('launch')");
    ASSERT_EQ(run("startup --name launch_key " + (root_ / "launch.lua").string() + " " + (root_ / "launch.bytes").string()), 0);
    std::string sealed = ReadText(root_ / "launch.bytes");
    auto opened = Envelope::Open(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size()),
                                 "launch_key", false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), "print('launch')");
}

}  // namespace
