/*
 * Checks when a signal clip raises its message: on entry by default, or at the clip's end when
 * ExecAtBeginFrame is false. Callbacks are registered with SignalManager under the same director
 * and name before Play, and the settings are written to the clips' templates before the graph
 * runs. Quarter-second steps then land on the clip edges, and the noted params show what was
 * raised.
 */
#include "timeline/CustomSignal.h"

#include <gtest/gtest.h>

#include "timeline/SignalManager.h"
#include "timeline/tests/SignalFixture.h"

namespace angler {
namespace {

class CustomSignalTest : public test::SignalFixture {};

TEST_F(CustomSignalTest, ASignalClipSignalsAtItsStartOrOnlyAtItsEnd) {
    auto track = rig.AddTrack<CustomSignalTrack>("signals");
    auto [startClip, start] = rig.AddClip<CustomSignalClip>(track, 0.5, 0.5);
    auto [endClip, end] = rig.AddClip<CustomSignalClip>(track, 1.5, 1.0);
    start->template_->MsgName = "begin";
    start->template_->Params = "at start";
    end->template_->MsgName = "end";
    end->template_->Params = "at end";
    end->template_->ExecAtBeginFrame = false;
    std::vector<std::string> begins;
    std::shared_ptr<engine::PlayableBehaviour> raisedBy;
    SignalManager::Register(rig.director, "begin", Noting(begins));
    SignalManager::Register(rig.director, "end", [&](const std::shared_ptr<engine::PlayableBehaviour>& b, const std::string& p) {
        heard.push_back(p);
        raisedBy = b;
    });
    rig.director->Play();
    rig.Step(0.25, 2);  // 0.5
    EXPECT_EQ(begins, (std::vector<std::string>{"at start"}));
    rig.Step(0.25, 4);  // 1.5: the end clip plays
    // A pause of the director must not pass for the end of the clip: the time is 1.5 here, and the
    // clip ends at 2.5.
    rig.director->Pause();  // in its middle: nothing
    rig.director->Play();
    EXPECT_TRUE(heard.empty());
    rig.Step(0.25, 4);  // 2.5: its end
    EXPECT_EQ(heard, (std::vector<std::string>{"at end"}));
    EXPECT_EQ(raisedBy, end->behaviour);
    rig.Step(0.25, 4);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(begins.size(), 1u);
}

TEST_F(CustomSignalTest, PauseAfterExecPausesTheDirectorBeforeTheScriptHears) {
    auto track = rig.AddTrack<CustomSignalTrack>("signals");
    auto [clip, asset] = rig.AddClip<CustomSignalClip>(track, 0, 1.0);
    asset->template_->MsgName = "stop here";
    asset->template_->ExecAtBeginFrame = false;
    asset->template_->PauseAfterExec = true;
    auto after = rig.AddClip<CustomSignalClip>(track, 1.0, 1.0).second;
    after->template_->MsgName = "later";
    engine::PlayState seen = engine::PlayState::Playing;
    SignalManager::Register(rig.director, "stop here", [&](const auto&, const std::string&) { seen = rig.director->state(); });
    SignalManager::Register(rig.director, "later", Noting(heard));
    rig.director->Play();
    // Reaches 1.0, the end of the first clip and the start of the second, so the pause has to take
    // hold before the second is entered.
    rig.Step(0.25, 4);
    EXPECT_EQ(seen, engine::PlayState::Paused);
    EXPECT_EQ(rig.director->state(), engine::PlayState::Paused);
    EXPECT_TRUE(heard.empty());  // the next clip did not start
    rig.director->Play();
    // Resuming enters the second clip at once, without a further step.
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace angler
