// The emblem's figures as the table gives them, sized by the shorter side and
// centred, and drawn for real on the software renderer.

#include "modules/alliance/emblem_rect.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// Checks emblem shapes first as data, comparing the discs, polygons and strokes that
// EmblemRect::figure returns for a given size, then as pixels read back from a rendered frame. The
// first three tests call the static function directly and need no application, and the last opens
// a headless one. This helper compares two points axis by axis to within a thousandth, because the
// coordinates come from float arithmetic, and adds the given text to a failure.
void expect_near(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

TEST(EmblemRect, EveryKindHasItsFigureAndAnUnlistedKindIsADisc) {
    struct Case {
        const char* kind;
        size_t discs, polygons, strokes;
    };
    for (const auto& c : {Case{"shield", 0, 1, 0}, Case{"crown", 0, 1, 0}, Case{"tower", 0, 4, 0},
                          Case{"swords", 0, 0, 2}, Case{"hammer", 0, 2, 0}, Case{"heart", 2, 1, 0},
                          Case{"star", 0, 1, 0}, Case{"flag", 0, 1, 1}, Case{"", 1, 0, 0},
                          Case{"dragon", 1, 0, 0}}) {
        auto s = EmblemRect::figure(c.kind, {100, 100}, WHITE);
        EXPECT_EQ(s.discs.size(), c.discs) << c.kind;
        EXPECT_EQ(s.polygons.size(), c.polygons) << c.kind;
        EXPECT_EQ(s.strokes.size(), c.strokes) << c.kind;
        // A lone disc without a polygon marks the fallback, so this is false just for "" and
        // "dragon"; the heart, with two discs and a polygon, still counts as known.
        EXPECT_EQ(EmblemRect::is_known(c.kind), c.discs != 1 || c.polygons != 0) << c.kind;
    }
    auto disc = EmblemRect::figure("", {100, 100}, WHITE).discs.at(0);
    expect_near(disc.center, {50, 50}, "disc centre");
    EXPECT_FLOAT_EQ(disc.radius, 30);
}

TEST(EmblemRect, AWideRectangleSizesByItsHeightAndCentresTheFigure) {
    // 300 x 100: s = 100, centre (150, 50).
    auto shield = EmblemRect::figure("shield", {300, 100}, WHITE).polygons.at(0).points;
    // An assertion rather than an expectation, since the indexing below would run past a shorter
    // list.
    ASSERT_EQ(shield.size(), 5u);
    expect_near(shield[0], {150 - 32, 50 - 34}, "top left");
    expect_near(shield[3], {150, 50 + 42}, "point");
    auto swords = EmblemRect::figure("swords", {300, 100}, WHITE).strokes;
    EXPECT_FLOAT_EQ(swords[0].width, 8);
    expect_near(swords[0].from, {120, 80}, "first blade");
    // The tower's third battlement starts at the body's right edge.
    auto tower = EmblemRect::figure("tower", {100, 100}, WHITE).polygons;
    expect_near(tower[0].points[1], {65, 22}, "body's right edge");
    expect_near(tower[3].points[0], {65, 10}, "third battlement");
    expect_near(tower[3].points[2], {74, 24}, "third battlement's far corner");
}

TEST(EmblemRect, TheStarPointsUpAndAlternatesItsRadii) {
    auto star = EmblemRect::figure("star", {100, 100}, WHITE).polygons.at(0).points;
    ASSERT_EQ(star.size(), 10u);
    expect_near(star[0], {50, 50 - 42}, "first point straight up");
    // Even points are the tips at 0.42 of the side, odd ones the notches at 0.18.
    for (size_t k = 0; k < 10; ++k) {
        float r = std::hypot(star[k].x - 50, star[k].y - 50);
        EXPECT_NEAR(r, k % 2 == 0 ? 42 : 18, 1e-3f) << k;
    }
}

TEST(EmblemRect, TheBackgroundDiscIsDrawnOnlyWhenItShows) {
    // The crown's own figure has no disc, so a disc found in shapes() must be the background.
    auto e = EmblemRect::make("crown", WHITE, 80);
    e->set_size({80, 80});
    EXPECT_TRUE(e->shapes().discs.empty());
    e->set_bg(Color{1, 0, 0, 0});
    EXPECT_TRUE(e->shapes().discs.empty());
    // Even an alpha of 0.01 counts as showing; the step before had alpha 0.
    e->set_bg(Color{1, 0, 0, 0.01f});
    auto s = e->shapes();
    ASSERT_EQ(s.discs.size(), 1u);
    EXPECT_FLOAT_EQ(s.discs[0].radius, 40);
    EXPECT_EQ(e->custom_min_size, (Vec2{80, 80}));
    EXPECT_EQ(e->mouse_filter, MouseFilter::Ignore);
}

TEST(EmblemRect, DrawsItsFigureOverItsDisc) {
    App app;
    ASSERT_TRUE(test::open_headless_app(app, 1080, 1920));
    app.clear_color = BLACK;
    auto* e = static_cast<EmblemRect*>(app.root().add_child(
        EmblemRect::make("shield", Color::hex("#00ff00"), 200, Color::hex("#ff0000"))));
    e->set_rect({0, 0, 200, 200});
    app.frame(0);
    auto pixel = [&](int x, int y) {
        uint32_t p = 0;
        SDL_Rect r{x, y, 1, 1};
        // Reads one pixel as four bytes of ARGB; the mask below drops the alpha.
        SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return p & 0xffffff;
    };
    EXPECT_EQ(pixel(100, 100), 0x00ff00u);  // the shield at the centre
    // The disc has radius 100 and reaches y = 0, while the shield's top edge lies at 100 - 0.34 *
    // 200 = 32, so y = 8 falls between them.
    EXPECT_EQ(pixel(100, 8), 0xff0000u);    // the disc above it
    // This corner is about 136 from the centre, beyond the radius of 100.
    EXPECT_EQ(pixel(4, 4), 0x000000u);      // outside the disc
    app.root().clear_children();
}

}  // namespace
}  // namespace tw
