// EngineConsoleAppender: writes the system's own lines to the engine's log ("[INFO]: [time] text"
// as an info message, notices and warnings as warnings, errors as errors), from where the engine
// log route carries them into the daily file. Each calling thread writes its own entries (entries
// offered again from inside the engine's callbacks queue behind the current one on that thread),
// so no caller is kept writing other threads' lines and main-thread lines always reach the
// engine's main-thread callbacks. MSG_HACK and above are dropped.
#pragma once

#include <atomic>
#include <span>
#include <string_view>

#include "foundation/log/ILogAppender.h"

namespace angler {

class EngineConsoleAppender : public ILogAppender {
public:
    EngineConsoleAppender() = default;

    bool IsExclude() const override { return isExclude_.load(std::memory_order_relaxed); }
    void SetIsExclude(bool exclude) override { isExclude_.store(exclude, std::memory_order_relaxed); }
    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    LogMessageType Level() const override { return level_.load(std::memory_order_relaxed); }
    void SetLevel(LogMessageType level) override { level_.store(level, std::memory_order_relaxed); }

    // "[INFO]: {0}" etc.; empty for levels that are not written.
    static std::string_view Pattern(LogMessageType level);

private:
    std::atomic<bool> isExclude_{false};
    std::atomic<LogMessageType> level_{LogMessageType::MSG_INFO};
};

}  // namespace angler
