/*
 * Checks the easing curves, mostly from one shared table that pairs each curve with whether it may
 * pass its target. A curve added to the table gets the end-point and shape checks without further
 * code, while the midpoint test calls its functions by name.
 */
#include "platform/easing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tw {
namespace {

struct Curve {
    const char* name;
    Ease f;
    bool overshoots;
};

const std::vector<Curve>& curves() {
    static const std::vector<Curve> all = {
        {"linear", ease::linear, false},           {"quad_in", ease::quad_in, false},
        {"quad_out", ease::quad_out, false},       {"quad_in_out", ease::quad_in_out, false},
        {"sine_in", ease::sine_in, false},         {"sine_out", ease::sine_out, false},
        {"sine_in_out", ease::sine_in_out, false}, {"cubic_in", ease::cubic_in, false},
        {"cubic_out", ease::cubic_out, false},     {"cubic_in_out", ease::cubic_in_out, false},
        {"back_out", ease::back_out, true},        {"elastic_out", ease::elastic_out, true},
    };
    return all;
}

TEST(Easing, EndPointsAreExactAndInputOutsideTheRunIsClamped) {
    for (const auto& c : curves()) {
        SCOPED_TRACE(c.name);
        // These comparisons are exact on purpose: a curve ending at 0.9999 would leave an animated
        // value just short of its target.
        EXPECT_EQ(c.f(0.f), 0.f);
        EXPECT_EQ(c.f(1.f), 1.f);
        EXPECT_EQ(c.f(-0.5f), 0.f);
        EXPECT_EQ(c.f(7.f), 1.f);
    }
}

TEST(Easing, PlainCurvesRiseSteadilyAndOvershootingOnesPassTheTarget) {
    for (const auto& c : curves()) {
        SCOPED_TRACE(c.name);
        float prev = 0, peak = 0;
        bool monotone = true;
        for (int i = 1; i <= 1000; ++i) {
            float v = c.f(i / 1000.f);
            // The small allowance keeps float rounding between neighbouring steps from counting as
            // a fall.
            if (v < prev - 1e-6f) monotone = false;
            peak = std::max(peak, v);
            prev = v;
        }
        if (c.overshoots) {
            // A curve marked as overshooting must pass the target by more than 2 %, so a flat one
            // cannot slip through.
            EXPECT_GT(peak, 1.02f);
        } else {
            EXPECT_TRUE(monotone);
            EXPECT_LE(peak, 1.f);
        }
    }
}

TEST(Easing, KnownMidpoints) {
    EXPECT_FLOAT_EQ(ease::linear(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ease::quad_in(0.5f), 0.25f);
    // 0.5 cubed is 0.125, and the out curve is its mirror image: 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(ease::cubic_in(0.5f), 0.125f);
    EXPECT_FLOAT_EQ(ease::cubic_out(0.5f), 0.875f);
    EXPECT_NEAR(ease::sine_in_out(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ease::cubic_in_out(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ease::sine_out(0.5f), 0.70710678f, 1e-6);
    // back_out peaks about 10 % past its target.
    float peak = 0;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, ease::back_out(i / 1000.f));
    EXPECT_NEAR(peak, 1.1f, 0.01f);
}

}  // namespace
}  // namespace tw
