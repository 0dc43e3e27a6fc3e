/*
 * Drives tweens with a hand-fed clock and checks the properties, callbacks and signals they leave
 * behind. Each test chains steps on a Node or a Lifetime, moves the shared Loop forward by chosen
 * amounts, then compares values. Tweens advance only inside run and frame, so the order of
 * building, changing a property and stepping decides the expected numbers. The Loop and the count
 * of active tweens are shared between tests, so what one test leaves running can still be there in
 * the next.
 */
#include "platform/tween.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/loop.hpp"
#include "platform/node.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

class TweenTest : public ::testing::Test {
protected:
    // The loop is one shared object, so the manual clock is chosen again before each test; on real
    // time the exact positions below could not be predicted.
    void SetUp() override { Loop::get().use_manual_clock(); }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }
    // Hands the whole dt over in one step, which lets a test cross a step boundary in the middle
    // of a frame; run goes forward with FRAME as its step size.
    static void frame(double dt) { Loop::get().step(dt); }
};

TEST_F(TweenTest, StartsAtTheNextFrameFromTheValueThenAndEndsExactlyOnTarget) {
    Node n;
    auto t = Tween::on(n);
    t->then(Step::move_to({100, 0}, 0.5));
    n.position = {20, 0};  // changed after building, before the first frame
    frame(0.25);
    // 20 + (100 - 20) * 0.5 = 60; a start value taken while building would give 50.
    EXPECT_FLOAT_EQ(n.position.x, 60);  // halfway from 20, not from 0
    run(0.25);
    // Compared without tolerance: the last frame has to leave the target itself, not a sum that
    // may be a rounding error away.
    EXPECT_EQ(n.position, (Vec2{100, 0}));
    EXPECT_TRUE(t->is_finished());
    EXPECT_FALSE(t->running());
}

TEST_F(TweenTest, EasingShapesTheProgress) {
    Node n;
    n.opacity = 0;
    // The handle is not kept, and the tween still runs to its end.
    Tween::on(n)->then(Step::fade_to(1, 1.0, ease::cubic_out));
    frame(0.5);
    // Cubic out at half time is 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_NEAR(n.opacity, 0.875f, 1e-5);
    frame(0.5);
    EXPECT_EQ(n.opacity, 1.f);
}

TEST_F(TweenTest, EachPropertyReachesItsTarget) {
    Node n;
    auto t = Tween::on(n);
    t->then(Step::parallel({}));  // an empty group ends at once
    // with joins the step before it, so scale, rotation, skew and tint share the first 0.1 s. The
    // two axis steps take 0.1 s each after that, 0.3 s in all.
    t->then(Step::scale_to(2.3f, 0.1))
        .with(Step::rotate_by(1.5f, 0.1))
        .with(Step::skew_to(0.25f, 0.1))
        .with(Step::tint_to(Color{1, 0.5f, 0.25f, 0.75f}, 0.1))
        .then(Step::scale_x_to(0.7f, 0.1))
        .then(Step::scale_y_to(0.5f, 0.1));
    // rotate_by counts from the value at its start: 0.5 set here plus 1.5 makes the 2 expected
    // below.
    n.rotation = 0.5f;
    run(0.3);
    EXPECT_EQ(n.scale, (Vec2{0.7f, 0.5f}));
    EXPECT_EQ(n.rotation, 2.f);
    EXPECT_EQ(n.skew, 0.25f);
    EXPECT_EQ(n.modulate, (Color{1, 0.5f, 0.25f, 0.75f}));
}

TEST_F(TweenTest, SequenceTotalIsTheSumAndLeftoverTimeFlowsOn) {
    Node n;
    int finished = 0;
    auto t = Tween::on(n);
    t->then(Step::move_by({10, 0}, 0.1)).then(Step::move_by({0, 10}, 0.1)).then(Step::wait(0.1));
    auto c = t->finished.connect([&] { ++finished; });
    frame(0.15);  // the first step ends, 0.05 s flows into the second
    EXPECT_EQ(n.position.x, 10);
    EXPECT_NEAR(n.position.y, 5, 1e-4);
    // At 0.25 s in total both moves are over and the wait is half done, so the position is final
    // while finished has not fired.
    frame(0.1);
    EXPECT_EQ(n.position, (Vec2{10, 10}));
    EXPECT_EQ(finished, 0);
    // 0.2999 s is just short of the 0.3 s total and the next 0.0002 s crosses it. Time lost at a
    // step boundary would make the signal late.
    frame(0.0499);
    EXPECT_EQ(finished, 0);
    frame(0.0002);
    EXPECT_EQ(finished, 1);
    run(1);
    EXPECT_EQ(finished, 1);  // only once
}

