// Log: the static logging facade. Every subsystem writes its lines here at a LogMessageType level;
// the facade hands each line to its ordered appender list (one appender per class), each of which
// filters by its own level and formats later, when it writes. The facade formats nothing; it only
// drops, up front, a line that no appender would take (Log::IsEnabled).
//
//   Log::Info("loaded {0} in {1:F2} s", name, seconds);    // "{0}"-style, any mix of arguments
//   Log::Error("open {0} failed", path, e);                 // trailing exception: "\r\n[Exception]:..."
//   Log::Warn("literal {0} braces");                        // no arguments: written literally
//
// Arguments are captured by value (FormatArg) at the call; nothing is formatted on the caller's
// thread except the eager exception-only form. A line whose level no appender of the fan-out takes
// (before Init, with no appender, or below every level) costs one atomic load: its arguments are
// neither captured nor formatted. A text the caller would build for the line goes through
// Log::Lazy (or behind Log::IsEnabled), so it is built only when the line is taken:
//
//   Log::Info("{0}", Log::Lazy([&] { return "Beginning to download file : " + key; }));
//
// Also owns: Init (level from the server type, the daily file "{0:yyyy_MM_dd}_game.log" in the log
// folder), the engine log route (ApplicationLogToFile, hooked to engine::Application's main-thread
// log-message callback by HookEngineLog), the file-appender entry points (LogToFile, ConfigLogFile,
// RemoveLogFile, ReadDecodingLog) and the level parser and setters.
// The server type comes from the channel configuration; until the shell hands it over through
// SetServerType, it is 4 (debug level, plain lines).
// Threads: any thread may write; the fan-out walks a snapshot of the list, so adding or removing
// appenders (main thread, scripts) never races a writer. A failing appender is recorded in
// "FatalError.txt" (appended on a log worker, never on the caller's thread) and the others still
// get the line; callers never see an appender's error.
// Does not: filter lines an appender might take (an appender of a class this folder does not know
// is taken to accept every level), or write any file on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "foundation/log/ILogAppender.h"
#include "foundation/log/LogMessageType.h"
#include "foundation/util/FormatArg.h"

namespace angler {

// A text made only when a line is taken: its maker runs when the argument is captured, which the
// facade does only for a level some appender takes (see Log::Lazy).
template <class F>
class LazyText {
public:
    explicit LazyText(F make) : make_(std::move(make)) {}
    std::string ToString() const { return std::string(make_()); }

private:
    F make_;
};

namespace logdetail {
// Bit n set: some appender of the fan-out may take a line of level n (n in 0..12); bit 31 stands
// for every other value. Kept by Log whenever the list, a level or an exclusion changes.
inline std::atomic<uint32_t> g_enabledLevels{0};
}  // namespace logdetail

class Log {
public:
    static constexpr int64_t kDefaultFileSize = 52428800;
    static constexpr std::string_view LogFileName = "game.log";
    static constexpr int32_t kDefaultServerType = 4;

    // True when some appender of the fan-out may take a line of this level. One atomic load; a
    // caller that builds a text for a line asks this first (or uses Lazy).
    static bool IsEnabled(LogMessageType level) {
        const auto v = static_cast<uint32_t>(level);
        const uint32_t bit = v < static_cast<uint32_t>(kLogMessageTypeCount) ? v : 31u;
        return ((logdetail::g_enabledLevels.load(std::memory_order_acquire) >> bit) & 1u) != 0;
    }
    // Wraps a text maker (returning something convertible to std::string) as a log argument that
    // is made only when the line is taken.
    template <class F>
    static LazyText<F> Lazy(F make) {
        return LazyText<F>(std::move(make));
    }
    // Recomputes what IsEnabled answers from the list, the levels and the exclusions. The
    // appenders of this folder call it when their level or exclusion changes; an appender of
    // another class counts as taking every level, so it never needs to.
    static void RefreshEnabledLevels();

    // --- writing -------------------------------------------------------------------------------
    // Without arguments the text is written literally (braces included).
    static void WriteLine(LogMessageType level, std::string_view text);
    // With an argument array (empty: as the literal form).
    static void WriteLine(LogMessageType level, std::string_view format, std::span<const FormatArg> args);
    static void WriteLine(LogMessageType level, std::string_view format, const FormatArgs& args) {
        WriteLine(level, format, std::span<const FormatArg>(args));
    }
    // Any mix of arguments; a trailing exception (std::exception, std::exception_ptr, ExceptionText)
    // appends "\r\n[Exception]:{N}" to the format, N being the count of the other arguments; an
    // exception alone makes the text literal: text + "\r\n[Exception]:" + the exception's text.
    template <class... A>
        requires(sizeof...(A) > 0 && !detail::IsArgArray<A...>::value)
    static void WriteLine(LogMessageType level, std::string_view format, A&&... args) {
        if (!IsEnabled(level)) return;  // before the arguments are captured
        const FormatArg arr[] = {FormatArg(std::forward<A>(args))...};
        if constexpr (detail::LastIsException<A...>::value) {
            WriteWithException(level, format, std::span<const FormatArg>(arr, sizeof...(A)));
        } else {
            WriteLine(level, format, std::span<const FormatArg>(arr, sizeof...(A)));
        }
    }

