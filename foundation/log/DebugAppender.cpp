// DebugAppender: the bookkeeping of the console appender, drained by the calling thread.
#include "foundation/log/DebugAppender.h"

#include <deque>
#include <mutex>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"

namespace angler {

namespace {
struct Shared {
    std::mutex lock;
    std::string prompt;
    std::string input;
};
Shared& Q() {
    static Shared* s = new Shared();
    return *s;
}
// Set while this thread writes the appender's own " " line: that line must not come back here.
thread_local bool t_writingOwnLine = false;
}  // namespace

void DebugAppender::Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (t_writingOwnLine) return;
    if (level < Level()) return;
    // Written by the calling thread (no caller drains other threads' entries without end).
    LogInfo entry(level, format, args);
    Shared& q = Q();
    try {
        switch (entry.MessageFlag()) {
            case LogMessageType::MSG_INPUT: {
                std::string text = entry.GetOutFormatStrOrRaw();
                std::lock_guard lock(q.lock);
                q.input = std::move(text);
                break;
            }
            case LogMessageType::MSG_DOS_PROMPT: {
                std::string text = entry.GetOutFormatStrOrRaw();
                std::lock_guard lock(q.lock);
                q.prompt = std::move(text);
                break;
            }
            case LogMessageType::MSG_LOAD: break;
            default: {
                t_writingOwnLine = true;
                struct Reset {
                    ~Reset() { t_writingOwnLine = false; }
                } reset;
                Log::Debug(" ");
                break;
            }
        }
    } catch (const std::exception& e) {
        Log::WriteFatalError(DescribeException(e) + "\n");
    }
}

std::string DebugAppender::Prompt() {
    std::lock_guard lock(Q().lock);
    return Q().prompt;
}

std::string DebugAppender::Input() {
    std::lock_guard lock(Q().lock);
    return Q().input;
}

void DebugAppender::ResetPromptAndInput() {
    std::lock_guard lock(Q().lock);
    Q().prompt.clear();
    Q().input.clear();
}

}  // namespace angler
