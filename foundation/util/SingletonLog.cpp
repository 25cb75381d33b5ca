#include "foundation/util/SingletonLog.h"

#include "engine/core/Debug.h"

namespace angler::detail {
void SingletonError(const std::string& line) { engine::Debug::LogError(line); }
}  // namespace angler::detail
