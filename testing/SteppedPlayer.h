// SteppedPlayer: a fresh engine player for one test, stepped with a fixed dt. On construction it
// resets the application state and the player, points the persistent, streaming and data folders
// into a private temporary folder, and silences nothing; on destruction it resets both again so the
// next test starts clean. Real time follows the steps (the player's stepped clock), so a 30 s
// time-out passes after StepSeconds(30) without any waiting. Header-only (see TempDir.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "testing/TempDir.h"

namespace angler::test {

class SteppedPlayer {
public:
    explicit SteppedPlayer(double dt = 1.0 / 60.0) : folder_("angler-player"), dt_(dt) {
        engine::Application::Reset();
        std::filesystem::create_directories(persistentPath());
        std::filesystem::create_directories(streamingPath());
        std::filesystem::create_directories(dataPath());
        engine::Application::SetPersistentDataPath(persistentPath());
        engine::Application::SetStreamingAssetsPath(streamingPath());
        engine::Application::SetDataPath(dataPath());
        engine::Player::Reset();
    }
    ~SteppedPlayer() {
        engine::Player::Reset();
        engine::Application::Reset();
    }
    SteppedPlayer(const SteppedPlayer&) = delete;
    SteppedPlayer& operator=(const SteppedPlayer&) = delete;

    engine::Player& player() { return engine::Player::Current(); }
    double dt() const { return dt_; }
    void SetDt(double dt) { dt_ = dt; }

    void Step() { player().Step(dt_); }
    void Step(int frames) { player().StepFrames(frames, dt_); }
    // Steps frames until at least `seconds` of unscaled time have passed.
    void StepSeconds(double seconds) {
        double passed = 0;
        // Bounded: a non-positive dt would never get there.
        for (int i = 0; passed + 1e-12 < seconds && i < 10'000'000 && dt_ > 0; ++i) {
            Step();
            passed += dt_;
        }
    }
    // Steps until pred() holds (checked before each frame); false when maxFrames ran out.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 10000) {
        return player().StepUntil(pred, maxFrames, dt_);
    }

    const TempDir& folder() const { return folder_; }
    std::string persistentPath() const { return folder_.Join("persistent"); }
    std::string streamingPath() const { return folder_.Join("streaming"); }
    std::string dataPath() const { return folder_.Join("data"); }

private:
    TempDir folder_;
    double dt_;
};

}  // namespace angler::test
