// Tests of the packed Lua cache over real files: one read per folder, duplicate records, missing
// modules (answered from memory), truncated, wrongly keyed and oversized files, the load-type
// question and its two sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Application.h"
#include "foundation/binary/LzmaContainer.h"
#include "foundation/crypto/Envelope.h"
#include "shell/LauncherState.h"
#include "shell/ShellReset.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/script/LuaCache.h"
#include "shell/script/PackedLuaFile.h"
#include "shell/script/ResourceLoadType.h"
#include "testing/Files.h"
#include "testing/ResetScope.h"

namespace fs = std::filesystem;
using namespace angler;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Text(const std::vector<uint8_t>* b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

class LuaCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("angler_luacache_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "stream" / "src");
        fs::create_directories(root_ / "local");
        engine::Application::SetStreamingAssetsPath((root_ / "stream").string());
        ResourceLoaderConfig::SetLocalSrcPath((root_ / "local").string());
        ResourceLoadType::SetDovAssetProvider([](std::string_view) { return 0; });  // all in the package
        logId_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType) { log_.push_back(m); });
    }
    void TearDown() override {
        engine::Application::RemoveLogMessageReceived(logId_);
        fs::remove_all(root_);
    }
    fs::path PackagePath(const std::string& folder) { return root_ / "stream" / "src" / folder / "config.bytes"; }
    void Pack(const std::string& folder, const std::vector<PackedLuaFile::Record>& records) {
        test::WriteFile(PackagePath(folder), PackedLuaFile::Pack(records));
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& l : log_) n += l.find(text) != std::string::npos;
        return n;
    }
    fs::path root_;
    std::vector<std::string> log_;
    int logId_ = 0;
    test::ResetScope reset_{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

TEST_F(LuaCacheTest, TwoModulesOfOneFolderReadTheFileOnce) {
    Pack("vmx", {{"ui.panel", Bytes("return 'panel'")}, {"main", Bytes("return 'main'")}});
    EXPECT_FALSE(LuaCache::ContainsKey("vmx.main"));
    size_t reads = LuaCache::FileReads();
    EXPECT_EQ(Text(LuaCache::Get("vmx.ui.panel")), "return 'panel'");
    EXPECT_TRUE(LuaCache::ContainsKey("vmx.main"));
    fs::remove(PackagePath("vmx"));  // the second module needs no file
    EXPECT_EQ(Text(LuaCache::Get("vmx.main")), "return 'main'");
    EXPECT_EQ(LuaCache::FileReads(), reads + 1);
    EXPECT_TRUE(log_.empty());
    LuaCache::Clear();
    EXPECT_FALSE(LuaCache::ContainsKey("vmx.main"));
}

TEST_F(LuaCacheTest, DuplicateRecordNameStopsTheSplit) {
    Pack("game", {{"a", Bytes("A")}, {"b", Bytes("B")}, {"a", Bytes("A2")}, {"c", Bytes("C")}});
    EXPECT_EQ(LuaCache::Get("game.c"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] Parse " + PackagePath("game").string() + " error, key:game.a already exists!!!"), 1)
        << (log_.empty() ? "" : log_[0]);
    EXPECT_EQ(Text(LuaCache::Get("game.a")), "A");
    EXPECT_EQ(Text(LuaCache::Get("game.b")), "B");
    EXPECT_FALSE(LuaCache::ContainsKey("game.c"));
}

TEST_F(LuaCacheTest, MissingModuleAnswersNoneAndLaterAsksNeedNoRead) {
    Pack("vmx", {{"first", Bytes("1")}, {"second", Bytes("2")}});
    size_t reads = LuaCache::FileReads();
    EXPECT_EQ(LuaCache::Get("vmx.absent"), nullptr);
    EXPECT_TRUE(log_.empty());  // the first request: no warning
    EXPECT_EQ(LuaCache::Get("vmx.absent"), nullptr);
    EXPECT_EQ(LuaCache::Get("vmx.other"), nullptr);
    // Later requests give the warning a second split would give, without reading the file again.
    EXPECT_EQ(Count("error, key:vmx.first already exists!!!"), 2);
    EXPECT_EQ(LuaCache::FileReads(), reads + 1);
    EXPECT_EQ(Text(LuaCache::Get("vmx.second")), "2");
    // Names without a folder are not in any packed file.
    EXPECT_EQ(LuaCache::Get("plain"), nullptr);
}

TEST_F(LuaCacheTest, DamagedFilesGiveAWarningAndNone) {
    // Truncated last record: the records before it stay cached.
    auto raw = PackedLuaFile::WriteRecords({{"ok", Bytes("fine")}, {"cut", Bytes("0123456789")}});
    raw.resize(raw.size() - 4);
    std::vector<uint8_t> container;
    ASSERT_TRUE(Utility::Compress(raw, container));
    test::WriteFile(PackagePath("trunc"), Envelope::Seal(container, PackedLuaFile::kKeyName, true));
    EXPECT_EQ(LuaCache::Get("trunc.cut"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] Parse " + PackagePath("trunc").string() + " error!!! truncated record"), 1);
    EXPECT_EQ(Text(LuaCache::Get("trunc.ok")), "fine");
    size_t reads = LuaCache::FileReads();
    EXPECT_EQ(LuaCache::Get("trunc.cut"), nullptr);  // answered from memory
    EXPECT_EQ(LuaCache::FileReads(), reads);

    // Wrong key.
    std::vector<uint8_t> wrong;
    ASSERT_TRUE(Utility::Compress(PackedLuaFile::WriteRecords({{"m", Bytes("x")}}), wrong));
    test::WriteFile(PackagePath("wrongkey"), Envelope::Seal(wrong, "some_other_name", true));
    EXPECT_EQ(LuaCache::Get("wrongkey.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] Decrypt " + PackagePath("wrongkey").string() + " error!!!"), 1);

    // Not a container at all.
    test::WriteFile(PackagePath("garbage"),
                    Envelope::Seal(Bytes("not an lzma container"), PackedLuaFile::kKeyName, true));
    EXPECT_EQ(LuaCache::Get("garbage.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] Decompress " + PackagePath("garbage").string() + " error!!!"), 1);

    // Empty file (the web-request read reports it as an error), missing file.
    test::WriteFile(PackagePath("empty"), std::vector<uint8_t>{});
    EXPECT_EQ(LuaCache::Get("empty.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] can't find empty.m, load " + PackagePath("empty").string() + " error!!! "), 1);
    EXPECT_EQ(LuaCache::Get("nofile.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] can't find nofile.m, load " + PackagePath("nofile").string() + " error!!! "), 1);
}

TEST_F(LuaCacheTest, AReaderThatGivesNoDataIsAWarning) {
    LuaCache::SetFileReader([](const std::string&, std::vector<uint8_t>& bytes, std::string&) {
        bytes.clear();
        return true;
    });
    EXPECT_EQ(LuaCache::Get("vmx.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] load " + PackagePath("vmx").string() + " error 1!!!"), 1);
    LuaCache::SetFileReader([](const std::string&, std::vector<uint8_t>&, std::string& error) {
        error = "disk gone";
        return false;
    });
    EXPECT_EQ(LuaCache::Get("vmx.m"), nullptr);
    EXPECT_EQ(Count("[LuaCache:Get] can't find vmx.m, load " + PackagePath("vmx").string() + " error!!! disk gone"), 1);
}

TEST_F(LuaCacheTest, DeclaredSizeAboveTheCapIsRefused) {
    Pack("big", {{"m", std::vector<uint8_t>(5000, 'x')}});
    LuaCache::SetMaxPackedSize(4096);
    EXPECT_EQ(LuaCache::Get("big.m"), nullptr);
    EXPECT_EQ(Count("above the limit"), 1);
    LuaCache::SetMaxPackedSize(LuaCache::kDefaultMaxPackedSize);
    EXPECT_EQ(LuaCache::Get("big.m")->size(), 5000u);  // nothing was remembered from the refusal
}

TEST_F(LuaCacheTest, LoadTypeChoosesTheRootAndItsSource) {
    // Not listed.
    ResourceLoadType::SetDovAssetProvider([](std::string_view) { return -1; });
    EXPECT_EQ(LuaCache::Get("vmx.main"), nullptr);
    EXPECT_EQ(Count("Lua File vmx/config.bytes not exists!!!"), 1);

    // Persistent copy.
    std::string asked;
    ResourceLoadType::SetDovAssetProvider([&](std::string_view p) {
        asked = std::string(p);
        return 2;
    });
    test::WriteFile(root_ / "local" / "vmx" / "config.bytes",
                    PackedLuaFile::Pack({{"main", Bytes("persistent")}}));
    EXPECT_EQ(Text(LuaCache::Get("vmx.main")), "persistent");
    EXPECT_EQ(asked, "vmx/config.bytes");

    // With EnableDovAsset off, the bundle version manager answers, for the updater folder too.
    LauncherState::SetEnableDovAsset(false);
    int bundleAsks = 0;
    ResourceLoadType::SetBundleDownloadProvider([&](std::string_view) {
        ++bundleAsks;
        return 0;
    });
    Pack("updater", {{"main", Bytes("package")}});
    EXPECT_EQ(Text(LuaCache::Get("updater.main")), "package");
    EXPECT_EQ(bundleAsks, 1);
    // Before either layer is built the question answers -1.
    ResourceLoadType::Reset();
    EXPECT_EQ(ResourceLoadType::Get("x/config.bytes"), -1);
}

}  // namespace
