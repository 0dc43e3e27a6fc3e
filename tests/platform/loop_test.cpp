// The loop's clock and scheduling on a manual clock: timer order, repeats,
// stopping, owners that die, deferred actions and poll hooks.
#include "platform/loop.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tw {
namespace {

// The loop is one shared object, so every test resets it before and after; otherwise a leftover
// timer or hook would run in the next test. On the manual clock now() starts at 0 and unix time at
// 1'000'000 ms.
class LoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        Loop::get().use_manual_clock(1'000'000);
    }
    void TearDown() override { Loop::get().reset(); }
    Loop& loop = Loop::get();
};

TEST_F(LoopTest, ManualClockMovesOnlyByStep) {
    EXPECT_DOUBLE_EQ(loop.now(), 0);
    EXPECT_EQ(loop.unix_ms(), 1'000'000);
    loop.step(0.5);
    EXPECT_DOUBLE_EQ(loop.now(), 0.5);
    EXPECT_EQ(loop.unix_ms(), 1'000'500);
    loop.advance(1.0);
    // advance() covers its time in frames, so rounding can add up and the check allows 1e-9; the
    // single step above is compared as a double.
    EXPECT_NEAR(loop.now(), 1.5, 1e-9);
    // A wall-clock jump moves unix time but not the monotonic clock.
    loop.set_unix_ms(5'000'000);
    EXPECT_EQ(loop.unix_ms(), 5'000'000);
    EXPECT_NEAR(loop.now(), 1.5, 1e-9);
    // Later steps count on from the new wall time: 5'000'000 ms plus 0.25 s is 5'000'250.
    loop.step(0.25);
    EXPECT_EQ(loop.unix_ms(), 5'000'250);
}

TEST_F(LoopTest, OneShotTimerFiresOnceAtItsTime) {
    Timer t(1.0, false);
    int fired = 0;
    auto c = t.timeout.connect([&] { ++fired; });
    t.start();
    EXPECT_TRUE(t.running());
    loop.step(0.75);
    EXPECT_EQ(fired, 0);
    // 0.75 and 0.25 are exact in binary, so the next step lands precisely on the due time, and a
    // timer due exactly now must fire.
    EXPECT_DOUBLE_EQ(t.time_left(), 0.25);
    loop.step(0.25);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(t.running());
    loop.advance(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(LoopTest, RepeatingTimerFiresOncePerExpiryEvenInOneLongStep) {
    Timer t(0.25);
    int fired = 0;
    auto c = t.timeout.connect([&] { ++fired; });
    t.start();
    loop.advance(1.0);
    // Due at 0.25, 0.5, 0.75 and 1.0; the one at the very end of the second counts.
    EXPECT_EQ(fired, 4);
    loop.step(1.0);  // four expiries jumped over at once
    EXPECT_EQ(fired, 8);
    t.stop();
    loop.advance(1.0);
    EXPECT_EQ(fired, 8);
    // Restarting counts a whole interval from now.
    t.start();
    loop.step(0.125);
    EXPECT_EQ(fired, 8);
    loop.step(0.125);
    EXPECT_EQ(fired, 9);
}

TEST_F(LoopTest, TimerFarBehindDropsItsBacklog) {
    Timer t(0.1);
    int fired = 0;
    auto c = t.timeout.connect([&] { ++fired; });
    t.start();
    loop.step(1000);  // a suspended machine: 10,000 expiries
    // Only an upper bound, so the number of catch-up calls may change as long as it stays small.
    EXPECT_LE(fired, 101);
    int before = fired;
    // After the drop the timer counts from the present: one interval later brings exactly one
    // call, not the rest of the backlog.
    loop.step(0.1);
    EXPECT_EQ(fired, before + 1);
}

TEST_F(LoopTest, DueCallbacksRunInOrderOfDueTime) {
    std::vector<std::string> order;
    Lifetime owner;
    // The later timer is started first, so running callbacks in starting order would give the
    // wrong list.
    Timer late(0.3, false), early(0.1, false);
    auto c1 = late.timeout.connect([&] { order.push_back("late"); });
    auto c2 = early.timeout.connect([&] { order.push_back("early"); });
    late.start();
    early.start();
    loop.after(0.2, owner, [&] { order.push_back("middle"); });
    loop.after(0.1, owner, [&] { order.push_back("early-after"); });  // same time: scheduled later
    // Everything falls due inside this one step, so the order comes from the due times alone, with
    // ties settled by who was scheduled first.
    loop.step(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "early-after", "middle", "late"}));
}

