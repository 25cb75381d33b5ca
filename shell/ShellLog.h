// ShellLog: where the launcher, the application helper, the environment record and the Android
// bridges write their lines: info, warning and error levels of the logging facade, and the engine log
// for the lines written there directly (the launcher's command-line decode failures, the bridges'
// caught Java failures). One place, so the level mapping is not repeated in each file. Does not
// format or filter.
#pragma once

#include <string_view>

namespace angler::shell_log {

void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
// Straight to the engine log, bypassing the facade's level filter.
void Engine(std::string_view text);
// A caught failure, as the engine's exception log shows it.
void EngineException(std::string_view text);

// The logging facade's start and its route of engine log messages into the daily log file.
void InitFacade();
void HookEngineLog();
void UnhookEngineLog();
bool EngineLogHooked();

}  // namespace angler::shell_log
