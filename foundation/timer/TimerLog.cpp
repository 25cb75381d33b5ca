#include "foundation/timer/TimerLog.h"

#include "engine/core/Debug.h"

namespace angler::detail {
void TimerWarn(const std::string& line) { engine::Debug::LogWarning(line); }
void TimerError(const std::string& line) { engine::Debug::LogError(line); }
}  // namespace angler::detail
