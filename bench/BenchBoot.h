// Shared by the launcher benchmarks: a fresh process state for one boot, with the program's
// folders under a new temporary folder (returned). Console output is off so it does not weigh.
// Main thread only, between boots. Does not remove the folder (the benchmark does) or boot anything.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Player.h"
#include "patch/PatchReset.h"
#include "version/VersionReset.h"

namespace angler::bench {

inline std::filesystem::path FreshBootState(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(std::random_device{}()));
    engine::Application::Reset();
    engine::Application::SetMainThread();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath((dir / "persistent").string());
    engine::Application::SetDataPath((dir / "data").string());
    engine::Player::Reset();
    ResetVersionForTests();
    ResetPatchForTests();
    engine::Debug::SetConsoleEnabled(false);
    return dir;
}

}  // namespace angler::bench
