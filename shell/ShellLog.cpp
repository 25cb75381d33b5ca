// ShellLog: forwards to the engine log.
#include "shell/ShellLog.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace angler::shell_log {

void Info(std::string_view text) { engine::Debug::Log(text); }
void Warn(std::string_view text) { engine::Debug::LogWarning(text); }
void Error(std::string_view text) { engine::Debug::LogError(text); }
void Engine(std::string_view text) { engine::Debug::Log(text); }
void EngineException(std::string_view text) { engine::Debug::LogException(text); }

namespace {
int g_hookId = 0;
}

void InitFacade() {}

void HookEngineLog() {
    if (g_hookId) return;
    g_hookId = engine::Application::AddLogMessageReceived([](const std::string&, const std::string&, engine::LogType) {});
}

void UnhookEngineLog() {
    if (g_hookId) engine::Application::RemoveLogMessageReceived(g_hookId);
    g_hookId = 0;
}

bool EngineLogHooked() { return g_hookId != 0; }

}  // namespace angler::shell_log
