// Debug: the engine's log. Every message goes to the console (stderr) and, when logged on the main
// thread, to the application's log-message callbacks (message, stack trace, type) — the hook the
// system's logging facade subscribes to. Messages from other threads reach the console only.
// Exceptions also become crash reports (engine/core/CrashReporter.h).
// Does not format, filter by level or write files: that is the system's logging facade.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void LogException(const std::exception& error);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Console output can be silenced (benchmarks, log-storm tests); callbacks still run.
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();
};

const char* ToString(LogType type);

}  // namespace engine
