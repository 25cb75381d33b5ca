// ILogAppender: what the logging facade hands each line to. An appender filters by its own level
// and writes in its own way; IsExclude keeps it out of the facade's fan-out (direct writes only).
// Write must not block on I/O and may be called from any thread. LogAppenderBase keeps the level and
// the exclusion flag for the appenders that store them plainly.
#pragma once

#include <atomic>
#include <span>
#include <string_view>

#include "foundation/log/LogMessageType.h"
#include "foundation/util/FormatArg.h"

namespace angler {

class ILogAppender {
public:
    virtual ~ILogAppender() = default;

    virtual bool IsExclude() const = 0;
    virtual void SetIsExclude(bool exclude) = 0;
    // Offers one entry; `args` empty means "no argument array": the format is written literally.
    virtual void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) = 0;
    virtual LogMessageType Level() const = 0;
    virtual void SetLevel(LogMessageType level) = 0;
};

// The level and the exclusion flag, read and set from any thread without a lock.
class LogAppenderBase : public ILogAppender {
public:
    bool IsExclude() const override { return isExclude_.load(std::memory_order_relaxed); }
    void SetIsExclude(bool exclude) override { isExclude_.store(exclude, std::memory_order_relaxed); }
    LogMessageType Level() const override { return level_.load(std::memory_order_relaxed); }
    void SetLevel(LogMessageType level) override { level_.store(level, std::memory_order_relaxed); }

protected:
    LogAppenderBase() = default;
    LogAppenderBase(bool exclude, LogMessageType level) : isExclude_(exclude), level_(level) {}

private:
    std::atomic<bool> isExclude_{false};
    std::atomic<LogMessageType> level_{LogMessageType::MSG_INFO};
};

}  // namespace angler
