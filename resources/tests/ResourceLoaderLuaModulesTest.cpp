// Tests of the stages' Lua module search: packed cache against persistent and package loose files
// in both UseLuaCache orders, the key part, damaged and oversized loose files, IsLuaFileExist, and
// the plain-file form with its rewritten name.
#include "resources/ResourceLoaderLuaModules.h"

#include <fstream>

#include "foundation/crypto/Envelope.h"
#include "resources/tests/ResourcesTestSupport.h"
#include "shell/script/LuaCache.h"
#include "shell/script/PackedLuaFile.h"
#include "testing/Files.h"

namespace angler::test {
namespace {

namespace fs = std::filesystem;
using Modules = ResourceLoaderLuaModules;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::optional<std::vector<uint8_t>>& b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

class LuaModulesTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        LuaCache::Clear();
        Modules::SetMaxLooseModuleSize(Modules::kDefaultMaxLooseModuleSize);
    }
    void TearDown() override {
        LuaCache::Clear();
        Modules::SetMaxLooseModuleSize(Modules::kDefaultMaxLooseModuleSize);
        ResourcesTest::TearDown();
    }
    // A loose module under root, sealed under keyName (default: the last part of the name).
    void Loose(const std::string& root, const std::string& slash, const std::string& text, std::string keyName = {}) {
        if (keyName.empty()) keyName = Modules::KeyPart(slash);
        test::WriteFile(fs::path(root) / (slash + ".luac.bytes"), Envelope::Seal(Bytes(text), keyName));
    }
    void Packed(const std::string& folder, const std::vector<PackedLuaFile::Record>& records) {
        test::WriteFile(fs::path(StreamingSrc()) / folder / PackedLuaFile::kFileName,
                        PackedLuaFile::Pack(records));
    }
    std::string Local() const { return ResourceLoaderConfig::LocalSrcPath(); }
};

TEST_F(LuaModulesTest, SourceOrderFollowsUseLuaCache) {
    struct Case {
        bool useCache, packed, persistent, package;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {true, true, true, true, "packed"},        {true, false, true, true, "persistent"},
        {true, false, false, true, "package"},     {true, false, false, false, "<none>"},
        {false, true, true, true, "persistent"},   {false, true, false, true, "package"},
        {false, true, false, false, "packed"},     {false, false, true, false, "persistent"},
    };
    for (const Case& c : cases) {
        LuaCache::Clear();
        fs::remove_all(StreamingSrc());
        fs::remove_all(Local());
        ResourceLoaderConfig::SetUseLuaCache(c.useCache);
        if (c.packed) Packed("vmx", {{"main", Bytes("packed")}});
        if (c.persistent) Loose(Local(), "vmx/main", "persistent");
        if (c.package) Loose(StreamingSrc(), "vmx/main", "package");
        EXPECT_EQ(Text(Modules::BundleLoad("vmx.main", Modules::WarnTo::LogFacade)), c.expected)
            << "cache " << c.useCache << " packed " << c.packed << " persistent " << c.persistent << " package "
            << c.package;
    }
}

TEST_F(LuaModulesTest, KeyIsTheLastPartOfTheNameAndTheNameStaysUnchanged) {
    EXPECT_EQ(Modules::KeyPart("vmx/ui/panel"), "panel");
    EXPECT_EQ(Modules::KeyPart("vmx\\ui\\panel"), "panel");
    EXPECT_EQ(Modules::KeyPart("single"), "single");
    Loose(StreamingSrc(), "single", "return 1");
    Loose(StreamingSrc(), "vmx/ui/panel", "return 2");
    std::string name = "vmx.ui.panel";
    EXPECT_EQ(Text(Modules::BundleLoad(name, Modules::WarnTo::LogFacade)), "return 2");
    EXPECT_EQ(name, "vmx.ui.panel");
    EXPECT_EQ(Text(Modules::BundleLoad("single", Modules::WarnTo::LogFacade)), "return 1");
}

