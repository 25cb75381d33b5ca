// The logging facade, its levels, the server type's effect, the engine log route, the daily file
// and the appenders, on real files in a temporary folder.
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/core/Application.h"
#include "foundation/log/ConsoleAppender.h"
#include "foundation/log/DebugAppender.h"
#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/FileAppender.h"
#include "foundation/log/ILog.h"
#include "foundation/log/LogInfo.h"
#include "foundation/util/StringUtility.h"
#include "foundation/util/StringUtils.h"
#include "testing/Files.h"
#include "testing/ProcessRun.h"
#include "testing/TempDir.h"

namespace angler {
namespace {

namespace fs = std::filesystem;

struct Recorded {
    LogMessageType level;
    std::string text;
};

class RecordingAppender : public ILogAppender {
public:
    bool IsExclude() const override { return exclude; }
    void SetIsExclude(bool e) override { exclude = e; }
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override {
        if (level < level_) return;
        entries.push_back({level, LogInfo(level, format, args).GetOutFormatStr()});
    }
    LogMessageType Level() const override { return level_; }
    void SetLevel(LogMessageType l) override { level_ = l; }

    bool exclude = false;
    LogMessageType level_ = LogMessageType::MSG_STATUS;
    std::vector<Recorded> entries;
};

class OtherRecordingAppender : public RecordingAppender {};

class ThrowingAppender : public RecordingAppender {
public:
    void Write(LogMessageType, std::string_view, std::span<const FormatArg>) override {
        throw std::logic_error("appender broke");
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::SetMainThread();
        engine::Application::SetPersistentDataPath(dir.path());
        engine::Debug::SetConsoleEnabled(false);
        Log::Reset();
        Log::SetFatalErrorPath(dir.Join("FatalError.txt"));
        hook = engine::Application::AddLogMessageReceived(
            [this](const std::string& m, const std::string&, engine::LogType t) { engineLines.push_back({m, t}); });
    }
    void TearDown() override {
        Log::Flush();
        Log::Reset();
        engine::Application::RemoveLogMessageReceived(hook);
        engine::Debug::SetConsoleEnabled(true);
        engine::Application::Reset();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    std::string DailyPath() const { return dir.path() + "/logs/" + Log::WriteFilePath(); }
    std::string ReadDaily() const {
        Log::Flush();
        return test::ReadFile(DailyPath());
    }
    bool EngineSaw(std::string_view text) const {
        for (const auto& l : engineLines) {
            if (l.first.find(text) != std::string::npos) return true;
        }
        return false;
    }

    test::TempDir dir{"angler-log"};
    std::vector<std::pair<std::string, engine::LogType>> engineLines;
    int hook = 0;
};

// --- facade ------------------------------------------------------------------------------------------------

TEST_F(LogTest, NothingIsWrittenBeforeInit) {
    EXPECT_FALSE(Log::HasAppenders());
    Log::Info("nobody hears {0}", 1);
    Log::Error("nor this");
    EXPECT_TRUE(engineLines.empty());
    EXPECT_FALSE(fs::exists(dir.Join("logs")));
}

TEST_F(LogTest, PlaceholdersWithoutArgumentsAreLiteral) {
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(rec);
    Log::Info("value {0} kept");
    Log::Info("value {0} set", 42);
    Log::WriteLine(LogMessageType::MSG_NOTICE, "{0}-{1}", FormatArgs{"a", 2.5});
    Log::Warn("{0:F1}|{1,3}|{2}", 0.25, 7, true);
    ASSERT_EQ(rec->entries.size(), 4u);
    EXPECT_EQ(rec->entries[0].text, "value {0} kept");
    EXPECT_EQ(rec->entries[1].text, "value 42 set");
    EXPECT_EQ(rec->entries[2].text, "a-2.5");
    EXPECT_EQ(rec->entries[2].level, LogMessageType::MSG_NOTICE);
    EXPECT_EQ(rec->entries[3].text, "0.3|  7|True");
    EXPECT_EQ(rec->entries[3].level, LogMessageType::MSG_WARNING);
}

TEST_F(LogTest, ExceptionForms) {
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(rec);
    std::runtime_error boom("boom");
    Log::Error("text with {0} braces", boom);
    Log::Error("open {0} failed", "a.txt", boom);
    Log::Error("{0}/{1}/{2}", "x", "y", "z", boom);
    Log::Error("ptr form", std::make_exception_ptr(std::out_of_range("range")));
    ASSERT_EQ(rec->entries.size(), 4u);
    EXPECT_EQ(rec->entries[0].text, "text with {0} braces\r\n[Exception]:std::runtime_error: boom");
    EXPECT_EQ(rec->entries[1].text, "open a.txt failed\r\n[Exception]:std::runtime_error: boom");
    EXPECT_EQ(rec->entries[2].text, "x/y/z\r\n[Exception]:std::runtime_error: boom");
    EXPECT_EQ(rec->entries[3].text, "ptr form\r\n[Exception]:std::out_of_range: range");
    for (const auto& e : rec->entries) EXPECT_EQ(e.level, LogMessageType::MSG_ERROR);
}

TEST_F(LogTest, OneAppenderPerClass) {
    auto first = std::make_shared<RecordingAppender>();
    auto second = std::make_shared<RecordingAppender>();
    auto other = std::make_shared<OtherRecordingAppender>();
    Log::AddAppender(first);
    Log::AddAppender(second);
    Log::AddAppender(other);
    ASSERT_EQ(Log::Appenders().size(), 2u);
    EXPECT_EQ(Log::Appenders()[0], first);
    Log::RemoveAppender(second);  // not listed: nothing
    EXPECT_EQ(Log::Appenders().size(), 2u);
    Log::RemoveAppender(first);
    Log::AddAppender(second);
    EXPECT_EQ(Log::Appenders()[1], second);
    EXPECT_THROW(Log::AddAppender(nullptr), std::invalid_argument);
    EXPECT_THROW(Log::RemoveAppender(nullptr), std::invalid_argument);
}

TEST_F(LogTest, ExcludedAppendersAreSkipped) {
    auto rec = std::make_shared<RecordingAppender>();
    rec->exclude = true;
    Log::AddAppender(rec);
    Log::Info("skipped");
    EXPECT_TRUE(rec->entries.empty());
}

TEST_F(LogTest, AFailingAppenderGoesToFatalErrorAndTheOthersStillWrite) {
    auto bad = std::make_shared<ThrowingAppender>();
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(bad);
    Log::AddAppender(rec);
    EXPECT_NO_THROW(Log::Info("still here"));
    ASSERT_EQ(rec->entries.size(), 1u);
    Log::Flush();  // "FatalError.txt" is appended by a log worker
    EXPECT_NE(test::ReadFile(dir.Join("FatalError.txt")).find("std::logic_error: appender broke"),
              std::string::npos);
}

TEST_F(LogTest, ParseLogMessageType) {
    const std::pair<const char*, LogMessageType> cases[] = {
        {"ERROR", LogMessageType::MSG_ERROR},   {"error", LogMessageType::MSG_ERROR},
        {"fatal", LogMessageType::MSG_FATALERROR}, {"Info", LogMessageType::MSG_INFO},
        {"warn", LogMessageType::MSG_WARNING},  {"dos", LogMessageType::MSG_DOS_PROMPT},
        {"msg", LogMessageType::MSG_NONE},      {"", LogMessageType::MSG_NONE},
        {"zzz", LogMessageType::MSG_NONE},      {"s", LogMessageType::MSG_NONE}};
    for (const auto& [text, level] : cases) EXPECT_EQ(Log::ParseLogMessageType(text), level) << text;
}

TEST_F(LogTest, LevelSetters) {
    auto rec = std::make_shared<RecordingAppender>();
    auto other = std::make_shared<OtherRecordingAppender>();
    Log::AddAppender(rec);
    Log::AddAppender(other);
    Log::SetLogLevel("warn");
    EXPECT_EQ(rec->Level(), LogMessageType::MSG_WARNING);
    EXPECT_EQ(other->Level(), LogMessageType::MSG_WARNING);
    Log::SetMessageLevel<OtherRecordingAppender>(LogMessageType::MSG_ERROR);
    EXPECT_EQ(Log::GetMessageType<OtherRecordingAppender>(), LogMessageType::MSG_ERROR);
    EXPECT_EQ(Log::GetMessageType<RecordingAppender>(), LogMessageType::MSG_WARNING);  // first listed
    EXPECT_EQ(Log::GetMessageType<ConsoleAppender>(), LogMessageType::MSG_NONE);
}

// --- Init, the daily file and the server type -------------------------------------------------------------------

TEST_F(LogTest, InitPlainModeDailyFile) {
    Log::Init();
    EXPECT_EQ(Log::LogToFileType(), LogMessageType::MSG_DEBUG);
    EXPECT_EQ(Log::WriteFilePath(), StringUtility::Format("{0:yyyy_MM_dd}_{1}", DateTime::Now(), "game.log"));
    ASSERT_TRUE(fs::exists(DailyPath()));
    // "log init" reaches the engine console, not the file (the route is not hooked yet).
    EXPECT_TRUE(EngineSaw("[INFO]: ["));
    EXPECT_TRUE(EngineSaw("] log init"));
    EXPECT_EQ(ReadDaily(), "");

    Log::HookEngineLog();
    Log::Info("loaded {0} in {1:F2} s", "a.bundle", 1.5);
    Log::Debug("literal {0}");
    std::string daily = ReadDaily();
    EXPECT_NE(daily.find("[INFO]: ["), std::string::npos);
    EXPECT_NE(daily.find("] loaded a.bundle in 1.50 s\n\n"), std::string::npos) << daily;
    EXPECT_NE(daily.find("[DEBUG]: ["), std::string::npos);
    EXPECT_NE(daily.find("] literal {0}\n"), std::string::npos);
    Log::UnhookEngineLog();
    Log::Info("after unhook");
    EXPECT_EQ(ReadDaily().find("after unhook"), std::string::npos);
}

TEST_F(LogTest, ServerTypeOneKeepsOnlyErrorsAndWritesBase64Lines) {
    Log::SetServerType(1);
    Log::Init();
    Log::HookEngineLog();
    EXPECT_EQ(Log::LogToFileType(), LogMessageType::MSG_ERROR);
    engineLines.clear();
    Log::Debug("hidden d");
    Log::Info("hidden i");
    Log::Notice("hidden n");
    Log::Warn("hidden w");
    EXPECT_TRUE(engineLines.empty());
    Log::Error("shown {0}", 7);
    ASSERT_EQ(engineLines.size(), 1u);
    EXPECT_EQ(engineLines[0].second, engine::LogType::Error);

    std::string daily = ReadDaily();
    EXPECT_EQ(daily.find("hidden"), std::string::npos);
    auto lines = Lines(daily);
    ASSERT_EQ(lines.size(), 1u);
    std::string decoded = Vmx::StringUtils::Base64ToString(lines[0]);
    ASSERT_FALSE(decoded.empty()) << lines[0];
    // "[time] " of the file entry, then the engine-console line with its own time.
    EXPECT_EQ(decoded.find('['), 0u);
    EXPECT_NE(decoded.find("] [ERROR]: ["), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("] shown 7\n"), std::string::npos) << decoded;
}

TEST_F(LogTest, ReadDecodingLogRoundTripKeepsPlainLines) {
    Log::Init();
    Log::HookEngineLog();
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(rec);
    Log::Info("plain line");
    Log::Flush();
    Log::SetServerType(1);  // between batches: the same file now gets Base64 lines
    engine::Debug::LogError("encoded 错误 line");
    Log::Flush();
    std::string raw = ReadDaily();
    EXPECT_EQ(raw.find("encoded"), std::string::npos);  // only in Base64 form

    Log::ReadDecodingLog(DailyPath()).wait();
    std::string text = test::ReadFile(DailyPath() + ".txt");
    EXPECT_NE(text.find("] plain line"), std::string::npos) << text;
    EXPECT_NE(text.find("] encoded 错误 line"), std::string::npos) << text;
    ASSERT_FALSE(rec->entries.empty());
    EXPECT_EQ(rec->entries.back().text, "解密完成!!!");
}

TEST_F(LogTest, ReadDecodingLogOfAMissingFileLogsTwice) {
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(rec);
    Log::ReadDecodingLog(dir.Join("missing.log")).wait();
    ASSERT_EQ(rec->entries.size(), 2u);
    EXPECT_EQ(rec->entries[0].text, "读取的文件路径不存在...");
    EXPECT_EQ(rec->entries[1].text, "内容不存在,无法读取,请检查路径----" + dir.Join("missing.log"));
    EXPECT_FALSE(fs::exists(dir.Join("missing.log.txt")));
}

TEST_F(LogTest, EngineWarningReachesTheFileWhateverTheStartUpLevel) {
    Log::Init();
    Log::SetLogToFileType(LogMessageType::MSG_ERROR);
    Log::HookEngineLog();
    engine::Debug::Write(engine::LogType::Warning, "careful", "at frame 3");
    EXPECT_EQ(FileAppender::GetAppender(DailyPath())->Level(), LogMessageType::MSG_WARNING);
    EXPECT_NE(ReadDaily().find("careful\nat frame 3\n"), std::string::npos);
}

TEST_F(LogTest, EngineKindsMapToLevels) {
    Log::Init();
    auto file = FileAppender::GetAppender(DailyPath());
    const std::pair<int, LogMessageType> cases[] = {
        {0, LogMessageType::MSG_ERROR}, {1, LogMessageType::MSG_ERROR},      {2, LogMessageType::MSG_WARNING},
        {3, LogMessageType::MSG_INFO},  {4, LogMessageType::MSG_FATALERROR}, {-1, LogMessageType::MSG_INFO},
        {9, LogMessageType::MSG_INFO}};
    for (const auto& [kind, level] : cases) {
        Log::ApplicationLogToFile("m", "", kind);
        EXPECT_EQ(file->Level(), level) << kind;
    }
}

TEST_F(LogTest, LogToFileWithoutAnAppenderIsDropped) {
    Log::LogToFile("nobody", "unknown.log", LogMessageType::MSG_INFO);
    Log::Flush();
    EXPECT_FALSE(fs::exists(dir.Join("logs/unknown.log")));
}

TEST_F(LogTest, ConfiguredFileAppendersTakeProfilingLines) {
    Log::LogToFile(LogMessageType::MSG_INFO, "callback.log");
    Log::LogToFile("tick 1", "callback.log", LogMessageType::MSG_INFO);
    Log::Flush();
    EXPECT_EQ(test::ReadFile(dir.Join("logs/callback.log")), "tick 1\n");
    // Listed (for the level setters) but excluded from the fan-out.
    Log::Info("not via fan-out");
    Log::Flush();
    EXPECT_EQ(test::ReadFile(dir.Join("logs/callback.log")), "tick 1\n");
}

TEST_F(LogTest, RemoveLogFileAtTheLimit) {
    fs::create_directories(dir.Join("logs"));
    std::string big = dir.Join("logs/big.log");
    { std::ofstream(big).put('x'); }
    fs::resize_file(big, 52428800);
    Log::RemoveLogFile("big.log");
    EXPECT_TRUE(fs::exists(big));
    fs::resize_file(big, 52428801);
    Log::RemoveLogFile("big.log");
    EXPECT_FALSE(fs::exists(big));
    EXPECT_NO_THROW(Log::RemoveLogFile("big.log"));
}

TEST_F(LogTest, EditorLogFolderIsInTheWorkingFolder) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    EXPECT_EQ(Log::LogFolderRootPath(), fs::current_path().string() + "/logs/");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(Log::LogFolderRootPath(), dir.path() + "/logs/");
}

// --- file appender ------------------------------------------------------------------------------------------------

TEST_F(LogTest, FileAppenderRegistry) {
    auto a = FileAppender::CreateAppender(dir.Join("logs/a.log"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsExclude());
    EXPECT_EQ(a->Level(), LogMessageType::MSG_NOTICE);
    EXPECT_TRUE(fs::exists(dir.Join("logs/a.log")));
    EXPECT_EQ(FileAppender::CreateAppender(dir.Join("logs/a.log")), a);
    EXPECT_EQ(FileAppender::GetAppender(dir.Join("logs/a.log")), a);
    auto upper = FileAppender::CreateAppender(dir.Join("logs/A.log"));
    EXPECT_NE(upper, a);
    EXPECT_EQ(FileAppender::CreateAppender("bare-name.log"), nullptr);
    EXPECT_NE(FileAppender::GetAppender("bare-name.log"), nullptr);  // registered all the same
}

TEST_F(LogTest, FileAppenderLevelTest) {
    auto a = FileAppender::CreateAppender(dir.Join("logs/levels.log"));
    a->Write(LogMessageType::MSG_INFO, "info", {});
    a->Write(LogMessageType::MSG_HACK, "hack", {});
    a->Write(LogMessageType::MSG_NOTICE, "notice", {});
    a->Write(LogMessageType::MSG_FATALERROR, "fatal", {});
    a->SetLevel(LogMessageType::MSG_NONE);
    EXPECT_EQ(a->Level(), LogMessageType::MSG_DOS_PROMPT);
    a->Write(LogMessageType::MSG_FATALERROR, "after none", {});
    Log::Flush();
    EXPECT_EQ(test::ReadFile(dir.Join("logs/levels.log")), "notice\nfatal\n");
}

TEST_F(LogTest, ABadFormatCostsOnlyItsOwnEntry) {
    auto a = FileAppender::CreateAppender(dir.Join("logs/bad.log"));
    a->SetLevel(LogMessageType::MSG_STATUS);
    const FormatArg one[] = {FormatArg(1)};
    a->Write(LogMessageType::MSG_INFO, "good {0}", one);
    a->Write(LogMessageType::MSG_INFO, "bad {1}", one);
    a->Write(LogMessageType::MSG_INFO, "bad {", one);
    a->Write(LogMessageType::MSG_INFO, "after", {});
    Log::Flush();
    EXPECT_EQ(test::ReadFile(dir.Join("logs/bad.log")), "good 1\nbad {1}\nbad {\nafter\n");
    EXPECT_EQ(a->FailedBatches(), 0u);
}

TEST_F(LogTest, AMissingLogFolderIsMadeAgain) {
    auto a = FileAppender::CreateAppender(dir.Join("logs/gone.log"));
    a->Write(LogMessageType::MSG_ERROR, "first", {});
    Log::Flush();
    fs::remove_all(dir.Join("logs"));
    a->Write(LogMessageType::MSG_ERROR, "second", {});
    Log::Flush();
    EXPECT_EQ(test::ReadFile(dir.Join("logs/gone.log")), "second\n");
}

TEST_F(LogTest, WriteErrorsGoToFatalErrorAndTheDrainRecovers) {
    Log::Init();
    Log::HookEngineLog();
    std::string path = dir.Join("logs/blocked.log");
    auto a = FileAppender::CreateAppender(path);
    fs::remove(path);
    fs::create_directories(path);  // a folder where the file should be: every open fails
    engineLines.clear();
    a->Write(LogMessageType::MSG_ERROR, "lost", {});
    Log::Flush();
    EXPECT_EQ(a->FailedBatches(), 1u);
    EXPECT_NE(test::ReadFile(dir.Join("FatalError.txt")).find("Write File Error: "), std::string::npos);
    // Not fed back into a log file through the engine route.
    EXPECT_FALSE(EngineSaw("Write File Error"));
    EXPECT_EQ(ReadDaily().find("Write File Error"), std::string::npos);

    fs::remove_all(path);
    a->Write(LogMessageType::MSG_ERROR, "back", {});
    Log::Flush();
    EXPECT_EQ(test::ReadFile(path), "back\n");
}

TEST_F(LogTest, BatchWritersRunOnTheLogWorkersAndEndWithTheirOutcome) {
    auto batch = [](std::vector<std::pair<std::string, std::vector<FormatArg>>> entries) {
        auto b = std::make_shared<FileAppender::Batch>();
        for (auto& [format, args] : entries) {
            b->push_back(std::make_unique<LogInfo>(LogMessageType::MSG_INFO, format, args));
        }
        return b;
    };
    // Plain: each entry's text; the file is created when missing, appended to after.
    const std::string plain = dir.Join("logs/plain.log");
    fs::create_directories(dir.Join("logs"));
    auto r = FileAppender::WriteLogsAsyncToBytes(plain, batch({{"carp {0}", {FormatArg(3)}}, {"pike {0}", {}}})).get();
    EXPECT_TRUE(r.written) << r.error;
    r = FileAppender::WriteLogsAsyncToBytes(plain, batch({{"eel", {}}})).get();
    EXPECT_TRUE(r.written) << r.error;
    EXPECT_EQ(test::ReadFile(plain), "carp 3\npike {0}\neel\n");
    // Base64: one line per entry, of "[time] text".
    const std::string coded = dir.Join("logs/coded.log");
    ASSERT_TRUE(FileAppender::WriteEncodingLogsAsyncToBytes(coded, batch({{"trout", {}}})).get().written);
    auto lines = Lines(test::ReadFile(coded));
    ASSERT_EQ(lines.size(), 1u);
    const std::string decoded = Vmx::StringUtils::Base64ToString(lines[0]);
    EXPECT_EQ(decoded.substr(decoded.size() - 7), "] trout") << decoded;
    // A file that exists but cannot be opened: a normal end, not written, with the reason.
    const std::string blocked = dir.Join("logs/blocked.log");
    fs::create_directories(blocked);
    r = FileAppender::WriteLogsAsyncToBytes(blocked, batch({{"lost", {}}})).get();
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(test::ReadFile(dir.Join("FatalError.txt")).find("Write File Error: "), std::string::npos);
    // A file that cannot be created: the operation ends with that error.
    dir.WriteFile("afile", "x");
    auto failed = FileAppender::WriteLogsAsyncToBytes(dir.Join("afile/sub/x.log"), batch({{"lost", {}}}));
    EXPECT_THROW(failed.get(), std::exception);
    // The decoder's writer: the text copy beside the file, or an error line when the file is missing.
    FileAppender::WriteLogsAsync(plain, {"a", "b"}, false).get();
    EXPECT_EQ(test::ReadFile(plain + ".txt"), "a\nb\n");
    auto recorder = std::make_shared<RecordingAppender>();
    Log::AddAppender(recorder);
    FileAppender::WriteLogsAsync(dir.Join("logs/none.log"), {"a"}, false).get();
    EXPECT_FALSE(fs::exists(dir.Join("logs/none.log.txt")));
    ASSERT_EQ(recorder->entries.size(), 1u);
    EXPECT_EQ(recorder->entries[0].text, "写入的的文件路径不存在...");
}

// --- console-like appenders --------------------------------------------------------------------------------------

TEST_F(LogTest, EngineConsoleAppenderAtErrorLevel) {
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(LogMessageType::MSG_ERROR);
    Log::AddAppender(console);
    Log::Warn("dropped");
    EXPECT_TRUE(engineLines.empty());
    Log::Error("kept {0}", "x");
    Log::WriteLine(LogMessageType::MSG_HACK, "never written");
    ASSERT_EQ(engineLines.size(), 1u);
    EXPECT_EQ(engineLines[0].second, engine::LogType::Error);
    EXPECT_EQ(engineLines[0].first.rfind("[ERROR]: [", 0), 0u);
    EXPECT_NE(engineLines[0].first.find("] kept x"), std::string::npos);
}

TEST_F(LogTest, EngineConsoleAppenderKinds) {
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(LogMessageType::MSG_NONE);
    Log::AddAppender(console);
    Log::Info("i");
    Log::Notice("n");
    Log::WriteLine(LogMessageType::MSG_FATALERROR, "f");
    ASSERT_EQ(engineLines.size(), 3u);
    EXPECT_EQ(engineLines[0].second, engine::LogType::Log);
    EXPECT_EQ(engineLines[1].second, engine::LogType::Warning);
    EXPECT_EQ(engineLines[1].first.rfind("[NOTICE]: ", 0), 0u);
    EXPECT_EQ(engineLines[2].second, engine::LogType::Error);
    EXPECT_EQ(engineLines[2].first.rfind("[FATAL_ERROR]: ", 0), 0u);
}

TEST_F(LogTest, MainThreadLinesReachTheEngineCallbackWhileOtherThreadsDrain) {
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(LogMessageType::MSG_INFO);
    Log::AddAppender(console);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) Log::Info("worker line {0}", 1);
        });
    }
    for (int i = 0; i < 500; ++i) Log::Info("main {0}", i);
    stop = true;
    for (auto& w : workers) w.join();
    int mainLines = 0;
    for (const auto& l : engineLines) mainLines += l.first.find("] main ") != std::string::npos;
    EXPECT_EQ(mainLines, 500);
}

