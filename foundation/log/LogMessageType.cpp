// LogMessageType names.
#include "foundation/log/LogMessageType.h"

namespace angler {

std::string_view LogMessageTypeName(LogMessageType type) {
    static constexpr std::string_view kNames[] = {
        "MSG_NONE",  "MSG_STATUS",     "MSG_SQL",  "MSG_DEBUG", "MSG_INFO",  "MSG_NOTICE",    "MSG_WARNING",
        "MSG_ERROR", "MSG_FATALERROR", "MSG_HACK", "MSG_LOAD",  "MSG_INPUT", "MSG_DOS_PROMPT"};
    auto i = static_cast<int32_t>(type);
    if (i < 0 || i >= kLogMessageTypeCount) return {};
    return kNames[i];
}

}  // namespace angler
