// SignalFixture: the set-up the signal tests share: a stepped player, the timeline statics reset
// around each test, a director rig, and callbacks that note the params they are raised with.
// Main thread only, like the timeline it drives. Does not register any signal itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/SignalManager.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler::test {

class SignalFixture : public ::testing::Test {
protected:
    // A callback that notes "<params>" each time it runs.
    SignalManager::Callback Noting(std::vector<std::string>& into) {
        return [&into](const std::shared_ptr<engine::PlayableBehaviour>&, const std::string& p) { into.push_back(p); };
    }

    SteppedPlayer player{0.25};
    ResetScope reset{&ResetTimelineForTests};
    TimelineRig rig;
    std::vector<std::string> heard;
};

}  // namespace angler::test
