// ConsoleAppender: coloured lines on a text console with a live prompt and input line, drained on a
// background worker (console output never happens on the caller's thread). The console is a sink
// (ConsoleSink) so tests can record what would be shown; the default sink writes ANSI colours to
// stdout. Prompt and input line are shared by all instances. Any thread may write.
// Does not: write files, or format lines below its level (the facade drops those first).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/log/ILogAppender.h"

namespace angler {

// The class library's 16-colour console palette (the numbers are the palette's).
enum class ConsoleColor : int { Gray = 7, Blue = 9, Green = 10, Cyan = 11, Red = 12, Magenta = 13, Yellow = 14, White = 15 };

class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void SetColor(ConsoleColor color) = 0;
    virtual void Write(std::string_view text) = 0;
};

class ConsoleAppender : public LogAppenderBase {
public:
    ConsoleAppender() = default;

    void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override;
    uint32_t AcceptedLevels() const override { return logdetail::LevelsFrom(Level()); }

    // Replaces the console (null: back to stdout). Not while a drain runs.
    static void SetSink(std::shared_ptr<ConsoleSink> sink);
    // Waits until the queue has been written (tests).
    static void Flush();
    static std::string Prompt();
    static std::string Input();
    static void ResetPromptAndInput();
};

}  // namespace angler
