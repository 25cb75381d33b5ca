// DebugAppender: the console appender's prompt/input bookkeeping without console output; every
// other entry becomes one " " line through Log::Debug, written by the calling thread. Entries that
// arrive while this appender is itself writing on that thread are ignored, so its own " " lines
// cannot come back to it without end. Any thread may write.
// Does not: show or store the entries' own text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/log/ILogAppender.h"

namespace angler {

class DebugAppender : public LogAppenderBase {
public:
    DebugAppender() = default;

    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    uint32_t AcceptedLevels() const override { return logdetail::LevelsFrom(Level()); }

    static std::string Prompt();
    static std::string Input();
    static void ResetPromptAndInput();
};

}  // namespace angler
