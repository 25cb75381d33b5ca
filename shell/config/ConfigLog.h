// ConfigLog: the one place where the configuration classes write log lines, so they reach the
// system's logging facade at the right level. Internal to shell/config; not script-facing.
// Texts passed here are complete lines (no format arguments): braces in them are written literally.
#pragma once

#include <cstdint>
#include <string_view>

namespace angler::configlog {

void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);

// Hands the channel configuration's server type to the logging facade (1: error level and Base64
// lines; anything else: debug level and plain lines).
void ApplyServerType(int32_t serverType);

}  // namespace angler::configlog
