// Tests of the Lua resource forms written by respack: packing a folder and unpacking it again
// byte for byte, loose modules, unsafe names (the program itself: tools/respack/tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/crypto/Envelope.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/PackedLuaFolder.h"
#include "testing/Files.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

class PackedLuaFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("angler_luapack_" + std::to_string(std::random_device{}()));
        src_ = root_ / "vmx";
        test::WriteFile(src_ / "main.lua", "require('vmx.ui.panel')\n");
        test::WriteFile(src_ / "ui" / "panel.lua.txt", std::string("return {\0binary-safe\xff}", 22));
        test::WriteFile(src_ / "ui" / "empty.lua", "");
        test::WriteFile(src_ / "readme.md", "not a source");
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
    EXPECT_EQ(test::ReadFile(root_ / "out" / "main.lua"), test::ReadFile(src_ / "main.lua"));
    EXPECT_EQ(test::ReadFile(root_ / "out" / "ui" / "panel.lua"),
              test::ReadFile(src_ / "ui" / "panel.lua.txt"));
    EXPECT_EQ(test::ReadFile(root_ / "out" / "ui" / "empty.lua"), "");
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
    std::string sealed = test::ReadFile(root_ / "loose" / "ui" / "panel.luac.bytes");
    auto opened = Envelope::Open(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size()),
                                 "panel", true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), test::ReadFile(src_ / "ui" / "panel.lua.txt"));
    EXPECT_EQ(PackedLuaFolder::LooseKeyName("vmx.ui.panel"), "panel");
    EXPECT_EQ(PackedLuaFolder::LooseKeyName("main"), "main");
}

TEST_F(PackedLuaFolderTest, UnsafeNamesAreRefused) {
    for (const char* bad : {"", "a..b", ".a", "a.", "../x", "a/b", "a\\b", "c:.x"}) {
        EXPECT_THROW(PackedLuaFolder::SlashForm(bad), std::runtime_error) << bad;
    }
    EXPECT_EQ(PackedLuaFolder::SlashForm("a.b.c"), "a/b/c");
    EXPECT_THROW(PackedLuaFolder::WriteSources({{"..", {}}}, (root_ / "evil").string()), std::runtime_error);
    test::WriteFile(src_ / "odd.name.lua", "");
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

}  // namespace
