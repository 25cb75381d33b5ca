// The shared random stream: repeatable from a seed, inclusive unit range, integer range bounds.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(RandomTest, ASeedReplaysTheStreamAndStateRoundTrips) {
    Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random::value());
    Random::InitState(42);
    Random::State saved = Random::state();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::value(), first[i]);
    Random::SetState(saved);
    EXPECT_EQ(Random::value(), first[0]);
    Random::InitState(43);
    EXPECT_NE(Random::value(), first[0]);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random::InitState(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = Random::Range(-0.25f, 0.25f);
        ASSERT_GE(r, -0.25f);
        ASSERT_LE(r, 0.25f);
        int k = Random::Range(3, 6);
        ASSERT_GE(k, 3);
        ASSERT_LT(k, 6);
        sawLow |= k == 3;
        sawHigh |= k == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

}  // namespace
}  // namespace engine