class RecordingSink : public ConsoleSink {
public:
    void SetColor(ConsoleColor c) override { out += "<" + std::to_string(static_cast<int>(c)) + ">"; }
    void Write(std::string_view text) override { out.append(text); }
    std::string out;
};

TEST_F(LogTest, ConsoleAppenderBlanksTheLeftoverPromptAndInput) {
    auto sink = std::make_shared<RecordingSink>();
    ConsoleAppender::SetSink(sink);
    ConsoleAppender::ResetPromptAndInput();
    ConsoleAppender console;
    console.SetLevel(LogMessageType::MSG_NONE);
    console.Write(LogMessageType::MSG_DOS_PROMPT, "ab", {});
    console.Write(LogMessageType::MSG_INPUT, "xyz", {});
    ConsoleAppender::Flush();
    EXPECT_EQ(ConsoleAppender::Prompt(), "ab");
    EXPECT_EQ(ConsoleAppender::Input(), "xyz");
    sink->out.clear();
    console.Write(LogMessageType::MSG_INFO, "q", {});
    ConsoleAppender::Flush();
    EXPECT_EQ(sink->out, "\r<10>[INFO]: <7>q    \b\b\b\b \n<10>ab<15>xyz");
    sink->out.clear();
    console.Write(LogMessageType::MSG_LOAD, "50%", {});
    ConsoleAppender::Flush();
    EXPECT_EQ(sink->out, "\r<12>[LOAD]: <7>50%  \b\b");
    ConsoleAppender::ResetPromptAndInput();
    ConsoleAppender::SetSink(nullptr);
}

