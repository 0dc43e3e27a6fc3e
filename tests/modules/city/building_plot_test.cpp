// One building plot in a headless window on a manual clock: its states, the
// progress of a construction, the tap feedback, the celebration and the tap area.

#include "modules/city/building_plot.hpp"
#include "ui/components/world_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/i18n.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/progress_bar.hpp"
#include "tests/support/headless_app.hpp"
#include "ui/components/world_sprite.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;
// Unix time in milliseconds. End times are offsets from it in milliseconds, while durations are
// given in seconds.
constexpr int64_t T0 = 1'800'000'000'000;

// Each test gets its own window and a clock that starts at T0 and moves only through run(). Labels
// are compared with texts built from the same English table, so rewording that table does not
// break most checks.
class BuildingPlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(test::open_headless_app(app, 540, 960));
        Loop::get().use_manual_clock(T0);
        auto en = files::read_resource("assets/i18n/en.json");
        ASSERT_TRUE(en && I18n::instance().add_table("en", *en));
        I18n::instance().set_language("en");
    }
    // The loop is shared by the whole process, so the manual clock must not be left behind for the
    // next test.
    void TearDown() override { Loop::get().reset(); }

    // The plot is added to the app's root node, so one test can hold several at once and the
    // reference is used only while the app lives.
    BuildingPlot& plot(std::string_view type) {
        auto* p = app.root().add<BuildingPlot>();
        p->setup(type);
        return *p;
    }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }
    static std::string lv(int64_t n) { return I18n::instance().tf("city.levelShort", "n", n); }

    App app;
};

// A view record; fields in the order of PlotViewState.
PlotViewState vs(int64_t level, bool unlocked, bool building = false,
                 std::optional<int64_t> ends_at = {}, int64_t duration_s = 1,
                 int64_t unlock_th = 1) {
    PlotViewState v;
    v.level = level;
    v.unlocked = unlocked;
    v.unlock_th = unlock_th;
    v.building = building;
    v.ends_at = ends_at;
    v.duration_s = duration_s;
    return v;
}

// Filled by position, in shown() and in the table of cases: a reordered field must be moved in
// both, or the flags swap without a compile error.
struct Shown {
    bool badge, lock, plus, scaffold, progress, countdown, dust;
};

// Dust is judged by whether it emits, not by visibility as the other six are.
Shown shown(const BuildingPlot& p) {
    return {p.level_badge().visible(), p.lock_label().visible(),   p.plus_sign().visible(),
            p.scaffold().visible(),    p.progress_bar().visible(), p.countdown().visible(),
            p.dust().emitting()};
}

void expect_color(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5);
    EXPECT_NEAR(got.g, want.g, 1e-5);
    EXPECT_NEAR(got.b, want.b, 1e-5);
    EXPECT_NEAR(got.a, want.a, 1e-5);
}

TEST_F(BuildingPlotTest, EachStateShowsItsOverlaysAndTint) {
    const Color gold{1.0f, 0.86f, 0.45f, 1};
    struct Case {
        const char* name;
        PlotViewState view;
        Shown want;
        Color tint;
    };
    const Case cases[] = {
        {"locked: grey whatever its hue",
         vs(0, false, false, {}, 1, 2),
         {false, true, false, false, false, false, false},
         {0.5f, 0.5f, 0.55f, 0.4f}},
        {"free to build: golden, faint",
         vs(0, true),
         {false, false, true, false, false, false, false},
         gold.with_alpha(0.28f)},
        {"built", vs(4, true), {true, false, false, false, false, false, false}, gold},
        {"being built, whatever the level",
         vs(4, true, true, T0 + 5000),
         {false, false, false, true, true, true, true},
         gold.with_alpha(0.65f)},
    };
    // One plot goes through all the cases in turn, so each render must also undo what the state
    // before it had switched on.
    BuildingPlot& mine = plot("goldMine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mine.render(c.view);
        Shown s = shown(mine);
        EXPECT_EQ(s.badge, c.want.badge);
        EXPECT_EQ(s.lock, c.want.lock);
        EXPECT_EQ(s.plus, c.want.plus);
        EXPECT_EQ(s.scaffold, c.want.scaffold);
        EXPECT_EQ(s.progress, c.want.progress);
        EXPECT_EQ(s.countdown, c.want.countdown);
        EXPECT_EQ(s.dust, c.want.dust);
        expect_color(mine.sprite().tint, c.tint);
    }
    EXPECT_EQ(mine.pennant(), nullptr);
    // The last case left the plot under construction, so it is rendered again to read the lock's
    // text for town hall level 2.
    mine.render(vs(0, false, false, {}, 1, 2));
    EXPECT_EQ(mine.lock_label().text(), I18n::instance().tf("city.lockedShort", "n", 2));
    mine.render(vs(4, true));
    EXPECT_EQ(mine.level_badge().text(), lv(4));
}