TEST_F(LuaModulesTest, BadLooseFilesGiveNoneWithAWarning) {
    // Sealed under another name: does not decipher.
    Loose(Local(), "vmx/wrongkey", "x", "other");
    EXPECT_EQ(Text(Modules::BundleLoad("vmx.wrongkey", Modules::WarnTo::LogFacade)), "<none>");
    EXPECT_TRUE(capture->Has("load assetname error:" + Local() + "/vmx/wrongkey.luac.bytes   "));
    // Truncated below the envelope's header.
    test::WriteFile(fs::path(StreamingSrc()) / "vmx/short.luac.bytes", Bytes("abc"));
    EXPECT_EQ(Text(Modules::BundleLoad("vmx.short", Modules::WarnTo::LogFacade)), "<none>");
    // Absent in both copies: the package read's error text follows three blanks.
    EXPECT_EQ(Text(Modules::BundleLoad("vmx.absent", Modules::WarnTo::LogFacade)), "<none>");
    EXPECT_TRUE(capture->Has("load assetname error:" + StreamingSrc() + "/vmx/absent.luac.bytes   "));
    // Above the size limit, in either copy: refused before it is deciphered.
    Modules::SetMaxLooseModuleSize(16);
    Loose(Local(), "vmx/big", std::string(100, 'x'));
    Loose(StreamingSrc(), "vmx/big2", std::string(100, 'x'));
    EXPECT_EQ(Text(Modules::BundleLoad("vmx.big", Modules::WarnTo::LogFacade)), "<none>");
    EXPECT_EQ(Text(Modules::BundleLoad("vmx.big2", Modules::WarnTo::LogFacade)), "<none>");
    EXPECT_TRUE(capture->Has("above the module size limit"));
}

TEST_F(LuaModulesTest, UpdaterWarningsGoToTheEngineConsoleNotTheLogFacade) {
    std::vector<std::string> console;
    int id = engine::Application::AddLogMessageReceived(
        [&](const std::string& m, const std::string&, engine::LogType) { console.push_back(m); });
    {
        Modules::ScopedWarnTo to(Modules::WarnTo::EngineConsole);
        EXPECT_EQ(Modules::CurrentWarnTo(), Modules::WarnTo::EngineConsole);
        Modules::BundleLoad("updater.absent", Modules::CurrentWarnTo());
    }
    EXPECT_EQ(Modules::CurrentWarnTo(), Modules::WarnTo::LogFacade);
    engine::Application::RemoveLogMessageReceived(id);
    int warnings = 0;
    for (const auto& line : console) warnings += line.find("load assetname error:") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(capture->Has("load assetname error:"));
}

TEST_F(LuaModulesTest, ExistsLooksAtThePersistentFileAndTheLoadedCacheOnly) {
    Loose(StreamingSrc(), "vmx/onlypackage", "x");
    EXPECT_FALSE(Modules::BundleExists("vmx.onlypackage"));
    Loose(Local(), "vmx/local", "x");
    EXPECT_TRUE(Modules::BundleExists("vmx.local"));
    Packed("vmx", {{"cached", Bytes("c")}});
    EXPECT_FALSE(Modules::BundleExists("vmx.cached"));  // the packed file is not loaded for the question
    ASSERT_TRUE(Modules::FromPackedCache("vmx.cached"));
    EXPECT_TRUE(Modules::BundleExists("vmx.cached"));
    EXPECT_TRUE(Modules::BundleExists("vmx/cached"));  // slash forms are asked in dotted form
}

TEST_F(LuaModulesTest, PlainFormPrefersSourceAndRewritesTheName) {
    ResourceLoaderConfig::SetRootPath(player.persistentPath() + "/editor");
    const fs::path root = ResourceLoaderConfig::RootPath();
    test::WriteFile(root / "a/b.lua.txt", Bytes("source"));
    test::WriteFile(root / "a/b.luac.bytes", Envelope::Seal(Bytes("sealed"), "b"));
    test::WriteFile(root / "a/c.luac.bytes", Envelope::Seal(Bytes("sealed c"), "c"));
    std::string name = "a.b";
    EXPECT_EQ(Text(Modules::PlainLoad(name)), "source");
    EXPECT_EQ(name, "a/b");
    name = "a.c";
    EXPECT_EQ(Text(Modules::PlainLoad(name)), "sealed c");
    name = "a.none";
    EXPECT_EQ(Text(Modules::PlainLoad(name)), "<none>");
    for (std::string n : {"a.b", "a.c"}) EXPECT_TRUE(Modules::PlainExists(n));
    name = "a.none";
    EXPECT_FALSE(Modules::PlainExists(name));
    EXPECT_EQ(name, "a/none");
}

}  // namespace
}  // namespace angler::test
