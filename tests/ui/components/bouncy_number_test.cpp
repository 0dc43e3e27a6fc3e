/*
 * Checks on a manual clock that the shown text counts from the old value to the new while value()
 * changes at once.
 */
#include "ui/components/bouncy_number.hpp"

#include <gtest/gtest.h>

#include "platform/loop.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

class BouncyNumberTest : public ::testing::Test {
protected:
    void SetUp() override { Loop::get().use_manual_clock(); }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }
};

TEST_F(BouncyNumberTest, CountsFromTheLastValueToTheNew) {
    BouncyNumber n;
    EXPECT_EQ(n.value(), 0.0);
    n.set_value(50);
    EXPECT_EQ(n.value(), 50.0);
    run(0.2);
    // After 0.2 s the text is halfway, 0 to 50 giving 25; by 0.64 s it has settled and the scale
    // is back to 1.
    EXPECT_EQ(n.text(), "25");
    run(0.44);
    EXPECT_EQ(n.text(), "50");
    EXPECT_EQ(n.scale, (Vec2{1, 1}));

    n.set_value(40);
    EXPECT_EQ(n.text(), "50");
    run(0.2);
    EXPECT_EQ(n.text(), "45");
    run(0.44);
    EXPECT_EQ(n.text(), "40");
}

TEST_F(BouncyNumberTest, ANewValueMidJumpEndsOnTheNewValue) {
    BouncyNumber n;
    n.set_value(100);
    run(0.1);
    // Set 0.1 s into the first count, which must not finish on 100 afterwards.
    n.set_value(10);
    run(1);
    EXPECT_EQ(n.text(), "10");
    EXPECT_EQ(n.value(), 10.0);
    EXPECT_EQ(n.scale, (Vec2{1, 1}));
}

}  // namespace
}  // namespace tw
