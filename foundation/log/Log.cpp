// Log: the appender list (copy-on-write snapshot, so a fan-out on any thread walks a stable list
// while the main thread changes it), the levels it takes, the settings, Init and the file entry
// points. "FatalError.txt" is appended by a log worker from a queue the callers only push to.
#include "foundation/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <typeindex>

#include "engine/core/Application.h"
#include "engine/core/AsciiText.h"
#include "foundation/log/ConsoleAppender.h"
#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/FileAppender.h"
#include "foundation/log/LogWorkers.h"
#include "foundation/util/DateTime.h"
#include "foundation/util/DirectoryUtils.h"
#include "foundation/util/StringUtility.h"

namespace angler {

namespace {
using AppenderList = std::vector<std::shared_ptr<ILogAppender>>;

struct State {
    std::mutex listMutex;  // writers of the list (main thread, scripts)
    std::atomic<std::shared_ptr<const AppenderList>> list{std::make_shared<const AppenderList>()};
    std::atomic<bool> hasAppenders{false};
    std::atomic<int64_t> fileSize{Log::kDefaultFileSize};
    std::atomic<LogMessageType> logToFileType{LogMessageType::MSG_DEBUG};
    std::atomic<int32_t> serverType{Log::kDefaultServerType};
    std::mutex settingsMutex;
    std::string writeFilePath;
    int engineHook = 0;
    std::mutex gateMutex;  // one recomputation of the taken levels at a time
    std::mutex fatalMutex;
    std::string fatalOverride;  // guarded by fatalMutex
    std::mutex fatalQueueMutex;
    std::vector<std::string> fatalQueue;  // guarded by fatalQueueMutex
    std::mutex fatalWriteMutex;  // one append at a time, in queue order
};

State& S() {
    static State* s = new State();  // outlives every appender thread at exit
    return *s;
}

void Publish(AppenderList next) {
    State& s = S();
    bool any = !next.empty();
    s.list.store(std::make_shared<const AppenderList>(std::move(next)));
    s.hasAppenders.store(any, std::memory_order_release);
    Log::RefreshEnabledLevels();
}

// Appends what is queued for "FatalError.txt", in order. Runs on a log worker.
void DrainFatalErrors() {
    State& s = S();
    std::lock_guard write(s.fatalWriteMutex);
    std::vector<std::string> texts;
    {
        std::lock_guard lock(s.fatalQueueMutex);
        texts.swap(s.fatalQueue);
    }
    if (texts.empty()) return;
    std::string path = Log::FatalErrorPath();
    if (path.empty()) return;
    logdetail::ObserveWrite(path);
    std::lock_guard lock(s.fatalMutex);
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        for (const auto& text : texts) std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}
}  // namespace

uint32_t logdetail::LevelsFrom(LogMessageType lowest, LogMessageType highest) {
    uint32_t mask = 1u << 31;
    for (int32_t i = 0; i < kLogMessageTypeCount; ++i) {
        if (i >= static_cast<int32_t>(lowest) && i <= static_cast<int32_t>(highest)) mask |= 1u << i;
    }
    return mask;
}

void logdetail::LevelsChanged() { Log::RefreshEnabledLevels(); }

void Log::RefreshEnabledLevels() {
    State& s = S();
    std::lock_guard lock(s.gateMutex);
    // The list is read inside the lock: a change published meanwhile recomputes after this one.
    auto list = s.list.load();
    uint32_t mask = 0;
    for (const auto& a : *list) {
        if (const auto* known = dynamic_cast<const LogAppenderBase*>(a.get())) {
            if (!known->IsExclude()) mask |= known->AcceptedLevels();
        } else {
            mask = logdetail::kAllLevels;  // its exclusion and its level test are its own business
        }
    }
    logdetail::g_enabledLevels.store(mask, std::memory_order_release);
}

bool Log::HasAppenders() { return S().hasAppenders.load(std::memory_order_acquire); }

std::vector<std::shared_ptr<ILogAppender>> Log::Appenders() { return *S().list.load(); }

void Log::WriteLine(LogMessageType level, std::string_view text) {
    WriteLine(level, text, std::span<const FormatArg>());
}

void Log::WriteLine(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (!IsEnabled(level)) return;
    auto list = S().list.load();
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& appender = (*list)[i];
        try {
            if (appender->IsExclude()) continue;
            appender->Write(level, format, args);
        } catch (const std::exception& e) {
            WriteFatalError(DescribeException(e));
        } catch (...) {
            WriteFatalError("unknown exception");
        }
    }
}

