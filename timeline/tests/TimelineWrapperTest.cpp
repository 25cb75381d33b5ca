/*
 * Checks the name index that InitDirectorInfo builds from a director's timeline. Each lookup goes
 * by track name, then by clip display name, and gives null or an empty result when a name is empty
 * or unknown. The index is filled once, so a wrapper has to be made after the tracks and clips it
 * should know.
 */
#include "timeline/TimelineWrapper.h"

#include <gtest/gtest.h>

#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/SteppedPlayer.h"
#include "timeline/CustomSignal.h"
#include "timeline/LoopControl.h"
#include "timeline/TimelineReset.h"
#include "timeline/tests/TimelineRig.h"

namespace angler {
namespace {

class TimelineWrapperTest : public ::testing::Test {
protected:
    test::SteppedPlayer player{0.25};
    test::ResetScope reset{&ResetTimelineForTests};
};

TEST_F(TimelineWrapperTest, TracksByOutputNameFirstOneWinsAndClipsOfEveryTrackOfThatName) {
    test::LogCapture log;
    test::TimelineRig rig;
    auto first = rig.AddTrack<CustomSignalTrack>("fx");
    auto second = rig.AddTrack<LoopControlTrack>("fx");
    auto a = rig.AddClip<CustomSignalClip>(first, 0, 1, "splash").first;
    rig.AddClip<CustomSignalClip>(first, 1, 1, "");  // no display name: not indexed
    auto b = rig.AddClip<LoopControlClip>(second, 0, 1, "splash").first;
    auto w = TimelineWrapper::InitDirectorInfo(rig.director);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetTrackAsset("fx"), engine::Ref<engine::TrackAsset>(first));
    // The second fx track loses the track lookup and is logged once, but its clips still join the
    // same name.
    EXPECT_EQ(log.CountContaining("[InitDirectorInfo] trackAssets fx already exists!"), 1u);
    auto clips = w->GetClipAsset("fx", "splash");
    ASSERT_TRUE(clips);
    // Both clips called splash are returned, in track order, which is why b from the losing track
    // is here.
    EXPECT_EQ(*clips, (std::vector<std::shared_ptr<engine::TimelineClip>>{a, b}));
    EXPECT_EQ(w->dictTimelineClip.size(), 1u);
    EXPECT_EQ(w->GetTrackAsset(""), nullptr);
    EXPECT_EQ(w->GetTrackAsset("nope"), nullptr);
    EXPECT_FALSE(w->GetClipAsset("", "splash"));
    EXPECT_FALSE(w->GetClipAsset("fx", ""));
    EXPECT_FALSE(w->GetClipAsset("fx", "nope"));
    // A snapshot: later clips are not in it.
    rig.AddClip<CustomSignalClip>(first, 2, 1, "splash");
    EXPECT_EQ(w->GetClipAsset("fx", "splash")->size(), 2u);

    // A null director gives no wrapper and logs one message.
    EXPECT_EQ(TimelineWrapper::InitDirectorInfo({}), nullptr);
    EXPECT_EQ(log.CountContaining("InitDirectorInfo pd is null"), 1u);
}

}  // namespace
}  // namespace angler
