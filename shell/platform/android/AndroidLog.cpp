// AndroidLog: forwards the bridges' lines to the engine log.
#include "shell/platform/android/AndroidLog.h"

#include "engine/core/Debug.h"

namespace angler::android_log {

void Info(std::string_view text) { engine::Debug::Log(text); }
void Warn(std::string_view text) { engine::Debug::LogWarning(text); }
void Error(std::string_view text) { engine::Debug::LogError(text); }
void Exception(std::string_view text) { engine::Debug::LogException(text); }

}  // namespace angler::android_log
