// EngineConsoleAppender: one shared queue drained by whichever caller found it idle.
#include "foundation/log/EngineConsoleAppender.h"

#include <deque>
#include <mutex>
#include <vector>

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "foundation/util/CompositeFormat.h"

namespace angler {

namespace {
struct Shared {
    std::mutex lock;  // s_LockLogInfoQueue
    std::deque<LogInfo> queue;
    bool draining = false;  // s_IsLock
};
Shared& Q() {
    static Shared* s = new Shared();
    return *s;
}

engine::LogType KindOf(LogMessageType level) {
    switch (level) {
        case LogMessageType::MSG_NOTICE:
        case LogMessageType::MSG_WARNING: return engine::LogType::Warning;
        case LogMessageType::MSG_ERROR:
        case LogMessageType::MSG_FATALERROR: return engine::LogType::Error;
        default: return engine::LogType::Log;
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
    Shared& q = Q();
    {
        std::lock_guard lock(q.lock);
        q.queue.emplace_back(level, format, args);
        if (q.draining) return;
        q.draining = true;
    }
    struct MarkGuard {
        Shared& q;
        ~MarkGuard() {
            std::lock_guard lock(q.lock);
            q.draining = false;
        }
    };
    std::vector<LogInfo> batch;
    MarkGuard guard{q};
    while (true) {
        {
            std::lock_guard lock(q.lock);
            if (q.queue.empty()) return;  // the guard clears the mark under the same lock
            batch.assign(std::make_move_iterator(q.queue.begin()), std::make_move_iterator(q.queue.end()));
            q.queue.clear();
        }
        for (auto& entry : batch) {
            // One failing entry must not cost those queued behind it.
            try {
                std::string_view pattern = Pattern(entry.MessageFlag());
                if (pattern.empty()) continue;
                const FormatArg arg[] = {FormatArg(entry.ToString())};
                engine::Debug::Write(KindOf(entry.MessageFlag()), CompositeFormat::Format(pattern, arg));
            } catch (const std::exception& e) {
                Log::WriteFatalError(DescribeException(e) + "\n");
            } catch (...) {
                Log::WriteFatalError("unknown exception\n");
            }
        }
        batch.clear();
    }
}

}  // namespace angler
