// ConfigLog: forwards configuration log lines to the logging facade, and hands the server type over.
#include "shell/config/ConfigLog.h"

#include "engine/core/Debug.h"
#include "foundation/log/EngineConsoleAppender.h"
#include "foundation/log/Log.h"

namespace angler::configlog {
namespace {
// The channel configuration is often read before the facade has appenders; its problems must not
// vanish then, so they go to the engine log directly.
void WarnOrEngine(std::string_view text, bool error) {
    if (Log::HasAppenders()) {
        error ? Log::Error(text) : Log::Warn(text);
    } else {
        error ? engine::Debug::LogError(text) : engine::Debug::LogWarning(text);
    }
}

LogMessageType LevelFor(int32_t serverType) {
    return serverType == 1 ? LogMessageType::MSG_ERROR : LogMessageType::MSG_DEBUG;
}
}  // namespace

void Info(std::string_view text) { Log::Info(text); }
void Warn(std::string_view text) { WarnOrEngine(text, false); }
void Error(std::string_view text) { WarnOrEngine(text, true); }

void ApplyServerType(int32_t serverType) {
    const int32_t old = Log::ServerType();
    // The line form follows at once: the file appender reads the server type for every batch.
    Log::SetServerType(serverType);
    // The level is chosen by Log::Init from the server type. When the configuration is read after
    // Init and changes the level class, apply it to the start-up level and the engine-console
    // appender as Init would have; otherwise levels that scripts set are left alone.
    if (Log::HasAppenders() && LevelFor(old) != LevelFor(serverType)) {
        Log::SetLogToFileType(LevelFor(serverType));
        Log::SetMessageLevel<EngineConsoleAppender>(LevelFor(serverType));
    }
}

}  // namespace angler::configlog
