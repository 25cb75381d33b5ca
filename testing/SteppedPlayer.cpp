// SteppedPlayer: reset, private folders, fixed-dt stepping.
#include "testing/SteppedPlayer.h"

#include <filesystem>

#include "engine/core/Application.h"

namespace angler::test {

SteppedPlayer::SteppedPlayer(double dt) : folder_("angler-player"), dt_(dt) {
    engine::Application::Reset();
    std::filesystem::create_directories(persistentPath());
    std::filesystem::create_directories(streamingPath());
    std::filesystem::create_directories(dataPath());
    engine::Application::SetPersistentDataPath(persistentPath());
    engine::Application::SetStreamingAssetsPath(streamingPath());
    engine::Application::SetDataPath(dataPath());
    engine::Player::Reset();
}

SteppedPlayer::~SteppedPlayer() {
    engine::Player::Reset();
    engine::Application::Reset();
}

void SteppedPlayer::StepSeconds(double seconds) {
    double passed = 0;
    // Bounded: a non-positive dt would never get there.
    for (int i = 0; passed + 1e-12 < seconds && i < 10'000'000 && dt_ > 0; ++i) {
        Step();
        passed += dt_;
    }
}

bool SteppedPlayer::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    return player().StepUntil(pred, maxFrames, dt_);
}

}  // namespace angler::test
