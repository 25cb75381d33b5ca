// Where the container twins report their failures: the logging facade's error level.
// Internal to foundation/binary.
#pragma once

#include <string>

namespace angler::detail {
void LogContainerError(const std::string& line);
}
