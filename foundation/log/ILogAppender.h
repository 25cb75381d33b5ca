// ILogAppender: what the logging facade hands each line to. An appender filters by its own level
// and writes in its own way; IsExclude keeps it out of the facade's fan-out (direct writes only).
// Write must not block on I/O and may be called from any thread. LogAppenderBase keeps the level and
// the exclusion flag for the appenders that store them plainly, tells the facade when either
// changes, and says which levels its Write takes, so the facade can drop other lines before it
// captures their arguments.
// Does not: write anything itself.
#pragma once

#include <atomic>
#include <cstdint>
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

namespace logdetail {
// Bit n for level n (0..12) and bit 31 for every other value; see Log::IsEnabled.
inline constexpr uint32_t kAllLevels = 0xFFFFFFFFu;
// Levels from `lowest` (as the appender's level test reads it) up to `highest`, plus bit 31.
uint32_t LevelsFrom(LogMessageType lowest, LogMessageType highest = LogMessageType::MSG_DOS_PROMPT);
// The facade recomputes which levels are taken (Log::RefreshEnabledLevels).
void LevelsChanged();
}  // namespace logdetail

// The level and the exclusion flag, read and set from any thread without a lock.
class LogAppenderBase : public ILogAppender {
public:
    bool IsExclude() const override { return isExclude_.load(); }
    void SetIsExclude(bool exclude) override {
        if (isExclude_.exchange(exclude) != exclude) logdetail::LevelsChanged();
    }
    LogMessageType Level() const override { return level_.load(); }
    // The level of an excluded appender (the file appenders, set on every engine message) does
    // not matter to the fan-out, so it costs no recomputation.
    void SetLevel(LogMessageType level) override {
        if (level_.exchange(level) != level && !isExclude_.load()) logdetail::LevelsChanged();
    }
    // The levels Write takes while the appender is not excluded. Unknown policy: all of them.
    virtual uint32_t AcceptedLevels() const { return logdetail::kAllLevels; }

protected:
    LogAppenderBase() = default;
    LogAppenderBase(bool exclude, LogMessageType level) : isExclude_(exclude), level_(level) {}

private:
    std::atomic<bool> isExclude_{false};
    std::atomic<LogMessageType> level_{LogMessageType::MSG_INFO};
};

}  // namespace angler
