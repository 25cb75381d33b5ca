// Tests of the channel configuration: the "ChannelID" variants through ApplicationHelper's cache, the
// record's queries, and the loader's effects on the in-memory cache and the log.
#include "shell/config/ChannelConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/TextAsset.h"
#include "shell/ApplicationHelper.h"
#include "shell/ShellReset.h"
#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/tests/CaptureAppender.h"
#include "testing/ResetScope.h"
#include "testing/TempDir.h"

#include <fstream>
#include <sstream>

namespace angler {
namespace {

// Captures the engine log messages that reach the main-thread callback while the fixture lives.
class ChannelConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Debug::SetConsoleEnabled(false);
        logId_ = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType t) { logs_.push_back({t, m}); });
    }
    void TearDown() override {
        engine::Application::RemoveLogMessageReceived(logId_);
    }
    // The package's built-in "ChannelID" asset, or none.
    void UseText(const std::optional<std::string>& text) {
        if (text) engine::BuiltinAssets::Register("ChannelID", *text);
        else engine::BuiltinAssets::Unregister("ChannelID");
        ApplicationHelper::ClearChannelConfig();
    }
    size_t Count(engine::LogType type) const {
        size_t n = 0;
        for (auto& [t, m] : logs_) n += t == type;
        return n;
    }
    bool Logged(std::string_view part) const {
        for (auto& [t, m] : logs_)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    int logId_ = 0;
    std::vector<std::pair<engine::LogType, std::string>> logs_;
    test::ResetScope reset_{&ResetShellForTests};  // last: resets before SetUp and right after TearDown
};

struct Variant {
    const char* name;
    std::optional<std::string> text;
    // expected record
    std::string defaultChannel, android, iOS, standalone, openharmony;
    int32_t languageId, serverType, versionFileFormat;
    VersionFileType versionType;
    std::string domain;                  // GetDomainConfig()
    std::optional<int32_t> cachedServer;  // "qph_server_type" after the load
    size_t warnings;
    size_t errors;
};

const std::string kIn(ChannelConfig::kBuiltInInternalDomain);
const std::string kOver(ChannelConfig::kBuiltInOverseasDomain);

