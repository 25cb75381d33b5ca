// DebugAppender: the console appender's prompt/input bookkeeping without console output; every
// other entry becomes one " " line through Log::Debug, written by the calling thread. Entries that
// arrive while this appender is itself writing on that thread are ignored, so its own " " lines
// cannot come back to it without end.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <string_view>

#include "foundation/log/ILogAppender.h"

namespace angler {

class DebugAppender : public ILogAppender {
public:
    DebugAppender() = default;

    bool IsExclude() const override { return isExclude_.load(std::memory_order_relaxed); }
    void SetIsExclude(bool exclude) override { isExclude_.store(exclude, std::memory_order_relaxed); }
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    LogMessageType Level() const override { return level_.load(std::memory_order_relaxed); }
    void SetLevel(LogMessageType level) override { level_.store(level, std::memory_order_relaxed); }

    static std::string Prompt();
    static std::string Input();
    static void ResetPromptAndInput();

private:
    std::atomic<bool> isExclude_{false};
    std::atomic<LogMessageType> level_{LogMessageType::MSG_INFO};
};

}  // namespace angler
