// LogInfo: deferred formatting of one entry.
#include "foundation/log/LogInfo.h"

#include "foundation/util/CompositeFormat.h"

namespace angler {

LogInfo::LogInfo(LogMessageType level, std::string_view fmt, std::span<const FormatArg> args)
    : LogInfo(level, fmt, args, DateTime::Now()) {}

LogInfo::LogInfo(LogMessageType level, std::string_view fmt, std::span<const FormatArg> args, DateTime t)
    : m_messageFlag(level), format(fmt), _parameter(args.begin(), args.end()), time(t) {}

std::string LogInfo::GetOutFormatStr() const {
    if (_parameter.empty()) return format;
    return CompositeFormat::Format(format, _parameter);
}

std::string LogInfo::GetOutFormatStrOrRaw() const {
    try {
        return GetOutFormatStr();
    } catch (const FormatException&) {
        return format;
    }
}

const std::string& LogInfo::ToString() {
    if (!outStr) {
        const FormatArg args[] = {FormatArg(time), FormatArg(GetOutFormatStrOrRaw())};
        outStr = CompositeFormat::Format("[{0:yyyy-MM-dd HH:mm:ss.ff}] {1}", args);
    }
    return *outStr;
}

}  // namespace angler
