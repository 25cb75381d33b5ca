// ILogAppender: what the logging facade hands each line to. An appender filters by its own level
// and writes in its own way; IsExclude keeps it out of the facade's fan-out (direct writes only).
// Write must not block on I/O and may be called from any thread.
#pragma once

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

}  // namespace angler
