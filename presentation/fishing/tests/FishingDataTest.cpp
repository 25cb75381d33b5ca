// Path reader: defaults, warnings, errors, totals and clones.
#include "presentation/fishing/FishingData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "testing/LogCapture.h"

namespace angler {
namespace {

using test::LogCapture;

// Runs JSON texts through FishingDatas::ParseFrom and checks the path, the logged warnings and the
// error string. A missing key gives a default, for most keys with a warning, while a value of the
// wrong type refuses the whole text. The exception is Datas itself, where a wrong type counts as
// an empty list. The totals are computed from the waypoints after reading, so the file's own
// Duration never survives. The remaining tests cover the copy made by Clone and the exact
// comparison of vectors.
const char* kFull = R"({"ID":7,"Desc":"d","Duration":99,"Is3D":true,"Datas":[
  {"WayPoint":{"x":1,"y":2,"z":3},"Rotation":{"x":0,"y":90,"z":0},"Scale":{"x":2,"y":2,"z":2},
   "Velocity":1.5,"AnimationName":"swim","Duration":2,"StaySec":1}]})";

TEST(FishingDataTest, FullTextReadsEveryField) {
    // Both logs are captured because key warnings go to the engine log only; watching just the
    // system log would miss them.
    LogCapture log{LogCapture::Logs::SystemAndEngine};
    auto p = FishingDatas::ParseFrom(kFull);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ID, 7u);
    EXPECT_EQ(p->Desc, "d");
    EXPECT_TRUE(p->Is3D);
    ASSERT_EQ(p->Datas.size(), 1u);
    const FishingData& d = p->Datas[0];
    EXPECT_EQ(d.WayPoint.x, 1.0f);
    EXPECT_EQ(d.WayPoint.z, 3.0f);
    EXPECT_EQ(d.Rotation.y, 90.0f);
    EXPECT_EQ(d.Scale.y, 2.0f);
    EXPECT_EQ(d.Velocity, 1.5f);
    EXPECT_EQ(d.AnimationName, "swim");
    EXPECT_EQ(d.Duration, 2.0f);
    EXPECT_EQ(d.StaySec, 1.0f);
    // One waypoint: the file's 99 is replaced by the (empty) totals.
    EXPECT_EQ(p->Duration, 0.0f);
    EXPECT_EQ(p->RealDuration, 0.0f);
    EXPECT_TRUE(log.Empty());  // neither log
}

TEST(FishingDataTest, MissingKeysGiveDefaultsAndTheirWarnings) {
    struct Case {
        const char* text;
        std::vector<const char*> warnings;
        // Keys that must not be mentioned: Is3D may be absent without a word, and a Datas that is
        // present but not an array is also passed over quietly.
        std::vector<const char*> silent;
    };
    const Case cases[] = {
        {R"({"ID":1,"Desc":"","Duration":1})", {"can't find Datas"}, {"can't find Is3D"}},
        {R"({"Desc":"","Duration":1,"Datas":[]})", {"can't find ID"}, {}},
        {R"({"ID":1,"Duration":1,"Datas":[]})", {"can't find Desc"}, {}},
        {R"({"ID":1,"Desc":"","Datas":[]})", {"can't find Duration"}, {}},
        {R"({"ID":1,"Desc":"","Duration":1,"Datas":5})", {}, {"can't find Datas"}},
        {R"({"ID":1,"Desc":"","Duration":1,"Datas":null})", {}, {"can't find Datas"}},
    };
    for (const Case& c : cases) {
        LogCapture log{LogCapture::Logs::SystemAndEngine};
        auto p = FishingDatas::ParseFrom(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_TRUE(p->Datas.empty()) << c.text;
        // Most of the texts say 1, but with no waypoints the computed total is 0.
        EXPECT_EQ(p->Duration, 0.0f);
        EXPECT_EQ(p->RealDuration, 0.0f);
        for (const char* w : c.warnings)
            EXPECT_TRUE(log.Contains(w, LogCapture::From::Engine)) << c.text << " / " << w;
        for (const char* w : c.silent)
            EXPECT_FALSE(log.Contains(w, LogCapture::From::Engine)) << c.text << " / " << w;
        // The exact count makes an additional warning fail the case, even one that is not listed.
        EXPECT_EQ(log.Size(LogCapture::From::Engine), c.warnings.size()) << c.text;
    }
}

TEST(FishingDataTest, WaypointDefaults) {
    LogCapture log{LogCapture::Logs::SystemAndEngine};
    // The outer keys are all given except Is3D, which is silent, so the warnings counted below
    // come from the empty waypoint.
    auto p = FishingDatas::ParseFrom(R"({"ID":1,"Desc":"","Duration":1,"Datas":[{}]})");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Datas.size(), 1u);
    const FishingData& d = p->Datas[0];
    EXPECT_EQ(d.Scale.x, 1.0f);
    EXPECT_EQ(d.Scale.y, 1.0f);
    EXPECT_EQ(d.Scale.z, 1.0f);
    EXPECT_EQ(d.WayPoint.x, 0.0f);
    EXPECT_EQ(d.Velocity, 1.0f);
    // A waypoint without a Duration lasts 5 and not 0, so it adds time to the totals unless it is
    // the last.
    EXPECT_EQ(d.Duration, 5.0f);
    EXPECT_EQ(d.StaySec, 0.0f);
    EXPECT_EQ(d.AnimationName, "");
    for (const char* w : {"can't find WayPoint", "can't find Rotation", "can't find Scale", "can't find Velocity",
                          "can't find Duration"})
        EXPECT_TRUE(log.Contains(w, LogCapture::From::Engine)) << w;
    EXPECT_FALSE(log.Contains("StaySec", LogCapture::From::Engine));
    EXPECT_FALSE(log.Contains("AnimationName", LogCapture::From::Engine));
    EXPECT_EQ(log.Size(LogCapture::From::Engine), 5u);
    EXPECT_EQ(log.Size(LogCapture::From::System), 0u);  // the key warnings bypass the system log
}

