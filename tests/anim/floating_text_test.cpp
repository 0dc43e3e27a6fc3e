/*
 * Spawns floating labels and checks their look, their motion over two seconds and their end. The
 * fixture puts the shared Loop on a manual clock, so time passes only through run(), and each
 * check holds for the total of the run() calls before it. The label belongs to the parent node and
 * its motion to the loop, so the last test frees the parent first.
 */
#include "anim/floating_text.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"
#include "platform/tween.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

class FloatingTextTest : public ::testing::Test {
protected:
    void SetUp() override { Loop::get().use_manual_clock(); }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }
};

TEST_F(FloatingTextTest, LooksAsAskedAndStartsAtItsPoint) {
    Node parent;
    parent.add<Node>();  // a sibling it must draw above
    Label* l = FloatingText::spawn(parent, {40, 200}, "+12");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->parent(), &parent);
    EXPECT_EQ(l->text(), "+12");
    EXPECT_EQ(l->position, (Vec2{40, 200}));
    EXPECT_EQ(l->pivot, (Vec2{0, 0}));
    EXPECT_EQ(l->color(), FloatingText::DEFAULT_COLOR);
    EXPECT_EQ(l->style().size, 34);
    EXPECT_EQ(l->style().outline_width, 6);
    EXPECT_EQ(l->style().outline_color, BLACK);
    EXPECT_FLOAT_EQ(l->style().outline_opacity, 0.6f);
    EXPECT_EQ(l->h_align(), HAlign::Center);
    EXPECT_EQ(l->mouse_filter, MouseFilter::Ignore);
    EXPECT_GT(l->z_index, 0);
}

TEST_F(FloatingTextTest, RisesGrowsRestsFadesAndIsGoneAfterTwoSeconds) {
    Node parent;
    Label* l = FloatingText::spawn(parent, {0, 100}, "Level 3", Color::hex("#ffe9b0"), 36, 80);
    run(0.2);
    EXPECT_NEAR(l->scale.x, 1.2f, 1e-5);
    EXPECT_LT(l->position.y, 100);
    run(0.8);
    EXPECT_EQ(l->position.y, 20);  // risen 80
    EXPECT_EQ(l->scale.x, 1.2f);
    run(0.2);
    EXPECT_EQ(l->scale.x, 1.f);
    EXPECT_EQ(l->opacity, 1.f);
    run(0.4);  // resting
    EXPECT_EQ(l->opacity, 1.f);
    run(0.2);
    EXPECT_LT(l->opacity, 1.f);
    EXPECT_EQ(parent.children().size(), 1u);
    // Now at 1.99 s, just short of the end; the next 0.011 s makes 2.001 s, by which the label has
    // left its parent.
    run(0.19);
    EXPECT_EQ(parent.children().size(), 1u);
    run(0.011);
    EXPECT_TRUE(parent.children().empty());
}

TEST_F(FloatingTextTest, ParentFreedFirstEndsTheMotion) {
    const size_t before = Tween::active_count();
    auto parent = std::make_unique<Node>();
    Label* l = FloatingText::spawn(*parent, {0, 0}, "+1");
    // After parent.reset() the pointer l dangles, so the label's end is observed through this weak
    // pointer instead of through l.
    std::weak_ptr<void> alive = l->lifetime().weak();
    run(0.5);
    // Rise, growth and fade together count as one active tween.
    EXPECT_EQ(Tween::active_count(), before + 1);
    parent.reset();
    EXPECT_TRUE(alive.expired());
    // Its motion went with it: nothing is left to step (or to touch the
    // freed label, which the sanitizers would report).
    run(0.1);
    EXPECT_EQ(Tween::active_count(), before);
    run(2);
    EXPECT_EQ(Tween::active_count(), before);
}

}  // namespace
}  // namespace tw
