// Drawing only when something changed, on a manual clock and the headless
// renderer: a still window draws nothing after its first frame; setters,
// input and motion on visible nodes draw; motion on hidden nodes and in a
// hidden window sleeps and goes on where it stopped; ambient motion runs at
// the ambient rate.

#include <gtest/gtest.h>

#include "platform/app.hpp"
#include "platform/color_rect.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/tween.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

// A node that counts its process() calls and the time they were given.
struct Stepper : Node {
    int runs = 0;
    double time = 0;
    Stepper() { set_process(true); }
    void process(double dt) override {
        ++runs;
        time += dt;
    }
};

class FramePacingTest : public testing::Test {
  protected:
    App app;
    void SetUp() override { ASSERT_TRUE(test::open_headless_app(app)); }
    void TearDown() override { Loop::get().reset(); }

    // Frames drawn over `frames` display frames.
    long drawn_over(int frames) {
        long before = app.frames_drawn();
        for (int i = 0; i < frames; ++i) app.frame(FRAME);
        return app.frames_drawn() - before;
    }
};

TEST_F(FramePacingTest, AStillWindowDrawsOnlyWhatChanges) {
    auto* label = app.root().add<Label>("Ashford");
    EXPECT_EQ(drawn_over(1), 1);  // the first frame
    EXPECT_EQ(drawn_over(120), 0);
    EXPECT_EQ(Loop::get().motion(), Motion::None);
    EXPECT_FALSE(Loop::get().wants_frames());

    label->set_text("Greymoor");
    label->set_color(WHITE);
    EXPECT_EQ(drawn_over(10), 1);
    label->set_text("Greymoor");  // the same text and colour: nothing to draw
    label->set_color(WHITE);
    EXPECT_EQ(drawn_over(10), 0);

    label->position = {40, 40};  // set by hand: asks for nothing by itself
    EXPECT_EQ(drawn_over(1), 0);
    label->queue_redraw();
    EXPECT_EQ(drawn_over(1), 1);

    InputEvent move;
    move.type = InputType::MouseMove;
    move.pos = {10, 10};
    app.inject(move);
    EXPECT_EQ(drawn_over(3), 1);  // input is answered with one frame
}

TEST_F(FramePacingTest, ATweenDrawsUntilItEndsThenTheWindowRests) {
    auto* box = app.root().add<ColorRect>(WHITE);
    drawn_over(1);
    Tween::on(*box)->then(Step::fade_to(0, 0.5));
    EXPECT_EQ(Loop::get().motion(), Motion::Display);
    const long during = drawn_over(30);
    EXPECT_GE(during, 29);
    EXPECT_FLOAT_EQ(box->opacity, 0);
    EXPECT_LE(drawn_over(2), 1);  // the step that ended it
    EXPECT_EQ(drawn_over(60), 0);
    EXPECT_EQ(Loop::get().motion(), Motion::None);
}

TEST_F(FramePacingTest, AHiddenScreensMotionSleepsAndResumesWhereItWas) {
    auto* screen = app.root().add<Control>();
    auto* mover = screen->add<Node>();
    auto* stepper = screen->add<Stepper>();
    auto* smoke = screen->add<Particles>();
    smoke->amount = 10;
    smoke->lifespan = 2;
    smoke->speed_min = smoke->speed_max = 30;
    smoke->direction = {0, -1};
    smoke->set_emitting(true);
    Tween::on(*mover)->then(Step::move_by({600, 0}, 10));
    drawn_over(60);
    const float x = mover->position.x;
    const int runs = stepper->runs;
    const size_t born = smoke->emitted_count();
    const double age = smoke->particles().front().age;
    EXPECT_GT(x, 0);

    screen->hide();
    EXPECT_FALSE(mover->awake());
    EXPECT_EQ(drawn_over(1), 1);  // the screen disappears
    EXPECT_EQ(drawn_over(300), 0);
    EXPECT_EQ(Loop::get().motion(), Motion::None);
    EXPECT_FLOAT_EQ(mover->position.x, x);
    EXPECT_EQ(stepper->runs, runs);
    EXPECT_EQ(smoke->emitted_count(), born);
    EXPECT_DOUBLE_EQ(smoke->particles().front().age, age);

    // Shown again: one frame's worth further, not the five seconds it slept.
    screen->show();
    EXPECT_TRUE(mover->awake());
    EXPECT_EQ(drawn_over(1), 1);
    EXPECT_NEAR(mover->position.x, x + 60 * FRAME, 0.01);
    EXPECT_EQ(stepper->runs, runs + 1);
    EXPECT_NEAR(smoke->particles().front().age, age + FRAME, 1e-9);
}

TEST_F(FramePacingTest, AmbientMotionRunsAtTheAmbientRateUnlessTheDisplayRateRuns) {
    auto* life = app.root().add<Node>();
    life->set_ambient(true);
    auto* cloud = life->add<Stepper>();
    EXPECT_TRUE(cloud->ambient());
    EXPECT_EQ(Loop::get().motion(), Motion::Ambient);
    drawn_over(1);
    const int runs = cloud->runs;
    const double time = cloud->time;
    const long drawn = drawn_over(60);
    EXPECT_NEAR(drawn, Loop::AMBIENT_FPS, 1);
    EXPECT_NEAR(cloud->runs - runs, Loop::AMBIENT_FPS, 1);
    EXPECT_NEAR(cloud->time - time, 1.0, 0.05);  // its own clock loses no time

    // A gesture's motion on screen: everything moves at the display's rate.
    auto* sheet = app.root().add<Node>();
    Tween::on(*sheet)->then(Step::move_by({0, -300}, 1));
    const int before = cloud->runs;
    EXPECT_GE(drawn_over(30), 30);
    EXPECT_EQ(cloud->runs - before, 30);
}

TEST_F(FramePacingTest, AHiddenWindowDrawsNothingAndItsMotionSleeps) {
    auto* box = app.root().add<ColorRect>(WHITE);
    Tween::on(*box)->then(Step::move_by({100, 0}, 1));
    drawn_over(6);
    const float x = box->position.x;
    bool told = true;
    auto c = app.window_shown_changed.connect([&](bool shown) { told = shown; });

    app.set_window_shown(false);
    EXPECT_FALSE(told);
    EXPECT_FALSE(box->awake());
    box->queue_redraw();
    EXPECT_EQ(drawn_over(120), 0);
    EXPECT_FLOAT_EQ(box->position.x, x);
    // A layer made while hidden sleeps as well.
    EXPECT_FALSE(app.layer(7).awake());

    app.set_window_shown(true);
    EXPECT_TRUE(told);
    EXPECT_TRUE(box->awake());
    EXPECT_EQ(drawn_over(1), 1);
    EXPECT_NEAR(box->position.x, x + 100 * FRAME, 0.01);
}

}  // namespace
}  // namespace tw