TEST_F(LoopTest, TimerDestroyedWithItsOwnerNeverFires) {
    // The connection is declared after the timer and so is destroyed before it, while the signal
    // still exists. The callback holds this, which is why the owner lives on the heap and never
    // moves.
    struct Owner {
        Timer t{0.5};
        int* count;
        Connection c;
        explicit Owner(int* n) : count(n) {
            c = t.timeout.connect([this] { ++*count; });
            t.start();
        }
    };
    int fired = 0;
    auto o = std::make_unique<Owner>(&fired);
    loop.advance(0.6);
    EXPECT_EQ(fired, 1);
    // Destroyed at 0.6 s, with the next expiry due at 1.0 s.
    o.reset();
    loop.advance(2.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(LoopTest, TimerStoppedOrDestroyedByAnEarlierCallbackInTheSameStep) {
    auto victim = std::make_unique<Timer>(0.2, false);
    Timer other(0.2, false);
    Timer killer(0.1, false);
    int victim_fired = 0, other_fired = 0;
    auto c1 = victim->timeout.connect([&] { ++victim_fired; });
    auto c2 = other.timeout.connect([&] { ++other_fired; });
    // The killer is due at 0.1 and its victims at 0.2, all inside the same step. A loop that first
    // collected every due timer and then ran the list would touch a destroyed one; stopping a
    // timer must also cancel an expiry that is already overdue.
    auto c3 = killer.timeout.connect([&] {
        victim.reset();
        other.stop();
    });
    victim->start();
    other.start();
    killer.start();
    loop.step(1.0);
    EXPECT_EQ(victim_fired, 0);
    EXPECT_EQ(other_fired, 0);
}

TEST_F(LoopTest, AfterAndOnFrameStopWithTheirOwner) {
    auto owner = std::make_unique<Lifetime>();
    int after_runs = 0, frames = 0;
    double seen_dt = 0;
    loop.after(0.5, *owner, [&] { ++after_runs; });
    // This form is given an owner, and the callback ends with it; no connection has to be kept.
    loop.on_frame(*owner, [&](double dt) {
        ++frames;
        seen_dt = dt;
    });
    loop.step(0.1);
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(seen_dt, 0.1);
    // The owner goes at 0.1 s, before the 0.5 s call is due, so that call must be dropped and not
    // merely come late.
    owner.reset();
    loop.advance(1.0);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(after_runs, 0);
}

TEST_F(LoopTest, FrameCallbackEndsWithItsConnection) {
    int frames = 0;
    Connection c = loop.on_frame([&](double) { ++frames; });
    // wants_frames() follows the registered frame callbacks: true while this one is connected,
    // false after it is disconnected.
    EXPECT_TRUE(loop.wants_frames());
    loop.step(0.1);
    c.disconnect();
    loop.step(0.1);
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(loop.wants_frames());
}

TEST_F(LoopTest, DeferredRunsAfterTimersAndFramesAndChainsToTheNextStep) {
    std::vector<std::string> order;
    Lifetime owner;
    loop.on_frame(owner, [&](double) { order.push_back("frame"); });
    // A delay of 0 does not run the callback on the spot; it waits for the next step. It runs
    // before the frame callback although that was registered first.
    loop.after(0, owner, [&] {
        order.push_back("timer");
        loop.defer([&] {
            order.push_back("deferred");
            loop.defer([&] { order.push_back("next"); });
        });
    });
    loop.step(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "frame", "deferred"}));
    // A defer made from inside a deferred action waits one more step, so a chain of them cannot
    // keep a single step from ending.
    loop.step(0.1);
    EXPECT_EQ(order.back(), "next");
}

TEST_F(LoopTest, PollHooksReportWorkInFlightUntilDisconnected) {
    int polls = 0;
    bool busy = true;
    // The value the hook returned in the latest step is what has_work_in_flight() reports. It is
    // called once a step, and the third step, after the disconnect, leaves the count at 2.
    Connection hook = loop.add_poll_hook([&] {
        ++polls;
        return busy;
    });
    loop.step(0.01);
    EXPECT_TRUE(loop.has_work_in_flight());
    busy = false;
    loop.step(0.01);
    EXPECT_FALSE(loop.has_work_in_flight());
    hook.disconnect();
    loop.step(0.01);
    EXPECT_EQ(polls, 2);
}

TEST_F(LoopTest, SecondsToNextTimer) {
    // With no timer running the answer is merely very large; the exact number is not promised.
    EXPECT_GT(loop.seconds_to_next_timer(), 1e6);
    Timer t(3.0);
    t.start();
    loop.step(1.0);
    EXPECT_NEAR(loop.seconds_to_next_timer(), 2.0, 1e-9);
}

TEST_F(LoopTest, ResetStopsTimersAndForgetsCallbacks) {
    Timer t(0.1);
    int fired = 0, frames = 0;
    auto c = t.timeout.connect([&] { ++fired; });
    Connection f = loop.on_frame([&](double) { ++frames; });
    t.start();
    // Both connections are still held, so the silence below comes from the reset itself. It also
    // switches the manual clock off, which is why the clock is turned on again before time is
    // advanced.
    loop.reset();
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(loop.manual_clock());
    loop.use_manual_clock();
    loop.advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(frames, 0);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(LoopTest, OddIntervalsAndStepsNeitherHangNorFireForever) {
    Timer nan_timer(std::numeric_limits<double>::quiet_NaN());
    Timer never(std::numeric_limits<double>::infinity());
    int nan_fired = 0, never_fired = 0;
    auto c1 = nan_timer.timeout.connect([&] { ++nan_fired; });
    auto c2 = never.timeout.connect([&] { ++never_fired; });
    nan_timer.start();
    never.start();
    loop.step(std::numeric_limits<double>::quiet_NaN());  // counts as no time
    EXPECT_DOUBLE_EQ(loop.now(), 0);
    loop.advance(std::numeric_limits<double>::infinity());  // refused, not endless
    loop.advance(0.1, -1);                                  // a bad frame length falls back to 1/60
    // Time is still 0 after the NaN step and the infinite advance, so the last call alone accounts
    // for the 0.1 s.
    EXPECT_NEAR(loop.now(), 0.1, 1e-9);
    // 0.1 s in frames of 1/60 is six steps, or seven if rounding leaves a remainder; the NaN step
    // makes at most eight.
    EXPECT_LE(nan_fired, 8);  // at most once a step
    EXPECT_EQ(never_fired, 0);
}

}  // namespace
}  // namespace tw
