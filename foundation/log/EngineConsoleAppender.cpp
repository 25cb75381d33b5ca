// EngineConsoleAppender: one shared queue drained by whichever caller found it idle.
#include "foundation/log/EngineConsoleAppender.h"

#include <deque>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "foundation/util/CompositeFormat.h"

namespace angler {

namespace {
// Entries offered while this thread is already writing one (an engine log callback that logs
// again): written by the same thread, in order, once the current entry is out.
thread_local std::deque<LogInfo>* t_pending = nullptr;

engine::LogType KindOf(LogMessageType level) {
    switch (level) {
        case LogMessageType::MSG_NOTICE:
        case LogMessageType::MSG_WARNING: return engine::LogType::Warning;
        case LogMessageType::MSG_ERROR:
        case LogMessageType::MSG_FATALERROR: return engine::LogType::Error;
        default: return engine::LogType::Log;
    }
}

// One entry to the engine log; a failure costs only this entry.
void WriteOne(LogInfo& entry) {
    try {
        std::string_view pattern = EngineConsoleAppender::Pattern(entry.MessageFlag());
        if (pattern.empty()) return;
        const FormatArg arg[] = {FormatArg(entry.ToString())};
        engine::Debug::Write(KindOf(entry.MessageFlag()), CompositeFormat::Format(pattern, arg));
    } catch (const std::exception& e) {
        Log::WriteFatalError(DescribeException(e) + "\n");
    } catch (...) {
        Log::WriteFatalError("unknown exception\n");
    }
}
}  // namespace

std::string_view EngineConsoleAppender::Pattern(LogMessageType level) {
    switch (level) {
        case LogMessageType::MSG_NONE: return "[NONE]: {0}";
        case LogMessageType::MSG_STATUS: return "[STATUS]: {0}";
        case LogMessageType::MSG_SQL: return "[SQL]: {0}";
        case LogMessageType::MSG_DEBUG: return "[DEBUG]: {0}";
        case LogMessageType::MSG_INFO: return "[INFO]: {0}";
        case LogMessageType::MSG_NOTICE: return "[NOTICE]: {0}";
        case LogMessageType::MSG_WARNING: return "[WARNING]: {0}";
        case LogMessageType::MSG_ERROR: return "[ERROR]: {0}";
        case LogMessageType::MSG_FATALERROR: return "[FATAL_ERROR]: {0}";
        default: return {};
    }
}

void EngineConsoleAppender::Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (level < Level()) return;
    if (t_pending != nullptr) {
        t_pending->emplace_back(level, format, args);
        return;
    }
    // Each thread writes its own entries: the engine log keeps them apart and in order, a busy
    // thread can never keep another one draining its lines, and main-thread lines are always
    // written on the main thread (only those reach the engine's callbacks and the daily file).
    std::deque<LogInfo> pending;
    t_pending = &pending;
    struct Reset {
        ~Reset() { t_pending = nullptr; }
    } reset;
    LogInfo entry(level, format, args);
    WriteOne(entry);
    while (!pending.empty()) {
        LogInfo next = std::move(pending.front());
        pending.pop_front();
        WriteOne(next);
    }
}

}  // namespace angler