TEST(FishingDataTest, VectorWithoutZIsZeroAndWarned) {
    LogCapture log{LogCapture::Logs::SystemAndEngine};
    nlohmann::json j = nlohmann::json::parse(R"({"x":1.5,"y":-2})");
    // Starts at 9 so that the 0 in z proves Parse wrote it and did not just leave the field alone.
    // The null argument below shows that the error string is optional.
    CustomVector3 v(9, 9, 9);
    ASSERT_TRUE(CustomVector3::Parse(j, v, nullptr));
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_TRUE(log.Contains("CustomVector3 Parse: z is null"));
    EXPECT_FALSE(log.Contains("x is null"));
}

TEST(FishingDataTest, TotalsSkipTheLastWaypoint) {
    auto p = FishingDatas::ParseFrom(R"({"ID":1,"Desc":"","Duration":123,"Datas":[
        {"Duration":2,"StaySec":1},{"Duration":3,"StaySec":0},{"Duration":4,"StaySec":5}]})");
    ASSERT_TRUE(p);
    // (2 + 1) + (3 + 0) = 6; the last waypoint's 4 and 5 are left out, and the 123 in the text is
    // replaced.
    EXPECT_EQ(p->Duration, 6.0f);
    // The same segments without their stays: 2 + 3 = 5.
    EXPECT_EQ(p->RealDuration, 5.0f);
}

TEST(FishingDataTest, BadTextsAreErrors) {
    // Types are strict and nothing is converted: a quoted number is no number, and Is3D takes a
    // JSON boolean, not 1. One bad waypoint after a good one still refuses the text, as does
    // anything following the closing brace.
    const char* cases[] = {
        "", "not json", "[1,2]", "42", R"({"Datas":[1]})", R"({"Datas":[{},"x"]})",
        R"({"Datas":[{"WayPoint":3}]})", R"({"ID":-1})", R"({"ID":"7"})", R"({"Desc":5})",
        R"({"Is3D":1})", R"({"Datas":[{"Velocity":"fast"}]})", R"({"Datas":[{"WayPoint":{"x":"1"}}]})",
        R"({"ID":1,"Datas":[{}]} trailing)",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(FishingDatas::ParseFrom(text, &error)) << text;
        // A refusal must always come with a reason, though its wording is not fixed here.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(FishingDataTest, CloneIsIndependentAndDropsRealDuration) {
    auto p = FishingDatas::ParseFrom(R"({"ID":3,"Desc":"x","Duration":0,"Is3D":true,"Datas":[
        {"WayPoint":{"x":1,"y":1,"z":1},"Duration":2},{"Duration":3}]})");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->RealDuration, 2.0f);
    auto c = p->Clone();
    EXPECT_EQ(c->ID, 3u);
    EXPECT_EQ(c->Desc, "x");
    EXPECT_TRUE(c->Is3D);
    EXPECT_EQ(c->Duration, p->Duration);
    // Clone leaves this at 0, although Duration is copied, so code that needs it on a clone has to
    // compute it again.
    EXPECT_EQ(c->RealDuration, 0.0f);
    // Edits a waypoint and shortens the list, to show that the clone owns its waypoints as well as
    // the vector holding them.
    c->Datas[0].WayPoint.x = 42.0f;
    c->Datas.pop_back();
    EXPECT_EQ(p->Datas[0].WayPoint.x, 1.0f);
    EXPECT_EQ(p->Datas.size(), 2u);
}

TEST(FishingDataTest, CompareIsExact) {
    CustomVector3 a(1, 2, 3);
    EXPECT_TRUE(a.Compare(CustomVector3(1, 2, 3)));
    // The two zeros differ in their bits but compare equal, so this is a comparison of values, not
    // of memory.
    EXPECT_TRUE(CustomVector3(0.0f, 0, 0).Compare(CustomVector3(-0.0f, 0, 0)));
    // The next float after 1 is only about 1.2e-7 away and already counts as different.
    EXPECT_FALSE(a.Compare(CustomVector3(std::nextafter(1.0f, 2.0f), 2, 3)));
    // Bit pattern 2 is the second smallest positive float, about 2.8e-45. That is far below the
    // gap between neighbouring floats near 1, so it allows no tolerance at ordinary sizes.
    // Comparing bits pins the constant exactly.
    EXPECT_EQ(std::bit_cast<uint32_t>(CustomVector3::Epsilon), 2u);
}

}  // namespace
}  // namespace angler
