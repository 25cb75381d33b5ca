// Where the singleton bases report: the logging facade's error level. Internal to foundation/util.
#pragma once

#include <string>

namespace angler::detail {
void SingletonError(const std::string& line);
}