void Log::WriteWithException(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (args.size() == 1) {
        // The text is taken literally: braces in it are not placeholders.
        std::string text(format);
        text += "\r\n[Exception]:";
        text += args[0].ToString();
        WriteLine(level, text);
        return;
    }
    std::string fmt(format);
    fmt += "\r\n[Exception]:{";
    fmt += std::to_string(args.size() - 1);
    fmt += "}";
    WriteLine(level, fmt, args);
}

// --- appenders ---------------------------------------------------------------------------------

void Log::AddAppender(std::shared_ptr<ILogAppender> appender) {
    if (!appender) throw std::invalid_argument("appender");
    State& s = S();
    std::lock_guard lock(s.listMutex);
    AppenderList next = *s.list.load();
    const auto& want = typeid(*appender);
    for (const auto& a : next) {
        if (typeid(*a) == want) return;
    }
    next.push_back(std::move(appender));
    Publish(std::move(next));
}

void Log::RemoveAppender(const std::shared_ptr<ILogAppender>& appender) {
    if (!appender) throw std::invalid_argument("appender");
    State& s = S();
    std::lock_guard lock(s.listMutex);
    AppenderList next = *s.list.load();
    auto it = std::find(next.begin(), next.end(), appender);
    if (it == next.end()) return;
    next.erase(it);
    Publish(std::move(next));
}

void Log::AddConsoleAppender() { AddAppender(std::make_shared<ConsoleAppender>()); }

LogMessageType Log::ParseLogMessageType(std::string_view text) {
    const std::string lower = engine::ToLowerAscii(text);
    if (lower.empty()) return LogMessageType::MSG_NONE;
    for (int32_t i = 0; i < kLogMessageTypeCount; ++i) {
        const std::string name = engine::ToLowerAscii(LogMessageTypeName(static_cast<LogMessageType>(i)));
        if (name.find(lower) != std::string::npos) {
            // "msg" is in every name; the first one (MSG_NONE) answers, as it should.
            return static_cast<LogMessageType>(i);
        }
    }
    return LogMessageType::MSG_NONE;
}

void Log::SetLogLevel(std::string_view text) {
    LogMessageType level = ParseLogMessageType(text);
    for (const auto& a : Appenders()) a->SetLevel(level);
}

// --- start-up and the engine route ---------------------------------------------------------------

void Log::Init() {
    LogMessageType level = ServerType() == 1 ? LogMessageType::MSG_ERROR : LogMessageType::MSG_DEBUG;
    SetLogToFileType(level);
    SetWriteFilePath(StringUtility::Format("{0:yyyy_MM_dd}_{1}", DateTime::Now(), LogFileName));
    auto console = std::make_shared<EngineConsoleAppender>();
    console->SetLevel(level);
    AddAppender(console);
    LogToFile(level, WriteFilePath());
    Info("log init");
}

void Log::HookEngineLog() {
    State& s = S();
    std::lock_guard lock(s.listMutex);
    if (s.engineHook != 0) return;
    s.engineHook = engine::Application::AddLogMessageReceived(
        [](const std::string& message, const std::string& stackTrace, engine::LogType type) {
            ApplicationLogToFile(message, stackTrace, type);
        });
}

void Log::UnhookEngineLog() {
    State& s = S();
    std::lock_guard lock(s.listMutex);
    if (s.engineHook == 0) return;
    engine::Application::RemoveLogMessageReceived(s.engineHook);
    s.engineHook = 0;
}

bool Log::EngineLogHooked() {
    State& s = S();
    std::lock_guard lock(s.listMutex);
    return s.engineHook != 0;
}

void Log::ApplicationLogToFile(const std::string& message, const std::string& stackTrace, int32_t kind) {
    LogMessageType level;
    switch (kind) {
        case 0:
        case 1: level = LogMessageType::MSG_ERROR; break;
        case 2: level = LogMessageType::MSG_WARNING; break;
        case 4: level = LogMessageType::MSG_FATALERROR; break;
        default: level = LogMessageType::MSG_INFO; break;
    }
    std::string text;
    text.reserve(message.size() + 1 + stackTrace.size());
    text += message;
    text += '\n';
    text += stackTrace;
    LogToFile(text, WriteFilePath(), level);
}

// --- files -----------------------------------------------------------------------------------------

std::string Log::LogFolderRootPath() {
    if (engine::Application::isEditor()) return Vmx::DirectoryUtils::GetCurProjectPath() + "logs/";
    return engine::Application::persistentDataPath() + "/logs/";
}

