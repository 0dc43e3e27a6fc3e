/*
 * Checks the march timing rules on fixed millisecond instants, with no clock or window. One
 * arrival and return pair feeds the phase, the two progress fractions, the map position and the
 * countdown text, so the expected figures can be compared across the tests. The edges get the most
 * attention: the instant of arrival, the instant of return, times outside the march, and a march
 * whose two instants are equal.
 */
#include "modules/map/march_util.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace MarchUtil;
using MapMath::WorldPoint;

constexpr int64_t ARR = 100000, RET = 120000;

TEST(MarchUtil, PhasesTestArrivalFirst) {
    // The way out lasts as long as the way back: 100000 - (120000 - 100000) = 80000.
    EXPECT_EQ(depart_at(ARR, RET), 80000);
    struct Case {
        int64_t now;
        std::string_view phase;
    };
    for (auto c :
         {Case{0, OUTBOUND}, Case{90000, OUTBOUND}, Case{99999, OUTBOUND}, Case{100000, RETURNING},
          Case{110000, RETURNING}, Case{120000, DONE}, Case{120001, DONE}}) {
        EXPECT_EQ(phase(c.now, ARR, RET), c.phase) << c.now;
    }
    // Same instant for both: out until then, done from it on.
    EXPECT_EQ(phase(99999, ARR, ARR), OUTBOUND);
    EXPECT_EQ(phase(ARR, ARR, ARR), DONE);
}

TEST(MarchUtil, ProgressAndPositionGoOutAndBack) {
    EXPECT_EQ(outbound_progress(70000, ARR, RET), 0.0);
    EXPECT_EQ(outbound_progress(80000, ARR, RET), 0.0);
    EXPECT_EQ(outbound_progress(90000, ARR, RET), 0.5);
    EXPECT_EQ(outbound_progress(100000, ARR, RET), 1.0);
    EXPECT_EQ(return_progress(110000, ARR, RET), 0.5);
    EXPECT_EQ(return_progress(150000, ARR, RET), 1.0);

    WorldPoint home{0, 0}, target{100, 0};
    EXPECT_EQ(march_position(90000, ARR, RET, home, target), (WorldPoint{50, 0}));
    EXPECT_EQ(march_position(95000, ARR, RET, home, target), (WorldPoint{75, 0}));
    // Three quarters of the way back from 100, so 25 is left.
    EXPECT_EQ(march_position(115000, ARR, RET, home, target), (WorldPoint{25, 0}));
    EXPECT_EQ(march_position(130000, ARR, RET, home, target), home);
    // An empty outward span puts the marker at the target.
    EXPECT_EQ(outbound_progress(50000, ARR, ARR), 1.0);
    EXPECT_EQ(march_position(50000, ARR, ARR, home, target), target);
}

TEST(MarchUtil, SecondsAndLabels) {
    // Part seconds round up: 1500 ms shows as 2.
    EXPECT_EQ(seconds_until(100000, 101500), 2);
    EXPECT_EQ(seconds_until(200000, 100000), 0);
    EXPECT_EQ(seconds_until(0, 999), 1);
    EXPECT_EQ(seconds_until(0, 1000), 1);
    EXPECT_EQ(seconds_until(0, 1001), 2);

    struct Case {
        int64_t now;
        const char* label;
    };
    for (auto c :
         {Case{90000, "0:10"}, Case{99001, "0:01"}, Case{100000, "0:20"}, Case{130000, "0:00"}}) {
        EXPECT_EQ(countdown_label(c.now, ARR, RET), c.label) << c.now;
    }
    // Minutes do not roll over into hours: 4500 s is 75:00.
    EXPECT_EQ(countdown_label(0, 4500000, 9000000), "75:00");
}

}  // namespace
}  // namespace tw
