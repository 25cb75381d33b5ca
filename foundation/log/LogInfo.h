// LogInfo: one queued log entry (level, format, captured arguments, local time of creation) and its
// cached text "[yyyy-MM-dd HH:mm:ss.ff] text". Copied by value; a copy does not see a cache filled
// in another copy. Formatting happens only when an appender writes the entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/log/LogMessageType.h"
#include "foundation/util/DateTime.h"
#include "foundation/util/FormatArg.h"

namespace angler {

class LogInfo {
public:
    LogInfo() = default;
    LogInfo(LogMessageType level, std::string_view format, std::span<const FormatArg> args);
    LogInfo(LogMessageType level, std::string_view format, std::span<const FormatArg> args, DateTime time);

    // Makes this entry a new one, reusing its storage (the file appenders recycle entries).
    void Assign(LogMessageType level, std::string_view format, std::span<const FormatArg> args, DateTime time);

    LogMessageType MessageFlag() const { return m_messageFlag; }
    const std::string& Format() const { return format; }
    std::span<const FormatArg> Parameter() const { return _parameter.view(); }
    const DateTime& Time() const { return time; }

    // The entry's text: the format with its arguments when there are any, else the format itself
    // (braces and all). A format that does not fit its arguments throws FormatException.
    std::string GetOutFormatStr() const;
    // As GetOutFormatStr, but a bad format yields the raw format text instead of throwing.
    std::string GetOutFormatStrOrRaw() const;
    // Appends GetOutFormatStrOrRaw() to `out` (no temporary text; the batch writers use it).
    void AppendOutFormatStrOrRaw(std::string& out) const;
    // "[{0:yyyy-MM-dd HH:mm:ss.ff}] {1}" of the time and the entry's text, cached in outStr.
    // A format that does not fit its arguments contributes its raw text (a log line is never lost
    // to its own format).
    const std::string& ToString();
    // True when there are NO arguments (the name reads the other way; kept for the scripts).
    bool IsHaveParam() const { return _parameter.size() == 0; }

    std::optional<std::string> outStr;

private:
    // The arguments, up to four kept inline (no allocation for the usual log line), more on the heap.
    class Args {
    public:
        Args() = default;
        explicit Args(std::span<const FormatArg> args) { Assign(args); }
        void Assign(std::span<const FormatArg> args);
        size_t size() const { return heap_.empty() ? count_ : heap_.size(); }
        std::span<const FormatArg> view() const {
            return heap_.empty() ? std::span<const FormatArg>(inline_.data(), count_)
                                 : std::span<const FormatArg>(heap_);
        }

    private:
        std::array<FormatArg, 4> inline_{};
        uint8_t count_ = 0;
        FormatArgs heap_;
    };

    LogMessageType m_messageFlag = LogMessageType::MSG_NONE;
    std::string format;
    Args _parameter;
    DateTime time;
};

}  // namespace angler