TEST_F(LogTest, ConsoleAppenderShowsABadFormatRaw) {
    auto sink = std::make_shared<RecordingSink>();
    ConsoleAppender::SetSink(sink);
    ConsoleAppender::ResetPromptAndInput();
    ConsoleAppender console;
    const FormatArg one[] = {FormatArg(1)};
    console.Write(LogMessageType::MSG_WARNING, "bad {3}", one);
    console.Write(LogMessageType::MSG_WARNING, "ok {0}", one);
    ConsoleAppender::Flush();
    EXPECT_EQ(sink->out, "\r<11>[WARNING]: <7>bad {3} \n\r<11>[WARNING]: <7>ok 1 \n");
    ConsoleAppender::SetSink(nullptr);
}

TEST_F(LogTest, DebugAppenderDoesNotFeedItself) {
    auto debug = std::make_shared<DebugAppender>();
    debug->SetLevel(LogMessageType::MSG_DEBUG);
    auto rec = std::make_shared<RecordingAppender>();
    Log::AddAppender(debug);
    Log::AddAppender(rec);
    Log::Info("x");
    ASSERT_EQ(rec->entries.size(), 2u);
    EXPECT_EQ(rec->entries[0].text, " ");  // the debug appender's own line, written first
    EXPECT_EQ(rec->entries[0].level, LogMessageType::MSG_DEBUG);
    EXPECT_EQ(rec->entries[1].text, "x");
    Log::WriteLine(LogMessageType::MSG_DOS_PROMPT, "> ");
    Log::WriteLine(LogMessageType::MSG_INPUT, "cmd");
    Log::WriteLine(LogMessageType::MSG_LOAD, "loading");
    EXPECT_EQ(DebugAppender::Prompt(), "> ");
    EXPECT_EQ(DebugAppender::Input(), "cmd");
    EXPECT_EQ(rec->entries.size(), 5u);  // no further " " lines
    DebugAppender::ResetPromptAndInput();
}

