// FishLog: where the fishing code writes its own lines (the system log facade) and the path
// reader's key warnings (the engine's log, not the facade). Internal to presentation/fishing/.
#pragma once

#include <string_view>

#include "engine/core/Debug.h"

namespace angler::fishlog {

inline void Info(std::string_view message) { engine::Debug::Log(message); }
inline void Warn(std::string_view message) { engine::Debug::LogWarning(message); }
// The path reader's "can't find ..." lines go to the engine log directly.
inline void EngineWarn(std::string_view message) { engine::Debug::LogWarning(message); }

}  // namespace angler::fishlog