TEST_F(TweenTest, FrameRoundingDoesNotAddAFrame) {
    // 0.1 s is not a whole number of 1/60 s frames summed in floating point;
    // the tween still ends on the frame that reaches its duration.
    Node n;
    auto t = Tween::on(n);
    t->then(Step::move_to({1, 0}, 0.1)).then(Step::move_to({2, 0}, 0.1)).then(Step::move_to({3, 0}, 0.1));
    // 18 frames are 0.3 s, six for each step. A shortfall carried over from any boundary would
    // need a nineteenth.
    for (int i = 0; i < 18; ++i) frame(FRAME);
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(n.position.x, 3);
}

TEST_F(TweenTest, ParallelEndsWithItsLongestMemberThenTheSequenceGoesOn) {
    Node n;
    std::vector<std::string> log;
    auto t = Tween::on(n);
    t->then(Step::parallel(Step::move_by({0, -40}, 0.28, ease::back_out), Step::fade_to(0, 0.2)))
        .then(Step::call([&] { log.push_back("after"); }));
    run(0.2);
    EXPECT_EQ(n.opacity, 0.f);
    EXPECT_TRUE(log.empty());
    // Only the sign is checked here, because back_out passes its target before it settles on it.
    EXPECT_LT(n.position.y, 0);
    run(0.08);
    EXPECT_EQ(n.position.y, -40);
    // The call takes no time, so it runs and finishes the tween in the frame that ends the group
    // at 0.28 s.
    EXPECT_EQ(log, std::vector<std::string>{"after"});
    EXPECT_TRUE(t->is_finished());
}

TEST_F(TweenTest, CountedAndEndlessLoops) {
    Node a, b;
    int a_done = 0;
    auto ta = Tween::on(a);
    ta->then(Step::move_by({10, 0}, 0.1)).loops(3);
    auto c = ta->finished.connect([&] { ++a_done; });

    // Absolute steps in an endless loop: back at the start after each cycle.
    auto tb = Tween::on(b);
    tb->then(Step::move_to({0, -8}, 0.9, ease::sine_in_out))
        .then(Step::move_to({0, 0}, 0.9, ease::sine_in_out))
        .loops();

    run(0.25);
    // 0.25 s is two and a half cycles of 0.1 s, each adding 10.
    EXPECT_NEAR(a.position.x, 25, 1e-3);  // relative steps follow on from each other
    run(0.05);
    EXPECT_EQ(a.position.x, 30);
    EXPECT_EQ(a_done, 1);

    // 0.3 s have already run, so the total is 4.5 s: two cycles of 1.8 s and the 0.9 s down to -8.
    run(3.6 - 0.3 + 0.9);  // two whole cycles and one half cycle
    EXPECT_NEAR(b.position.y, -8, 1e-3);
    EXPECT_TRUE(tb->running());
    EXPECT_FALSE(tb->is_finished());
}

TEST_F(TweenTest, RepeatedStepWithAPauseInEveryCycle) {
    Node n;
    n.position = {0, 30};
    auto t = Tween::on(n);
    t->then(Step::repeat(Step::sequence(Step::wait(0.4), Step::move_to({0, 12}, 0.6),
                                        Step::move_to({0, 30}, 0.6)),
                         2))
        .then(Step::move_to({0, 100}, 0));
    // One cycle is 0.4 + 0.6 + 0.6 = 1.6 s and runs twice; the last move has no length and adds
    // nothing.
    EXPECT_DOUBLE_EQ(t->duration(), 3.2);
    run(1.6 + 0.4 + 0.6);
    EXPECT_NEAR(n.position.y, 12, 1e-3);
    run(0.6);
    // The move without length runs in the frame that ends the repeat, so y goes from 30 to 100
    // with no frame of its own.
    EXPECT_EQ(n.position.y, 100);
    EXPECT_TRUE(t->is_finished());
}

TEST_F(TweenTest, AnEndlessLoopThatTakesNoTimeRunsOncePerFrame) {
    Node n;
    int calls = 0;
    // A cycle of no length never uses up the frame's time, so looping until the time is spent
    // would hang. One cycle per frame is the limit.
    Tween::on(n)->then(Step::call([&] { ++calls; })).loops();
    frame(FRAME);
    frame(FRAME);
    EXPECT_EQ(calls, 2);
    Node m;
    int inner = 0;
    // The same limit holds for a repeat without a count inside a tween that does not loop itself.
    Tween::on(m)->then(Step::repeat(Step::call([&] { ++inner; })));
    frame(FRAME);
    EXPECT_EQ(inner, 1);
}