TEST_F(LogTest, DefultLogWritesNothing) {
    DefultLog log;
    EXPECT_EQ(log.Level(), LogMessageType::MSG_DEBUG);
    log.Error("x", std::runtime_error("y"));
    log.AddAppender(std::make_shared<RecordingAppender>());
    EXPECT_EQ(log.Appenders().size(), 1u);
    EXPECT_THROW(log.AddAppender(nullptr), std::invalid_argument);
}

// --- LogInfo -----------------------------------------------------------------------------------------------------

TEST_F(LogTest, LogInfoTextAndCache) {
    const FormatArg args[] = {FormatArg("v")};
    LogInfo with(LogMessageType::MSG_INFO, "a {0}", args, DateTime{2026, 12, 18, 1, 2, 3, 4560000});
    LogInfo without(LogMessageType::MSG_INFO, "a {0}", {});
    EXPECT_FALSE(with.IsHaveParam());
    EXPECT_TRUE(without.IsHaveParam());
    EXPECT_EQ(without.GetOutFormatStr(), "a {0}");
    LogInfo copy = with;
    EXPECT_EQ(with.ToString(), "[2026-12-18 01:02:03.45] a v");
    EXPECT_FALSE(copy.outStr.has_value());
    with.outStr = "script set";
    EXPECT_EQ(with.ToString(), "script set");
}

