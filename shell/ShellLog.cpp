// ShellLog: forwards to the logging facade and, for the direct lines, to the engine log.
#include "shell/ShellLog.h"

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"

namespace angler::shell_log {

void Info(std::string_view text) {
    Log::Info(text);
}
void Warn(std::string_view text) {
    Log::Warn(text);
}
void Error(std::string_view text) {
    Log::Error(text);
}
void Engine(std::string_view text) {
    engine::Debug::Log(text);
}
void EngineException(std::string_view text) {
    engine::Debug::LogException(text);
}

void InitFacade() {
    Log::Init();
}
void HookEngineLog() {
    Log::HookEngineLog();
}
void UnhookEngineLog() {
    Log::UnhookEngineLog();
}
bool EngineLogHooked() {
    return Log::EngineLogHooked();
}

}  // namespace angler::shell_log
