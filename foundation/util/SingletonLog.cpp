#include "foundation/util/SingletonLog.h"

#include "foundation/log/Log.h"

namespace angler::detail {
void SingletonError(const std::string& line) { Log::Error(line); }
}  // namespace angler::detail