const Variant kVariants[] = {
    {"absent", std::nullopt, "5A001", "5A001", "5A002", "pc5A001", "5A010", 1, 4, 0, VersionFileType::Default, kIn,
     std::nullopt, 0, 0},
    {"serverTypeOnly", R"({"serverType":1})", "", "", "", "", "", 0, 1, 0, VersionFileType::Default, kIn, 1, 0, 0},
    {"full",
     R"({"defaultChannel":"d","android":"a","iOS":"i","standalone":"s","openharmony":"o","languageId":2,
         "serverType":3,"versionFileFormat":2,"domainConfig":{"internalDomain":"in.","overseasDomain":"ov."},
         "unknownKey":[1,2]})",
     "d", "a", "i", "s", "o", 2, 3, 2, VersionFileType::V2, "ov.", 3, 0, 0},
    {"format0", R"({"versionFileFormat":0})", "", "", "", "", "", 0, 0, 0, VersionFileType::Default, kIn, 0, 0, 0},
    {"format1", R"({"versionFileFormat":1})", "", "", "", "", "", 0, 0, 1, VersionFileType::V1, kIn, 0, 0, 0},
    {"format2", R"({"versionFileFormat":2})", "", "", "", "", "", 0, 0, 2, VersionFileType::V2, kIn, 0, 0, 0},
    {"format3", R"({"versionFileFormat":3})", "", "", "", "", "", 0, 0, 3, VersionFileType::Default, kIn, 0, 0, 0},
    {"formatMinus1", R"({"versionFileFormat":-1})", "", "", "", "", "", 0, 0, -1, VersionFileType::Default, kIn, 0,
     0, 0},
    {"overseasEmptyPrefix", R"({"languageId":2,"domainConfig":{"overseasDomain":""}})", "", "", "", "", "", 2, 0, 0,
     VersionFileType::Default, kOver, 0, 0, 0},
    {"overseasNoDomainConfig", R"({"languageId":2})", "", "", "", "", "", 2, 0, 0, VersionFileType::Default, kOver,
     0, 0, 0},
    {"domesticPrefix", R"({"languageId":1,"domainConfig":{"internalDomain":"home."}})", "", "", "", "", "", 1, 0, 0,
     VersionFileType::Default, "home.", 0, 0, 0},
    {"wholeFraction", R"({"serverType":1.0})", "", "", "", "", "", 0, 1, 0, VersionFileType::Default, kIn, 1, 0, 0},
    {"nullTexts", R"({"android":null,"domainConfig":null,"serverType":2})", "", "", "", "", "", 0, 2, 0,
     VersionFileType::Default, kIn, 2, 0, 0},
    {"wrongTypes",
     R"({"android":5,"iOS":true,"serverType":"1","languageId":1.5,"versionFileFormat":4294967296,
         "standalone":"pc","domainConfig":{"internalDomain":7}})",
     "", "", "", "pc", "", 0, 0, 0, VersionFileType::Default, kIn, 0, 6, 0},
    {"domainConfigNotObject", R"({"domainConfig":"x","serverType":1})", "", "", "", "", "", 0, 1, 0,
     VersionFileType::Default, kIn, 1, 1, 0},
    {"malformed", R"({"serverType":1,)", "5A001", "5A001", "5A002", "pc5A001", "5A010", 1, 4, 0,
     VersionFileType::Default, kIn, std::nullopt, 0, 1},
    {"emptyText", "", "5A001", "5A001", "5A002", "pc5A001", "5A010", 1, 4, 0, VersionFileType::Default, kIn,
     std::nullopt, 0, 1},
    {"notAnObject", "[1,2,3]", "5A001", "5A001", "5A002", "pc5A001", "5A010", 1, 4, 0, VersionFileType::Default, kIn,
     std::nullopt, 0, 1},
    {"byteOrderMark", "\xEF\xBB\xBF{\"serverType\":1}", "", "", "", "", "", 0, 1, 0, VersionFileType::Default, kIn, 1,
     0, 0},
};

TEST_F(ChannelConfigTest, ChannelIdVariants) {
    for (const auto& v : kVariants) {
        SCOPED_TRACE(v.name);
        MemoryCache::Clear();
        logs_.clear();
        UseText(v.text);
        auto cfg = ApplicationHelper::GetChannelConfig();
        ASSERT_TRUE(cfg);
        EXPECT_EQ(cfg->defaultChannel, v.defaultChannel);
        EXPECT_EQ(cfg->android, v.android);
        EXPECT_EQ(cfg->iOS, v.iOS);
        EXPECT_EQ(cfg->standalone, v.standalone);
        EXPECT_EQ(cfg->openharmony, v.openharmony);
        EXPECT_EQ(cfg->languageId, v.languageId);
        EXPECT_EQ(cfg->serverType, v.serverType);
        EXPECT_EQ(cfg->versionFileFormat, v.versionFileFormat);
        EXPECT_EQ(cfg->GetVersionFileType(), v.versionType);
        EXPECT_EQ(cfg->GetDomainConfig(), v.domain);
        if (v.cachedServer) {
            EXPECT_EQ(MemoryCache::GetValue(kServerTypeCacheKey, -99), *v.cachedServer);
        } else {
            EXPECT_FALSE(MemoryCache::HasKey(kServerTypeCacheKey));
        }
        EXPECT_EQ(Count(engine::LogType::Warning), v.warnings);
        EXPECT_EQ(Count(engine::LogType::Error), v.errors);
    }
}

