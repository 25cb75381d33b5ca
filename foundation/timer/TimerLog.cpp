#include "foundation/timer/TimerLog.h"

#include "foundation/log/Log.h"

namespace angler::detail {
// Literal lines (no arguments): braces in error texts are written as they are.
void TimerWarn(const std::string& line) { Log::Warn(line); }
void TimerError(const std::string& line) { Log::Error(line); }
}  // namespace angler::detail
