/*
 * Runs each Tweens effect on a manually clocked Loop and compares scale, position, opacity or text
 * with values worked out from the easing curves. Tests call Loop::step() to land in one stride on
 * an exact instant, such as the middle of a phase, and run() to pass time frame by frame. End
 * values are mostly compared exactly, since an effect has to finish on its target and not merely
 * near it.
 */
#include "anim/tweens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/control.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

class TweensTest : public ::testing::Test {
protected:
    void SetUp() override { Loop::get().use_manual_clock(); }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }
};

// Each curve halfway through a phase, from its textbook formula: back
// ease-out 1 + 2.70158 u^3 + 1.70158 u^2 (u = t - 1), elastic ease-out
// 2^(-10 t) sin((t - 0.075) 2 pi / 0.3) + 1.
constexpr float BACK_OUT_HALF = 1.0876975f;
// At t = 0.5 the sine's angle is 150 degrees, so this is 1 + 0.5 / 32. Both constants exceed 1
// because these curves are already past their target at half time.
constexpr float ELASTIC_OUT_HALF = 1.015625f;

// One row for each effect that goes from rest to a peak and back in two phases. Both phases use
// the same curve, so a single halfway value serves for the two.
struct ScaleCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // hide the effects' differing parameters behind one signature.
    TweenPtr (*start)(Node&, float rest);
    double total;
    double peak_at;  // end of the first phase
    float peak;      // multiple of the resting scale there
    float half;      // the curve's progress halfway through either phase
};

const ScaleCase SCALE_CASES[] = {
    {"pop", [](Node& n, float r) { return Tweens::pop(n, 1.15f, 0.18, r); }, 0.18, 0.09, 1.15f,
     BACK_OUT_HALF},
    {"squash", [](Node& n, float r) { return Tweens::squash(n, 0.9f, 0.12, r); }, 0.12, 0.048, 0.9f,
     BACK_OUT_HALF},
    {"celebrate", [](Node& n, float r) { return Tweens::celebrate(n, 1.4f, 0.5, r); }, 0.5, 0.175,
     1.4f, ELASTIC_OUT_HALF},
};

TEST_F(TweensTest, ScaleEffectsFollowTheirCurveThenEndExactlyAtTheRestingScale) {
    for (const auto& c : SCALE_CASES) {
        // The second resting scale shows that the peak is a multiple of rest: pop reaches 2.3 *
        // 1.15 = 2.645.
        for (float rest : {1.f, 2.3f}) {
            SCOPED_TRACE(std::string(c.name) + " rest " + std::to_string(rest));
            Node sprite;
            sprite.scale = {rest, rest};
            auto t = c.start(sprite, rest);
            EXPECT_NEAR(t->duration(), c.total, 1e-9);
            const float peak = c.peak * rest;
            // Halfway through each phase the scale stands where the curve says,
            // not where a straight line (or another curve) would put it.
            Loop::get().step(c.peak_at / 2);
            // For pop at rest 1 this is 1 + 0.15 * 1.0877 = 1.163, beyond the 1.15 peak. For
            // squash the difference is negative, so the same formula covers shrinking.
            EXPECT_NEAR(sprite.scale.x, rest + (peak - rest) * c.half, 1e-4);
            Loop::get().step(c.peak_at / 2);
            EXPECT_NEAR(sprite.scale.x, peak, 1e-5);
            const double back = c.total - c.peak_at;
            Loop::get().step(back / 2);
            // The way back overshoots too: pop at rest 1 dips to 1.15 - 0.163 = 0.987 before it
            // settles.
            EXPECT_NEAR(sprite.scale.x, peak + (rest - peak) * c.half, 1e-4);
            Loop::get().step(back / 2);
            EXPECT_TRUE(t->is_finished());
            EXPECT_EQ(sprite.scale, (Vec2{rest, rest}));
            EXPECT_EQ(sprite.pivot, (Vec2{0, 0}));  // world objects scale about their origin
        }
    }
}

TEST_F(TweensTest, PopWithItsDefaultsTakesItsTimeAndEndsAtOne) {
    Node n;
    auto t = Tweens::pop(n);
    run(0.17);
    EXPECT_FALSE(t->is_finished());
    EXPECT_NE(n.scale.x, 1.f);
    run(0.01);
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(n.scale, (Vec2{1, 1}));
}

TEST_F(TweensTest, ControlsScaleAboutTheirCentre) {
    Control c;
    c.set_size({200, 80});
    // The returned handle is dropped, yet the effect has to go on running, as the checks below
    // depend on it.
    Tweens::pop(c);
    run(0.05);
    EXPECT_EQ(c.pivot, (Vec2{100, 40}));
    // The pivot has to follow the new size while the effect runs; one computed only at the start
    // would stay at (100, 40).
    c.set_size({300, 100});  // laid out again mid-effect
    run(0.05);
    EXPECT_EQ(c.pivot, (Vec2{150, 50}));
}

TEST_F(TweensTest, ShakeVisitsEachOffsetAndEndsExactlyAtItsBase) {
    Node n;
    n.position = {50, 20};
    auto t = Tweens::shake(n);
    EXPECT_NEAR(t->duration(), 0.35, 1e-9);
    // The swing starts at 10, changes sides with each move and loses a sixth of 10 each time.
    // Seven moves of 0.05 s make up the 0.35 s.
    const float expected[] = {10, -8.3333f, 6.6667f, -5, 3.3333f, -1.6667f, 0};
    for (float dx : expected) {
        Loop::get().step(0.05);  // one move each
        EXPECT_NEAR(n.position.x, 50 + dx, 1e-3);
        EXPECT_EQ(n.position.y, 20);
    }
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(n.position, (Vec2{50, 20}));
}