TEST_F(ChannelConfigTest, WrongTypeWarningsNameTheField) {
    UseText(R"({"android":5,"serverType":"1","domainConfig":{"overseasDomain":[]}})");
    ApplicationHelper::GetChannelConfig();
    EXPECT_TRUE(Logged("android"));
    EXPECT_TRUE(Logged("serverType"));
    EXPECT_TRUE(Logged("domainConfig.overseasDomain"));
}

TEST_F(ChannelConfigTest, RecordIsCachedUntilCleared) {
    int reads = 0;
    std::string text = R"({"serverType":1})";
    SetChannelIdTextSource([&] {
        ++reads;
        return std::optional<std::string>(text);
    });
    auto first = ApplicationHelper::GetChannelConfig();
    first->serverType = 9;  // the record is shared: a change is seen by every later reader
    EXPECT_EQ(ApplicationHelper::GetChannelConfig()->serverType, 9);
    EXPECT_EQ(reads, 1);
    text = R"({"serverType":2})";
    ApplicationHelper::ClearChannelConfig();
    EXPECT_EQ(first->serverType, 9);  // a holder keeps its record
    EXPECT_EQ(ApplicationHelper::GetChannelConfig()->serverType, 2);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(MemoryCache::GetValue(kServerTypeCacheKey, 0), 2);
}

TEST_F(ChannelConfigTest, MalformedTextIsReportedOnceAcrossReloads) {
    UseText("{not json");
    for (int i = 0; i < 3; ++i) {
        ApplicationHelper::ClearChannelConfig();
        EXPECT_EQ(ApplicationHelper::GetChannelConfig()->serverType, 4);
    }
    EXPECT_EQ(Count(engine::LogType::Error), 1u);
    UseText("{still not json");
    ApplicationHelper::GetChannelConfig();
    EXPECT_EQ(Count(engine::LogType::Error), 2u);
}