    template <class... A>
    static void Debug(std::string_view format, A&&... args) {
        WriteLine(LogMessageType::MSG_DEBUG, format, std::forward<A>(args)...);
    }
    template <class... A>
    static void Info(std::string_view format, A&&... args) {
        WriteLine(LogMessageType::MSG_INFO, format, std::forward<A>(args)...);
    }
    template <class... A>
    static void Notice(std::string_view format, A&&... args) {
        WriteLine(LogMessageType::MSG_NOTICE, format, std::forward<A>(args)...);
    }
    template <class... A>
    static void Warn(std::string_view format, A&&... args) {
        WriteLine(LogMessageType::MSG_WARNING, format, std::forward<A>(args)...);
    }
    template <class... A>
    static void Error(std::string_view format, A&&... args) {
        WriteLine(LogMessageType::MSG_ERROR, format, std::forward<A>(args)...);
    }

    // --- start-up and the engine log route ------------------------------------------------------
    // Level from the server type (1: MSG_ERROR, else MSG_DEBUG), today's file name, the engine-console
    // appender, the daily file appender (created with its folder), then Info "log init".
    static void Init();
    // Subscribes ApplicationLogToFile to engine::Application's log-message callback (once);
    // UnhookEngineLog removes it. The launcher calls these.
    static void HookEngineLog();
    static void UnhookEngineLog();
    static bool EngineLogHooked();
    // The engine log route: kind 0/1 -> MSG_ERROR, 2 -> MSG_WARNING, 3 -> MSG_INFO, 4 -> MSG_FATALERROR,
    // anything else MSG_INFO; text = message + "\n" + stack trace, into the daily file.
    static void ApplicationLogToFile(const std::string& message, const std::string& stackTrace, int32_t kind);
    static void ApplicationLogToFile(const std::string& message, const std::string& stackTrace,
                                     engine::LogType kind) {
        ApplicationLogToFile(message, stackTrace, static_cast<int32_t>(kind));
    }

    // --- appenders --------------------------------------------------------------------------------
    // Null throws std::invalid_argument("appender"). One appender per exact class: a second is ignored.
    static void AddAppender(std::shared_ptr<ILogAppender> appender);
    static void RemoveAppender(const std::shared_ptr<ILogAppender>& appender);
    static void AddConsoleAppender();
    static std::vector<std::shared_ptr<ILogAppender>> Appenders();
    static bool HasAppenders();

    // Level by name: the first level name (ascending) whose lower-case form contains the lower-case
    // text; MSG_NONE when none does ("error" -> MSG_ERROR, "fatal" -> MSG_FATALERROR, "" -> MSG_NONE).
    static LogMessageType ParseLogMessageType(std::string_view text);
    static void SetLogLevel(std::string_view text);
    // Level of the first listed appender of class T (or derived); MSG_NONE when none.
    template <class T>
    static LogMessageType GetMessageType() {
        for (const auto& a : Appenders()) {
            if (dynamic_cast<T*>(a.get()) != nullptr) return a->Level();
        }
        return LogMessageType::MSG_NONE;
    }
    template <class T>
    static void SetMessageLevel(LogMessageType level) {
        for (const auto& a : Appenders()) {
            if (dynamic_cast<T*>(a.get()) != nullptr) a->SetLevel(level);
        }
    }

    // --- files -------------------------------------------------------------------------------------
    // "<working folder>/logs/" in the editor, else persistentDataPath + "/logs/".
    static std::string LogFolderRootPath();
    // One entry into the registered file appender of LogFolderRootPath()+fileName (none: dropped);
    // the appender's level becomes `level` first.
    static void LogToFile(std::string_view text, std::string_view fileName, LogMessageType level);
    // ConfigLogFile(LogFolderRootPath() + fileName, level).
    static void LogToFile(LogMessageType level, std::string_view fileName);
    // Gets or creates the file appender of `filePath`, sets its level, offers it to AddAppender.
    static void ConfigLogFile(std::string_view filePath, LogMessageType level);
    // Deletes LogFolderRootPath()+fileName when it exists and is larger than File_Size().
    static void RemoveLogFile(std::string_view fileName);
    // Background decode of a Base64-mode log file into "<filePath>.txt"; the future ends with it.
    static std::shared_future<void> ReadDecodingLog(std::string_view filePath);

    // Waits until every file appender (and "FatalError.txt") has written what was queued before the
    // call (tests). At process exit the log workers write what is queued by themselves, within a
    // bound (LogWorkers.h).
    static void Flush();

    // --- settings ------------------------------------------------------------------------------------
    static int64_t File_Size();
    static void SetFile_Size(int64_t size);
    static LogMessageType LogToFileType();
    static void SetLogToFileType(LogMessageType level);
    static std::string WriteFilePath();
    static void SetWriteFilePath(std::string name);
    // The channel configuration's server type (1: error level and Base64 lines; else debug, plain).
    static int32_t ServerType();
    static void SetServerType(int32_t serverType);

    // "FatalError.txt" in the working folder (falls back to the persistent data folder when the
    // working folder cannot be written). Queues the text for a log worker to append (on a log
    // worker, appends it at once behind what is queued); never throws, never waits for the disk.
    static void WriteFatalError(std::string_view text);
    static std::string FatalErrorPath();
    // Puts "FatalError.txt" elsewhere (tests); empty: back to the working folder.
    static void SetFatalErrorPath(std::string path);

    // Back to the state before Init: no appenders, default settings, engine log unhooked (tests).
    static void Reset();

private:
    static void WriteWithException(LogMessageType level, std::string_view format, std::span<const FormatArg> args);
};

}  // namespace angler
