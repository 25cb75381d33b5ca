// Where the timer and dispatch classes report: the logging facade's warning and error levels.
// Internal to foundation/timer.
#pragma once

#include <string>

namespace angler::detail {
void TimerWarn(const std::string& line);
void TimerError(const std::string& line);
}  // namespace angler::detail