TEST_F(TweenTest, TargetFreedMidTweenStopsEverything) {
    auto n = std::make_unique<Node>();
    int calls = 0;
    auto t = Tween::on(*n);
    t->then(Step::move_to({100, 0}, 0.5)).then(Step::call([&] { ++calls; }));
    int finished = 0;
    auto c = t->finished.connect([&] { ++finished; });
    run(0.2);
    n.reset();
    // The tween must notice that its target is gone before it writes a position, or it would write
    // into freed memory.
    run(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(t->running());
}

TEST_F(TweenTest, TargetFreedInsideItsOwnCallbackRunsNothingAfter) {
    auto n = std::make_unique<Node>();
    std::vector<std::string> log;
    auto t = Tween::on(*n);
    // The target dies while its own group is being processed, so it has to be checked again after
    // each callback: a sibling due in the same frame must not run either.
    t->then(Step::parallel(Step::call([&] {
                               log.push_back("free");
                               n.reset();
                           }),
                           Step::call([&] { log.push_back("sibling"); })))
        .then(Step::call([&] { log.push_back("next"); }))
        .then(Step::move_to({1, 1}, 0.1));
    run(0.5);
    EXPECT_EQ(log, std::vector<std::string>{"free"});
    EXPECT_FALSE(t->running());
}

TEST_F(TweenTest, KillStopsWithoutFinishing) {
    Node n;
    int finished = 0;
    auto t = Tween::on(n);
    t->then(Step::move_to({100, 0}, 1.0));
    auto c = t->finished.connect([&] { ++finished; });
    run(0.5);
    t->kill();
    float x = n.position.x;
    run(1);
    EXPECT_EQ(n.position.x, x);
    EXPECT_EQ(finished, 0);

    // Killing from inside a callback ends the tween before its next step.
    Node m;
    TweenPtr self = Tween::on(m);
    // The move has no length and would be due in the same frame as the call, so an unmoved m shows
    // that the kill takes effect between two steps.
    self->then(Step::call([&] { self->kill(); })).then(Step::move_to({5, 5}, 0));
    run(0.1);
    EXPECT_EQ(m.position, (Vec2{0, 0}));
    self.reset();
}

TEST_F(TweenTest, TweensOnOneTargetRunSideBySide) {
    Node n;
    // Starting a tween does not replace those already on the node; each of the three reaches its
    // own target.
    Tween::on(n)->then(Step::move_to({100, 0}, 0.5));
    Tween::on(n)->then(Step::fade_to(0, 0.5));
    Tween::on(n)->then(Step::scale_to(2.f, 0.5));
    run(0.5);
    EXPECT_EQ(n.position.x, 100);
    EXPECT_EQ(n.opacity, 0);
    EXPECT_EQ(n.scale, (Vec2{2, 2}));
}

TEST_F(TweenTest, ValuesThroughSettersAndOwnerLifetime) {
    std::vector<float> seen;
    auto owner = std::make_unique<Lifetime>();
    auto t = Tween::owned_by(*owner);
    t->then(Step::value(0, 100, 0.4, [&](float v) { seen.push_back(v); }));
    run(0.2);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 50, 1e-3);
    owner.reset();
    size_t before = seen.size();
    run(0.4);
    EXPECT_EQ(seen.size(), before);
    EXPECT_FALSE(t->running());

    // A property read when its step starts.
    float level = 3;
    Lifetime life;
    auto u = Tween::owned_by(life);
    u->then(Step::wait(0.1)).then(Step::property([&] { return level; }, [&](float v) { level = v; }, 5, 0.2));
    level = 1;  // read at the step's start, 0.1 s from now
    run(0.2);
    // Halfway through the step: 1 + (5 - 1) * 0.5 = 3. Reading the level while building would give
    // 4.
    EXPECT_NEAR(level, 3, 1e-3);
    run(0.1);
    EXPECT_EQ(level, 5);
}

TEST_F(TweenTest, ACallbackMayStartAnotherTween) {
    Node n;
    auto t = Tween::on(n);
    // The new tween is registered while the loop is stepping the old one, so the registry must
    // bear growing in the middle of a frame.
    t->then(Step::move_to({10, 0}, 0.1)).then(Step::call([&] {
        Tween::on(n)->then(Step::move_to({10, 10}, 0.1));
    }));
    run(0.1);
    run(0.2);
    EXPECT_EQ(n.position, (Vec2{10, 10}));
}

TEST_F(TweenTest, RegistryEmptiesWhenTweensEnd) {
    run(5);  // let anything left by other tests run out
    // Counts are compared with this base rather than with zero.
    size_t base = Tween::active_count();
    {
        Node n;
        Tween::on(n)->then(Step::wait(0.1));
        Tween::on(n)->then(Step::wait(10));
        EXPECT_EQ(Tween::active_count(), base + 2);
        run(0.2);
        EXPECT_EQ(Tween::active_count(), base + 1);
    }
    // The node died with the long wait still pending; one more frame gives the loop the chance to
    // drop that tween.
    run(FRAME);
    EXPECT_EQ(Tween::active_count(), base);
}

}  // namespace
}  // namespace tw