// --- lines nobody takes, and who writes the files ------------------------------------------------------

// An argument whose text is made by its ToString: counts how often a line made it.
struct CountedArg {
    int* made;
    std::string ToString() const {
        ++*made;
        return "counted";
    }
};

TEST_F(LogTest, ALineNobodyTakesIsNeitherCapturedNorFormatted) {
    EXPECT_FALSE(Log::IsEnabled(LogMessageType::MSG_FATALERROR));  // no appender yet
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(LogMessageType::MSG_ERROR);
    Log::AddAppender(console);
    auto file = FileAppender::CreateAppender(dir.Join("logs/gate.log"));
    file->SetLevel(LogMessageType::MSG_STATUS);
    Log::AddAppender(file);  // excluded from the fan-out, so it takes nothing from it

    const std::pair<LogMessageType, int> cases[] = {
        {LogMessageType::MSG_DEBUG, 0}, {LogMessageType::MSG_INFO, 0},       {LogMessageType::MSG_WARNING, 0},
        {LogMessageType::MSG_ERROR, 1}, {LogMessageType::MSG_FATALERROR, 1}, {LogMessageType::MSG_HACK, 0},
    };
    for (const auto& [level, taken] : cases) {
        int made = 0, lazy = 0;
        Log::WriteLine(level, "{0} {1}", CountedArg{&made}, Log::Lazy([&] {
                           ++lazy;
                           return std::string("lazy");
                       }));
        EXPECT_EQ(made, taken) << LogMessageTypeName(level);
        EXPECT_EQ(lazy, taken) << LogMessageTypeName(level);
        EXPECT_EQ(Log::IsEnabled(level), taken == 1) << LogMessageTypeName(level);
    }
    // The taken lines are whole: "[ERROR]: [time] counted lazy" and its fatal twin, nothing else.
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_NE(engineLines[0].first.find("] counted lazy"), std::string::npos) << engineLines[0].first;

    // The answer follows levels, exclusions and the list.
    console->SetLevel(LogMessageType::MSG_DEBUG);
    EXPECT_TRUE(Log::IsEnabled(LogMessageType::MSG_INFO));
    console->SetIsExclude(true);
    EXPECT_FALSE(Log::IsEnabled(LogMessageType::MSG_INFO));
    file->SetIsExclude(false);
    EXPECT_TRUE(Log::IsEnabled(LogMessageType::MSG_STATUS));
    EXPECT_FALSE(Log::IsEnabled(LogMessageType::MSG_HACK));  // a file takes nothing above MSG_FATALERROR
    Log::RemoveAppender(file);
    EXPECT_FALSE(Log::IsEnabled(LogMessageType::MSG_FATALERROR));
    file->SetIsExclude(true);
    // An appender of another class decides by itself: every level goes to it.
    auto rec = std::make_shared<RecordingAppender>();
    rec->level_ = LogMessageType::MSG_ERROR;
    Log::AddAppender(rec);
    EXPECT_TRUE(Log::IsEnabled(LogMessageType::MSG_NONE));
    EXPECT_TRUE(Log::IsEnabled(static_cast<LogMessageType>(40)));
}

