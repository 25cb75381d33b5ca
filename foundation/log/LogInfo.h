// LogInfo: one queued log entry (level, format, captured arguments, local time of creation) and its
// cached text "[yyyy-MM-dd HH:mm:ss.ff] text". Copied by value; a copy does not see a cache filled
// in another copy. Formatting happens only when an appender writes the entry.
#pragma once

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

    LogMessageType MessageFlag() const { return m_messageFlag; }
    const std::string& Format() const { return format; }
    const FormatArgs& Parameter() const { return _parameter; }
    const DateTime& Time() const { return time; }

    // The entry's text: the format with its arguments when there are any, else the format itself
    // (braces and all). A format that does not fit its arguments throws FormatException.
    std::string GetOutFormatStr() const;
    // As GetOutFormatStr, but a bad format yields the raw format text instead of throwing.
    std::string GetOutFormatStrOrRaw() const;
    // "[{0:yyyy-MM-dd HH:mm:ss.ff}] {1}" of the time and the entry's text, cached in outStr.
    // A format that does not fit its arguments contributes its raw text (a log line is never lost
    // to its own format).
    const std::string& ToString();
    // True when there are NO arguments (the name reads the other way; kept for the scripts).
    bool IsHaveParam() const { return _parameter.empty(); }

    std::optional<std::string> outStr;

private:
    LogMessageType m_messageFlag = LogMessageType::MSG_NONE;
    std::string format;
    FormatArgs _parameter;
    DateTime time;
};

}  // namespace angler
