/*
 * Tables of input and expected text for amounts, durations and countdowns, chosen around the
 * points where the unit or the rounding changes.
 */
#include "ui/components/num_fmt.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(NumFmt, CompactSwitchesOnTheRoundedAmount) {
    struct Case {
        double in;
        const char* out;
    };
    // Rounding comes before the choice of unit: 999.5 becomes 1000 and so "1.0k", yet 999999 stays
    // in thousands as "1000k". Halves go away from zero, and -0.4 loses its sign.
    for (auto c :
         {Case{0, "0"}, Case{999, "999"}, Case{999.4, "999"}, Case{999.5, "1.0k"},
          Case{1234, "1.2k"}, Case{9999, "10.0k"}, Case{12345, "12k"}, Case{999999, "1000k"},
          Case{1500000, "1.5M"}, Case{-2500, "-2.5k"}, Case{-999.5, "-1.0k"}, Case{-0.4, "0"},
          Case{-7, "-7"}, Case{2.5, "3"}, Case{-2.5, "-3"}, Case{123456789, "123.5M"}}) {
        EXPECT_EQ(NumFmt::compact(c.in), c.out) << c.in;
    }
}

TEST(NumFmt, DurationShowsAtMostTwoUnits) {
    struct Case {
        int64_t in;
        const char* out;
    };
    // Lesser units are dropped, not rounded: 3659 s is 1 h 0 min 59 s and shows "1h 00m". Hours
    // run past 24, as there is no day unit.
    for (auto c : {Case{0, "0s"}, Case{59, "59s"}, Case{60, "1m 00s"}, Case{3599, "59m 59s"},
                   Case{3600, "1h 00m"}, Case{3661, "1h 01m"}, Case{3659, "1h 00m"},
                   Case{90000, "25h 00m"}, Case{-5, "0s"}}) {
        EXPECT_EQ(NumFmt::duration(c.in), c.out) << c.in;
    }
}

TEST(NumFmt, CountdownCountsAStartedSecondWhole) {
    struct Case {
        int64_t end, now;
        const char* out;
    };
    // Times are in milliseconds and round up: 200 ms left shows "1s", and 60001 ms counts as 61 s.
    // An end already past gives "0s".
    for (auto c : {Case{1001, 1000, "1s"}, Case{1200, 1000, "1s"}, Case{61000, 1000, "1m 00s"},
                   Case{61001, 1000, "1m 01s"}, Case{1000, 1000, "0s"}, Case{500, 1000, "0s"},
                   Case{1700000000000, 1700000005000, "0s"}}) {
        EXPECT_EQ(NumFmt::countdown(c.end, c.now), c.out) << c.end << " " << c.now;
    }
}

}  // namespace
}  // namespace tw
