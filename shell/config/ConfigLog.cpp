// ConfigLog: forwards configuration log lines to the logging facade.
#include "shell/config/ConfigLog.h"

#include "engine/core/Debug.h"

namespace angler::configlog {

void Info(std::string_view text) { engine::Debug::Log(text); }
void Warn(std::string_view text) { engine::Debug::LogWarning(text); }
void Error(std::string_view text) { engine::Debug::LogError(text); }

void ApplyServerType(int32_t) {}

}  // namespace angler::configlog