TEST_F(BuildingPlotTest, LockedWithoutTownHallLevelAsksForLevelOne) {
    BuildingPlot& walls = plot("walls");
    walls.render(PlotViewState{});
    EXPECT_TRUE(walls.lock_label().visible());
    EXPECT_EQ(walls.lock_label().text(), I18n::instance().tf("city.lockedShort", "n", 1));
}

TEST_F(BuildingPlotTest, UpgradeHidesTheBadgeAndStopsSmokeUntilItEnds) {
    BuildingPlot& hall = plot("townHall");
    ASSERT_NE(hall.smoke(), nullptr);
    ASSERT_NE(hall.pennant(), nullptr);
    hall.render(vs(2, true));
    EXPECT_TRUE(hall.smoke()->emitting());
    hall.render(vs(2, true, true, T0 + 60'000, 90));
    EXPECT_FALSE(hall.level_badge().visible());
    EXPECT_FALSE(hall.smoke()->emitting());
    EXPECT_TRUE(hall.scaffold().visible());
    EXPECT_TRUE(hall.dust().emitting());
    // The pennant stays up during an upgrade; only the smoke and the badge give way.
    EXPECT_TRUE(hall.pennant()->visible());
    // The upgrade ends through a new record, not through the clock, which has not moved since T0.
    hall.render(vs(3, true));
    EXPECT_TRUE(hall.level_badge().visible());
    EXPECT_EQ(hall.level_badge().text(), lv(3));
    EXPECT_TRUE(hall.smoke()->emitting());
    EXPECT_FALSE(hall.dust().emitting());
    EXPECT_FALSE(hall.scaffold().visible());

    // A building without a chimney never smokes.
    BuildingPlot& mill = plot("lumberMill");
    EXPECT_EQ(mill.smoke(), nullptr);
    EXPECT_EQ(mill.pennant(), nullptr);
}

TEST_F(BuildingPlotTest, ProgressIsInferredFromEndAndDurationAndMovesOnlyByTick) {
    BuildingPlot& quarry = plot("quarry");
    quarry.render(vs(1, true, true, T0 + 30'000, 60));
    // The start is the end less the duration: T0 + 30 s - 60 s is 30 s before T0, so at T0 30 of
    // 60 s have passed, which gives 0.5.
    quarry.tick(T0);
    EXPECT_DOUBLE_EQ(quarry.progress_bar().value(), 0.5);
    EXPECT_EQ(quarry.countdown().text(), "30s");
    // Ten seconds past the end the plain ratio would be 70 / 60; both the bar and the countdown
    // must stop at their limits.
    quarry.tick(T0 + 40'000);
    EXPECT_DOUBLE_EQ(quarry.progress_bar().value(), 1.0);
    EXPECT_EQ(quarry.countdown().text(), "0s");

    // No duration: the bar stays empty rather than dividing by zero.
    quarry.render(vs(1, true, true, T0 + 30'000, 0));
    quarry.tick(T0 + 10'000);
    EXPECT_DOUBLE_EQ(quarry.progress_bar().value(), 0.0);

    // Ticks do nothing to a plot that is not being built.
    quarry.render(vs(2, true));
    quarry.tick(T0 + 50'000);
    EXPECT_FALSE(quarry.progress_bar().visible());
    EXPECT_DOUBLE_EQ(quarry.progress_bar().value(), 0.0);
}

TEST_F(BuildingPlotTest, RenderTakesTheCurrentTimeForAMissingEnd) {
    BuildingPlot& quarry = plot("quarry");
    quarry.render(vs(1, true, true, {}, 20));
    // With the end taken as T0, the 20 s count as fully elapsed. No tick is called, so render
    // itself must set the bar and the countdown.
    EXPECT_DOUBLE_EQ(quarry.progress_bar().value(), 1.0);
    EXPECT_EQ(quarry.countdown().text(), "0s");
}

TEST_F(BuildingPlotTest, TapSquashesBackToRestingSizeAndReportsItsType) {
    BuildingPlot& barracks = plot("barracks");
    std::vector<std::string> got;
    Connection c = barracks.tapped.connect([&](std::string t) { got.push_back(t); });
    barracks.on_tapped();
    run(0.05);
    EXPECT_LT(barracks.sprite().scale.x, 2.3f);
    // The second tap lands in the middle of the first squash. The plot must still return to 2.3,
    // not to the reduced scale it had at that moment.
    barracks.on_tapped();
    run(0.5);
    EXPECT_FLOAT_EQ(barracks.sprite().scale.x, 2.3f);
    EXPECT_FLOAT_EQ(barracks.sprite().scale.y, 2.3f);
    EXPECT_FLOAT_EQ(barracks.shadow().scale.x, barracks.sprite().scale.x);
    EXPECT_EQ(got, (std::vector<std::string>{"barracks", "barracks"}));
}

TEST_F(BuildingPlotTest, CelebrationJumpsSparksAndShowsTheLevel) {
    BuildingPlot& mine = plot("goldMine");
    mine.render(vs(1, true, true, T0));
    mine.render(vs(3, true));
    // Dimmed by hand, so the check below proves that celebrate() itself restores the full tint.
    mine.sprite().tint = WHITE.with_alpha(0.5f);
    mine.celebrate();
    expect_color(mine.sprite().tint, {1.0f, 0.86f, 0.45f, 1});
    auto* sparks = dynamic_cast<Particles*>(mine.find("sparks"));
    ASSERT_NE(sparks, nullptr);
    run(0.2);
    // The jump is still under way at 0.2 s, with the scale above 2.3 * 1.2 = 2.76.
    EXPECT_GT(mine.sprite().scale.x, 2.3f * 1.2f);
    EXPECT_GT(sparks->particle_count(), 10u);
    Label* floater = nullptr;
    // The label sits two levels down, as a child of the holder named "floater".
    for (auto& h : mine.children())
        if (h->name == "floater")
            for (auto& ch : h->children())
                if (auto* l = dynamic_cast<Label*>(ch.get())) floater = l;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->text(), lv(3));
    // 0.65 s after the start the jump is over and the sprite is back at its resting size.
    run(0.45);
    EXPECT_FLOAT_EQ(mine.sprite().scale.x, 2.3f);
    run(0.9);
    // Looked up again by name, at 1.55 s, because the earlier pointer may no longer refer to a
    // living node.
    EXPECT_EQ(mine.find("sparks"), nullptr);
}

TEST_F(BuildingPlotTest, PennantStretchesAndSkewsWithTime) {
    BuildingPlot& walls = plot("walls");
    ASSERT_NE(walls.pennant(), nullptr);
    // No pennant before the plot knows its building; one once it does.
    EXPECT_FALSE(walls.pennant()->visible());
    PlotViewState built;
    built.level = 1;
    walls.render(built);
    EXPECT_TRUE(walls.pennant()->visible());
    // The cloth must stay the pennant's first child for this to find it.
    Node* cloth = walls.pennant()->children().front().get();
    run(0.5);
    // After 0.5 s the stretch is 1 + 0.18 * sin(2), about 1.164, and the skew 0.15 * sin(1.5),
    // about 0.150. The tolerance leaves room for a difference of a frame.
    EXPECT_NEAR(cloth->scale.x, 1 + 0.18 * std::sin(4 * 0.5), 0.01);
    EXPECT_NEAR(cloth->skew, 0.15 * std::sin(3 * 0.5), 0.01);
}

TEST_F(BuildingPlotTest, TapAreaCoversTheSpriteAndReachesOverTheRoof) {
    BuildingPlot& hall = plot("townHall");
    const Vec2 c = hall.position;
    EXPECT_EQ(c, (Vec2{800, 430}));
    const Rect r = hall.world_rect();
    // The area is a 147.2 square centred on the plot, 73.6 to each side, with 20 more on top: 93.6
    // above the centre and 167.2 high in all. Its lower edge is therefore at 430 + 73.6, so a
    // point 80 below the centre misses while one 90 above it hits.
    EXPECT_NEAR(r.x, 800 - 73.6, 1e-3);
    EXPECT_NEAR(r.y, 430 - 93.6, 1e-3);
    EXPECT_NEAR(r.w, 147.2, 1e-3);
    EXPECT_NEAR(r.h, 167.2, 1e-3);
    EXPECT_TRUE(r.contains(c + Vec2{0, -90}));
    EXPECT_FALSE(r.contains(c + Vec2{0, 80}));
    EXPECT_TRUE(r.contains(c + Vec2{70, 70}));
}

}  // namespace
}  // namespace tw
