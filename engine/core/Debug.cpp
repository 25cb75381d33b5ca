#include "engine/core/Debug.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/core/Application.h"
#include "engine/core/CrashReporter.h"

namespace engine {
namespace {
std::atomic<bool> g_console{true};
std::mutex g_consoleMutex;
}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::SetConsoleEnabled(bool enabled) { g_console = enabled; }
bool Debug::ConsoleEnabled() { return g_console; }

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (g_console) {
        std::lock_guard lock(g_consoleMutex);
        std::FILE* out = (type == LogType::Log) ? stdout : stderr;
        std::fprintf(out, "[%s] %.*s\n", ToString(type), static_cast<int>(message.size()), message.data());
        std::fflush(out);
    }
    if (Application::IsMainThread()) {
        Application::DispatchLogMessage(std::string(message), std::string(stackTrace), type);
    }
    if (type == LogType::Exception) CrashReporting::Report(message, stackTrace);
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogException(std::string_view message) { Write(LogType::Exception, message); }
void Debug::LogException(const std::exception& error) { Write(LogType::Exception, error.what()); }

}  // namespace engine
