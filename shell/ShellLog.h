// ShellLog: where the launcher, the application helper and the environment record write their
// lines: info, warning and error levels of the logging facade, and the engine log for the lines the
// launcher writes there directly (command-line decode failures). One place, so the level mapping is
// not repeated in each file. Does not format or filter.
#pragma once

#include <string_view>

namespace angler::shell_log {

void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
// Straight to the engine log, bypassing the facade's level filter.
void Engine(std::string_view text);
void EngineException(std::string_view text);

// The logging facade's start and its route of engine log messages into the daily log file.
void InitFacade();
void HookEngineLog();
void UnhookEngineLog();
bool EngineLogHooked();

}  // namespace angler::shell_log
