// EngineConsoleAppender: writes the system's own lines to the engine's log ("[INFO]: [time] text"
// as an info message, notices and warnings as warnings, errors as errors), from where the engine
// log route carries them into the daily file. Each calling thread writes its own entries (entries
// offered again from inside the engine's callbacks queue behind the current one on that thread),
// so no caller is kept writing other threads' lines and main-thread lines always reach the
// engine's main-thread callbacks. MSG_HACK and above are dropped.
// Does not: write files itself (the daily file is the engine log route's, written by a log worker).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/log/ILogAppender.h"

namespace angler {

class EngineConsoleAppender : public LogAppenderBase {
public:
    EngineConsoleAppender() = default;

    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    uint32_t AcceptedLevels() const override {
        return logdetail::LevelsFrom(Level(), LogMessageType::MSG_FATALERROR);
    }

    // "[INFO]: {0}" etc.; empty for levels that are not written.
    static std::string_view Pattern(LogMessageType level);
};

}  // namespace angler