TEST_F(LogTest, MainThreadLinesAreWrittenByALogWorkerInOrder) {
    Log::Init();  // makes the empty daily file (on this thread, once)
    Log::HookEngineLog();
    std::mutex m;
    std::vector<std::pair<std::thread::id, std::string>> writes;
    FileAppender::SetWriteObserver([&](const std::string& path) {
        std::lock_guard lock(m);
        writes.emplace_back(std::this_thread::get_id(), path);
    });
    struct Unobserve {
        ~Unobserve() { FileAppender::SetWriteObserver(nullptr); }
    } unobserve;
    Log::AddAppender(std::make_shared<ThrowingAppender>());  // each line also costs a "FatalError.txt" entry

    const int kLines = 300;
    for (int i = 0; i < kLines; ++i) Log::Error("line {0}", i);  // through the engine route
    Log::LogToFile("last", Log::WriteFilePath(), LogMessageType::MSG_INFO);
    const std::string daily = ReadDaily();

    std::vector<std::string> ours;
    for (const auto& line : Lines(daily)) {
        if (auto at = line.find("] line "); at != std::string::npos) ours.push_back(line.substr(at + 2));
        if (line == "last") ours.push_back(line);
    }
    ASSERT_EQ(ours.size(), static_cast<size_t>(kLines + 1));
    for (int i = 0; i < kLines; ++i) EXPECT_EQ(ours[i], "line " + std::to_string(i));
    EXPECT_EQ(ours.back(), "last");
    EXPECT_EQ(Lines(daily).back(), "last");
    EXPECT_NE(test::ReadFile(dir.Join("FatalError.txt")).find("std::logic_error: appender broke"),
              std::string::npos);

    std::lock_guard lock(m);
    bool sawDaily = false, sawFatal = false;
    for (const auto& [thread, path] : writes) {
        EXPECT_NE(thread, std::this_thread::get_id()) << path << " written on the logging thread";
        sawDaily = sawDaily || path == DailyPath();
        sawFatal = sawFatal || path == dir.Join("FatalError.txt");
    }
    EXPECT_TRUE(sawDaily);
    EXPECT_TRUE(sawFatal);
}

