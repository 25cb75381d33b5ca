// ConsoleAppender: shared queue drained on a log worker; colours through a replaceable sink.
#include "foundation/log/ConsoleAppender.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/log/LogInfo.h"
#include "foundation/log/LogWorkers.h"
#include "foundation/util/CompositeFormat.h"

namespace angler {

namespace {
class StdoutSink : public ConsoleSink {
public:
    void SetColor(ConsoleColor color) override {
        const char* code = "\x1b[37m";
        switch (color) {
            case ConsoleColor::Gray: code = "\x1b[37m"; break;
            case ConsoleColor::Blue: code = "\x1b[94m"; break;
            case ConsoleColor::Green: code = "\x1b[92m"; break;
            case ConsoleColor::Cyan: code = "\x1b[96m"; break;
            case ConsoleColor::Red: code = "\x1b[91m"; break;
            case ConsoleColor::Magenta: code = "\x1b[95m"; break;
            case ConsoleColor::Yellow: code = "\x1b[93m"; break;
            case ConsoleColor::White: code = "\x1b[97m"; break;
        }
        std::fputs(code, stdout);
    }
    void Write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
};

struct Shared {
    std::mutex lock;
    std::deque<LogInfo> queue;
    bool draining = false;
    std::condition_variable idle;
    std::shared_ptr<ConsoleSink> sink = std::make_shared<StdoutSink>();
    std::string prompt;  // s_strDosPrompt
    std::string input;   // s_strInput
};
Shared& Q() {
    static Shared* s = new Shared();
    return *s;
}

size_t Chars(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

struct Prefix {
    const char* text;
    ConsoleColor color;
};

bool PrefixOf(LogMessageType level, Prefix& out) {
    switch (level) {
        case LogMessageType::MSG_NONE: out = {"[NONE]: ", ConsoleColor::Gray}; return true;
        case LogMessageType::MSG_STATUS: out = {"[STATUS]: ", ConsoleColor::Green}; return true;
        case LogMessageType::MSG_SQL: out = {"[SQL]: ", ConsoleColor::Magenta}; return true;
        case LogMessageType::MSG_DEBUG: out = {"[DEBUG]: ", ConsoleColor::Blue}; return true;
        case LogMessageType::MSG_INFO: out = {"[INFO]: ", ConsoleColor::Green}; return true;
        case LogMessageType::MSG_NOTICE: out = {"[NOTICE]: ", ConsoleColor::Yellow}; return true;
        case LogMessageType::MSG_WARNING: out = {"[WARNING]: ", ConsoleColor::Cyan}; return true;
        case LogMessageType::MSG_ERROR: out = {"[ERROR]: ", ConsoleColor::Red}; return true;
        case LogMessageType::MSG_FATALERROR: out = {"[FATAL ERROR]: ", ConsoleColor::Red}; return true;
        case LogMessageType::MSG_HACK: out = {"[HACK]: ", ConsoleColor::Red}; return true;
        case LogMessageType::MSG_LOAD: out = {"[LOAD]: ", ConsoleColor::Red}; return true;
        default: return false;
    }
}

// One entry on the console (prompt and input are touched only by the single drain).
void WriteEntry(Shared& q, ConsoleSink& sink, const LogInfo& entry) {
    // The text: the format with its arguments when there are any; a format that does not fit its
    // arguments is shown raw rather than lost.
    std::string text = entry.GetOutFormatStrOrRaw();
    LogMessageType level = entry.MessageFlag();
    std::string prompt, input;
    {
        std::lock_guard lock(q.lock);
        prompt = q.prompt;
        input = q.input;
    }
    sink.Write("\r");
    Prefix prefix{};
    if (PrefixOf(level, prefix)) {
        sink.SetColor(prefix.color);
        sink.Write(prefix.text);
        sink.SetColor(ConsoleColor::Gray);
    } else if (level == LogMessageType::MSG_INPUT) {
        if (!prompt.empty()) {
            sink.SetColor(ConsoleColor::Green);
            sink.Write(prompt);
        }
        sink.SetColor(ConsoleColor::White);
        input = text;
        std::lock_guard lock(q.lock);
        q.input = text;
    } else if (level == LogMessageType::MSG_DOS_PROMPT) {
        sink.SetColor(ConsoleColor::Green);
        prompt = text;
        std::lock_guard lock(q.lock);
        q.prompt = text;
    } else {
        sink.SetColor(ConsoleColor::Gray);
    }
    if (level != LogMessageType::MSG_DOS_PROMPT) {
        long n = static_cast<long>(Chars(prompt) + Chars(input)) - static_cast<long>(Chars(text));
        if (n >= 1) {
            text.append(static_cast<size_t>(n), ' ');
            text.append(static_cast<size_t>(n), '\b');
        }
    }
    sink.Write(text);
    if (level == LogMessageType::MSG_LOAD || level == LogMessageType::MSG_INPUT) return;
    if (level != LogMessageType::MSG_DOS_PROMPT) {
        sink.Write(" \n");
        if (!prompt.empty()) {
            sink.SetColor(ConsoleColor::Green);
            sink.Write(prompt);
        }
    }
    if (!input.empty()) {
        sink.SetColor(ConsoleColor::White);
        sink.Write(input);
    }
}

void Drain() {
    Shared& q = Q();
    // The mark is cleared in the same locked step that finds the queue empty (a writer that
    // queues after that step starts a new drain); the guard covers an exception leaving early.
    struct MarkGuard {
        Shared& q;
        bool cleared = false;
        ~MarkGuard() {
            std::lock_guard lock(q.lock);
            if (!cleared) q.draining = false;
            q.idle.notify_all();
        }
    } guard{q};
    std::vector<LogInfo> batch;
    while (true) {
        std::shared_ptr<ConsoleSink> sink;
        {
            std::lock_guard lock(q.lock);
            if (q.queue.empty()) {
                q.draining = false;
                guard.cleared = true;
                return;
            }
            batch.assign(std::make_move_iterator(q.queue.begin()), std::make_move_iterator(q.queue.end()));
            q.queue.clear();
            sink = q.sink;
        }
        for (const auto& entry : batch) {
            try {
                WriteEntry(q, *sink, entry);
            } catch (const std::exception& e) {
                Log::WriteFatalError(DescribeException(e) + "\n");
            }
        }
        batch.clear();
        {
            std::lock_guard lock(q.lock);
            if (q.queue.empty()) {
                q.draining = false;
                guard.cleared = true;
                q.idle.notify_all();
                return;
            }
        }
        // More arrived: continue behind the other log work rather than hold a worker.
        guard.cleared = true;
        logdetail::Post([] { Drain(); });
        return;
    }
}
}  // namespace

void ConsoleAppender::Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) {
    if (level < Level()) return;
    Shared& q = Q();
    {
        std::lock_guard lock(q.lock);
        q.queue.emplace_back(level, format, args);
        if (q.draining) return;
        q.draining = true;
    }
    logdetail::Post([] { Drain(); });
}

void ConsoleAppender::SetSink(std::shared_ptr<ConsoleSink> sink) {
    Shared& q = Q();
    std::lock_guard lock(q.lock);
    q.sink = sink ? std::move(sink) : std::make_shared<StdoutSink>();
}

void ConsoleAppender::Flush() {
    if (logdetail::OnWorkerThread()) return;  // the drain itself may be the caller
    Shared& q = Q();
    std::unique_lock lock(q.lock);
    q.idle.wait(lock, [&] { return !q.draining && q.queue.empty(); });
}

std::string ConsoleAppender::Prompt() {
    Flush();
    std::lock_guard lock(Q().lock);
    return Q().prompt;
}

std::string ConsoleAppender::Input() {
    Flush();
    std::lock_guard lock(Q().lock);
    return Q().input;
}

void ConsoleAppender::ResetPromptAndInput() {
    Flush();
    std::lock_guard lock(Q().lock);
    Q().prompt.clear();
    Q().input.clear();
}

}  // namespace angler
