#include "foundation/binary/ContainerLog.h"

#include "engine/core/Debug.h"

namespace angler::detail {
void LogContainerError(const std::string& line) { engine::Debug::LogError(line); }
}  // namespace angler::detail