// The child side of the quit test, disabled so that only the parent runs it (starting this program
// with the folder below): logs into the daily file, then quits at once, without flushing.
TEST(LogQuitChild, DISABLED_LogsThenQuits) {
    const char* folder = std::getenv("ANGLER_LOG_QUIT_DIR");
    ASSERT_NE(folder, nullptr) << "started by TheLastLinesBeforeANormalQuitAreInTheFile, which names the folder";
    engine::Application::SetPersistentDataPath(folder);
    engine::Debug::SetConsoleEnabled(false);
    Log::Init();
    for (int i = 0; i < 2000; ++i) {
        Log::LogToFile("line " + std::to_string(i), Log::WriteFilePath(), LogMessageType::MSG_INFO);
    }
    Log::LogToFile("last line before the quit", Log::WriteFilePath(), LogMessageType::MSG_INFO);
    std::exit(0);
}

TEST_F(LogTest, TheLastLinesBeforeANormalQuitAreInTheFile) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto run = test::Exec("ANGLER_LOG_QUIT_DIR='" + dir.Join("child") + "' '" + self +
                          "' --gtest_also_run_disabled_tests --gtest_filter=LogQuitChild.DISABLED_LogsThenQuits");
    ASSERT_EQ(run.code, 0) << run.output;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.Join("child/logs"))) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    auto lines = Lines(test::ReadFile(files[0]));
    ASSERT_EQ(lines.size(), 2001u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(lines[i], "line " + std::to_string(i));
    EXPECT_EQ(lines.back(), "last line before the quit");
}

}  // namespace
}  // namespace angler
