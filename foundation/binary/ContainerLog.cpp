#include "foundation/binary/ContainerLog.h"

#include "foundation/log/Log.h"

namespace angler::detail {
// Without arguments the facade writes the text literally, so braces in an error message are safe.
void LogContainerError(const std::string& line) { Log::Error(line); }
}  // namespace angler::detail
