// AndroidLog: forwards the bridges' lines to the logging facade and the engine's exception log.
#include "shell/platform/android/AndroidLog.h"

#include "engine/core/Debug.h"
#include "foundation/log/Log.h"

namespace angler::android_log {

void Info(std::string_view text) {
    Log::Info(text);
}
void Warn(std::string_view text) {
    Log::Warn(text);
}
void Error(std::string_view text) {
    Log::Error(text);
}
void Exception(std::string_view text) {
    engine::Debug::LogException(text);
}

}  // namespace angler::android_log