TEST_F(ChannelConfigTest, ChannelIdByPlatform) {
    ChannelConfig cfg;
    cfg.GetDefaultConfig();
    struct Case {
        std::optional<std::string> platform;
        std::string id;
    };
    const Case cases[] = {{std::nullopt, "5A001"}, {"android", "5A001"}, {"ios", "5A002"},  {"windows", "pc5A001"},
                          {"openharmony", "5A010"}, {"iOS", "5A001"},     {"Windows", "5A001"}, {"", "5A001"},
                          {"linux", "5A001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform.value_or("<none>"));
        EXPECT_EQ(c.platform ? cfg.GetChannelId(*c.platform) : cfg.GetChannelId(), c.id);
    }
    cfg.iOS.clear();
    EXPECT_EQ(cfg.GetChannelId("ios"), "");  // returned as it is, empty or not
}

TEST_F(ChannelConfigTest, DefaultConfigGivesAFreshDomainConfig) {
    ChannelConfig a;
    a.GetDefaultConfig();
    auto before = a.domainConfig;
    a.GetDefaultConfig();
    EXPECT_NE(a.domainConfig, before);
    EXPECT_EQ(a.domainConfig->internalDomain, kIn);
    EXPECT_EQ(a.domainConfig->overseasDomain, kOver);
}


TEST_F(ChannelConfigTest, ProblemsGoToTheFacadeOnceItHasAppenders) {
    auto capture = testlog::Install();
    UseText(R"({"android":5})");
    ApplicationHelper::GetChannelConfig();
    UseText("{broken");
    ApplicationHelper::GetChannelConfig();
    EXPECT_EQ(capture->Count(LogMessageType::MSG_WARNING), 1u);
    EXPECT_EQ(capture->Count(LogMessageType::MSG_ERROR), 1u);
    EXPECT_EQ(Count(engine::LogType::Warning) + Count(engine::LogType::Error), 0u);  // not doubled
}

// The server type handed to the facade by each kind of "ChannelID", and the start-up level that
// Log::Init picks from it.
TEST_F(ChannelConfigTest, ServerTypeSetsTheLogLevel) {
    test::TempDir dir("angler-config");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath(dir.path());
    struct Case {
        const char* name;
        std::optional<std::string> text;
        int32_t serverType;
        LogMessageType level;
    };
    const Case cases[] = {
        {"absent", std::nullopt, 4, LogMessageType::MSG_DEBUG},
        {"one", R"({"serverType":1})", 1, LogMessageType::MSG_ERROR},
        {"two", R"({"serverType":2})", 2, LogMessageType::MSG_DEBUG},
        {"missingKey", R"({})", 0, LogMessageType::MSG_DEBUG},
        {"wrongType", R"({"serverType":"1"})", 0, LogMessageType::MSG_DEBUG},
        {"malformed", R"({"serverType":1)", 4, LogMessageType::MSG_DEBUG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Reset();
        UseText(c.text);
        ApplicationHelper::GetChannelConfig();  // before Init, as a host that reads it first does
        EXPECT_EQ(Log::ServerType(), c.serverType);
        Log::Init();
        EXPECT_EQ(Log::LogToFileType(), c.level);
        EXPECT_EQ(Log::GetMessageType<EngineConsoleAppender>(), c.level);
    }
}

// The launcher starts the facade before it reads the configuration: the level still follows.
TEST_F(ChannelConfigTest, ServerTypeReadAfterInitStillSetsTheLevel) {
    test::TempDir dir("angler-config");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath(dir.path());
    Log::Init();
    EXPECT_EQ(Log::GetMessageType<EngineConsoleAppender>(), LogMessageType::MSG_DEBUG);
    UseText(R"({"serverType":1})");
    ApplicationHelper::GetChannelConfig();
    EXPECT_EQ(Log::LogToFileType(), LogMessageType::MSG_ERROR);
    EXPECT_EQ(Log::GetMessageType<EngineConsoleAppender>(), LogMessageType::MSG_ERROR);
    logs_.clear();
    Log::Info("quiet line");
    Log::Error("loud line");
    EXPECT_FALSE(Logged("quiet line"));
    EXPECT_TRUE(Logged("loud line"));

    // A level a script set is kept when a reload does not change the level class.
    Log::SetLogLevel("warning");
    UseText(R"({"serverType":1,"android":"x"})");
    ApplicationHelper::GetChannelConfig();
    EXPECT_EQ(Log::GetMessageType<EngineConsoleAppender>(), LogMessageType::MSG_WARNING);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The daily log file's line form: Base64 lines with server type 1, plain lines otherwise.
TEST_F(ChannelConfigTest, ServerTypeSetsTheLineForm) {
    struct Case {
        const char* name;
        std::string text;
        bool base64;
    };
    const Case cases[] = {{"one", R"({"serverType":1})", true}, {"four", R"({"serverType":4})", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("angler-config");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetPersistentDataPath(dir.path());
        Log::Reset();
        UseText(c.text);
        ApplicationHelper::GetChannelConfig();
        Log::Init();
        Log::HookEngineLog();
        Log::Info("info from the system");
        Log::Error("error from the system");
        Log::Flush();
        Log::UnhookEngineLog();
        auto lines = ReadLines(Log::LogFolderRootPath() + Log::WriteFilePath());
        ASSERT_FALSE(lines.empty());
        std::string all;
        for (const auto& line : lines) {
            if (c.base64) {
                std::string decoded = Vmx::StringUtils::Base64ToString(line);
                ASSERT_FALSE(decoded.empty()) << "not a Base64 line: " << line;
                all += decoded + "\n";
            } else {
                EXPECT_NE(line.find(' '), std::string::npos) << "not a plain line: " << line;  // Base64 has none
                all += line + "\n";
            }
        }
        EXPECT_NE(all.find("error from the system"), std::string::npos);
        EXPECT_EQ(all.find("info from the system") != std::string::npos, !c.base64);
        Log::Reset();
    }
}

}  // namespace
}  // namespace angler
