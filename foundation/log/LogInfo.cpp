// LogInfo: deferred formatting of one entry.
#include "foundation/log/LogInfo.h"

#include "foundation/util/CompositeFormat.h"

namespace angler {

void LogInfo::Args::Assign(std::span<const FormatArg> args) {
    if (args.size() <= inline_.size()) {
        heap_.clear();
        for (size_t i = 0; i < args.size(); ++i) inline_[i] = args[i];
        count_ = static_cast<uint8_t>(args.size());
    } else {
        count_ = 0;
        heap_.assign(args.begin(), args.end());
    }
}

void LogInfo::Assign(LogMessageType level, std::string_view fmt, std::span<const FormatArg> args, DateTime t) {
    m_messageFlag = level;
    format.assign(fmt);
    _parameter.Assign(args);
    time = t;
    outStr.reset();
}

LogInfo::LogInfo(LogMessageType level, std::string_view fmt, std::span<const FormatArg> args)
    : LogInfo(level, fmt, args, DateTime::Now()) {}

LogInfo::LogInfo(LogMessageType level, std::string_view fmt, std::span<const FormatArg> args, DateTime t)
    : m_messageFlag(level), format(fmt), _parameter(args), time(t) {}

std::string LogInfo::GetOutFormatStr() const {
    if (_parameter.size() == 0) return format;
    return CompositeFormat::Format(format, _parameter.view());
}

void LogInfo::AppendOutFormatStrOrRaw(std::string& out) const {
    if (_parameter.size() == 0) {
        out += format;
        return;
    }
    const size_t mark = out.size();
    try {
        CompositeFormat::Append(out, format, _parameter.view());
    } catch (const FormatException&) {
        out.resize(mark);
        out += format;
    }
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
        // "[{0:yyyy-MM-dd HH:mm:ss.ff}] {1}", built in place.
        std::string s;
        s.reserve(26 + format.size() + 16 * _parameter.size());
        s.push_back('[');
        const FormatArg stamp[] = {FormatArg(time)};
        CompositeFormat::Append(s, "{0:yyyy-MM-dd HH:mm:ss.ff}", stamp);
        s += "] ";
        AppendOutFormatStrOrRaw(s);
        outStr = std::move(s);
    }
    return *outStr;
}

}  // namespace angler