void Log::LogToFile(std::string_view text, std::string_view fileName, LogMessageType level) {
    auto appender = FileAppender::GetAppender(LogFolderRootPath() + std::string(fileName));
    if (!appender) return;
    appender->SetLevel(level);
    appender->Write(level, text, {});
}

void Log::LogToFile(LogMessageType level, std::string_view fileName) {
    ConfigLogFile(LogFolderRootPath() + std::string(fileName), level);
}

void Log::ConfigLogFile(std::string_view filePath, LogMessageType level) {
    auto appender = FileAppender::CreateAppender(filePath);
    if (!appender) return;
    appender->SetLevel(level);
    AddAppender(appender);
}

void Log::RemoveLogFile(std::string_view fileName) {
    std::error_code ec;
    std::filesystem::path p(LogFolderRootPath() + std::string(fileName));
    if (!std::filesystem::is_regular_file(p, ec)) return;
    auto size = std::filesystem::file_size(p, ec);
    if (ec) return;
    if (static_cast<int64_t>(size) > File_Size()) std::filesystem::remove(p, ec);
}

std::shared_future<void> Log::ReadDecodingLog(std::string_view filePath) {
    std::string path(filePath);
    return std::async(std::launch::async,
                      [path] {
                          try {
                              auto lines = FileAppender::ReadBytesToStringLogs(path);
                              if (!lines) {
                                  Error("内容不存在,无法读取,请检查路径----" + path);
                                  return;
                              }
                              FileAppender::WriteLogsAsync(path, std::move(*lines), true).get();
                          } catch (const std::exception& e) {
                              // Nobody may wait for the future: the failure goes to the log.
                              Error("ReadDecodingLog failed", e);
                          }
                      })
        .share();
}

void Log::Flush() { FileAppender::FlushAll(); }

// --- settings ----------------------------------------------------------------------------------------

int64_t Log::File_Size() { return S().fileSize.load(); }
void Log::SetFile_Size(int64_t size) { S().fileSize.store(size); }
LogMessageType Log::LogToFileType() { return S().logToFileType.load(); }
void Log::SetLogToFileType(LogMessageType level) { S().logToFileType.store(level); }
std::string Log::WriteFilePath() {
    State& s = S();
    std::lock_guard lock(s.settingsMutex);
    return s.writeFilePath;
}
void Log::SetWriteFilePath(std::string name) {
    State& s = S();
    std::lock_guard lock(s.settingsMutex);
    s.writeFilePath = std::move(name);
}
int32_t Log::ServerType() { return S().serverType.load(std::memory_order_relaxed); }
void Log::SetServerType(int32_t serverType) { S().serverType.store(serverType, std::memory_order_relaxed); }

void Log::SetFatalErrorPath(std::string path) {
    State& s = S();
    std::lock_guard lock(s.fatalMutex);
    s.fatalOverride = std::move(path);
}

std::string Log::FatalErrorPath() {
    {
        State& s = S();
        std::lock_guard lock(s.fatalMutex);
        if (!s.fatalOverride.empty()) return s.fatalOverride;
    }
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (!ec) {
        auto p = cwd / "FatalError.txt";
        // Usable when the file can be opened for appending (the working folder is often read-only
        // on phones); otherwise the persistent data folder.
        if (std::FILE* f = std::fopen(p.c_str(), "ab")) {
            std::fclose(f);
            return p.string();
        }
    }
    const std::string& data = engine::Application::persistentDataPath();
    if (!data.empty()) return data + "/FatalError.txt";
    return {};
}

void Log::WriteFatalError(std::string_view text) {
    try {
        State& s = S();
        {
            std::lock_guard lock(s.fatalQueueMutex);
            s.fatalQueue.emplace_back(text);
        }
        // On a log worker already (a batch's write error): append here, behind what is queued.
        if (logdetail::OnWorkerThread()) {
            DrainFatalErrors();
        } else {
            logdetail::Post(DrainFatalErrors);
        }
    } catch (...) {
        // Never stops the caller.
    }
}

void Log::Reset() {
    UnhookEngineLog();
    {
        State& s = S();
        std::lock_guard lock(s.listMutex);
        Publish({});
    }
    Flush();
    SetFile_Size(kDefaultFileSize);
    SetLogToFileType(LogMessageType::MSG_DEBUG);
    SetWriteFilePath({});
    SetServerType(kDefaultServerType);
    SetFatalErrorPath({});
}

}  // namespace angler