TEST_F(TweensTest, IdleBounceGoesUpAndBackForEver) {
    Node n;
    n.position = {0, 100};
    auto t = Tweens::idle_bounce(n);
    Loop::get().step(0.225);  // sine in-out at a quarter: (1 - cos(pi/4)) / 2
    // The first quarter of the 0.9 s rise covers only 0.146 of the 8 units, so y is about 98.83.
    EXPECT_NEAR(n.position.y, 100 - 8 * (1 - std::sqrt(0.5f)) / 2, 1e-3);
    Loop::get().step(0.675);
    EXPECT_NEAR(n.position.y, 92, 1e-3);
    // 0.9 s brings the node back down, and ten full cycles of 1.8 s return it to the same point.
    run(0.9 + 1.8 * 10);
    EXPECT_NEAR(n.position.y, 100, 1e-3);
    EXPECT_TRUE(t->running());
}

TEST_F(TweensTest, SlideInStartsBelowAndTransparentThenSettles) {
    Control w;
    auto t = Tweens::slide_in(w);
    // Checked before any step: the start state is set by the call itself, so the widget is not
    // shown at its final place first.
    EXPECT_EQ(w.position, (Vec2{0, 60}));
    EXPECT_EQ(w.opacity, 0.f);
    Loop::get().step(0.14);  // cubic ease-out is 7/8 of the way at half time
    EXPECT_NEAR(w.position.y, 60 * (1 - 0.875f), 1e-3);
    EXPECT_NEAR(w.opacity, 0.875f, 1e-4);
    Loop::get().step(0.14);
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(w.position, (Vec2{0, 0}));
    EXPECT_EQ(w.opacity, 1.f);
}

TEST_F(TweensTest, SlideOutAndFadesLeaveTheWidgetInPlace) {
    Node parent;
    auto* w = parent.add<Control>();
    w->position = {10, 10};
    auto t = Tweens::slide_out(*w);
    Loop::get().step(0.11);  // cubic ease-in is 1/8 of the way at half time
    EXPECT_NEAR(w->position.y, 10 + 60 * 0.125f, 1e-3);
    EXPECT_NEAR(w->opacity, 1 - 0.125f, 1e-4);
    Loop::get().step(0.11);
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(w->position, (Vec2{10, 70}));
    EXPECT_EQ(w->opacity, 0.f);
    // Sliding out changes only position and opacity here. The widget stays visible() and stays a
    // child, so hiding or removing it is left to the caller.
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(parent.children().size(), 1u);

    auto in = Tweens::fade_in(*w);
    EXPECT_EQ(w->opacity, 0.f);
    run(0.125);
    EXPECT_NEAR(w->opacity, 0.5f, 1e-4);  // linear
    run(0.125);
    EXPECT_EQ(w->opacity, 1.f);
    Tweens::fade_out(*w);
    run(0.2);
    EXPECT_EQ(w->opacity, 0.f);
    EXPECT_TRUE(w->visible());
}

TEST_F(TweensTest, JumpToValueCountsInWholeNumbersThenSettles) {
    Label label;
    auto t = Tweens::jump_to_value(label, 0, 100);
    EXPECT_EQ(label.text(), "0");
    EXPECT_NEAR(t->duration(), 0.64, 1e-9);
    int last = 0;
    float biggest = 0;
    for (int i = 0; i < 24; ++i) {  // 0.4 s
        Loop::get().step(FRAME);
        // stoi stops at the first character that is not part of the number: "12.5" would give 12
        // with used at 2. Comparing used with the text's length therefore rejects fractions.
        size_t used = 0;
        int shown = std::stoi(label.text(), &used);
        EXPECT_EQ(used, label.text().size()) << label.text();
        EXPECT_GE(shown, last);
        last = shown;
        biggest = std::max(biggest, label.scale.x);
    }
    EXPECT_EQ(label.text(), "100");
    EXPECT_GT(biggest, 1.2f);
    // The count is over after 0.4 s, but the tween lasts 0.24 s more, in which the scale returns
    // to 1.
    EXPECT_FALSE(t->is_finished());
    run(0.24);
    EXPECT_TRUE(t->is_finished());
    EXPECT_EQ(label.scale, (Vec2{1, 1}));
    EXPECT_EQ(label.text(), "100");
}

TEST_F(TweensTest, JumpToValueRoundsItsEnd) {
    Label label;
    // Counts downwards to a fraction: 2.6 has to show as 3, where cutting off the decimals would
    // give 2.
    Tweens::jump_to_value(label, 10, 2.6, 0.2);
    EXPECT_EQ(label.text(), "10");
    run(0.32);
    EXPECT_EQ(label.text(), "3");
}

TEST_F(TweensTest, EffectsRunBesideEachOther) {
    Control c;
    c.position = {0, 0};
    // The three effects drive separate properties: scale, position and opacity. Shake is the
    // longest at 0.35 s, so the others finish earlier and their end values have to hold until
    // then.
    auto a = Tweens::pop(c);
    auto b = Tweens::shake(c);
    auto d = Tweens::fade_out(c);
    run(0.35);
    EXPECT_TRUE(a->is_finished());
    EXPECT_TRUE(b->is_finished());
    EXPECT_TRUE(d->is_finished());
    EXPECT_EQ(c.scale, (Vec2{1, 1}));
    EXPECT_EQ(c.position, (Vec2{0, 0}));
    EXPECT_EQ(c.opacity, 0.f);
}

}  // namespace
}  // namespace tw
