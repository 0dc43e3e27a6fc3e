// Drawing, checked in the pixels of a headless App (one logical unit per
// pixel here): anti-aliased edges, clipping, concave polygons, strokes and
// caps, style boxes, textures under rotation, tint and mirroring, tiling,
// and off-screen targets.
#include "platform/canvas.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

#include "platform/app.hpp"
#include "platform/cached_layer.hpp"
#include "platform/camera_view.hpp"
#include "platform/loop.hpp"
#include "platform/texture.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

struct Painter : Control {
    std::function<void(Canvas&)> paint;
    void draw(Canvas& c) override {
        if (paint) paint(c);
    }
};

class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 1080, 600));
        app.clear_color = BLACK;
        painter = app.root().add<Painter>();
        painter->set_full_rect();
    }
    void TearDown() override { Loop::get().reset(); }

    void draw(std::function<void(Canvas&)> f) {
        painter->paint = std::move(f);
        app.frame(0.016);
    }
    SDL_Color at(int x, int y) {
        Uint32 p = 0;
        SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                255};
    }
    int red(int x, int y) { return at(x, y).r; }

    // A 20 x 10 texture: left half red, right half blue.
    std::shared_ptr<Texture> two_tone() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect l{0, 0, 10, 10}, r{10, 0, 10, 10};
        SDL_FillRect(s, &l, 0xffff0000);
        SDL_FillRect(s, &r, 0xff0000ff);
        auto t = Texture::from_surface(s);
        SDL_FreeSurface(s);
        return t;
    }

    App app;
    Painter* painter = nullptr;
};

TEST_F(CanvasTest, DiscIsFilledWithASoftEdge) {
    draw([](Canvas& c) { c.disc({300, 300}, 100, {1, 0, 0, 1}); });
    EXPECT_EQ(red(300, 300), 255);
    EXPECT_EQ(red(300, 205), 255);
    EXPECT_EQ(red(300, 196), 0);
    EXPECT_EQ(red(404, 300), 0);
    // Rows crossing the edge pass through pixels the disc covers in part;
    // most of them show such an in-between value on their way out (an
    // aliased edge gives only 0 and 255).
    int rows = 0;
    for (int y = 205; y < 395; ++y) {
        bool partial = false;
        for (int x = 300; x < 405 && !partial; ++x) {
            int v = red(x, y);
            partial = v > 10 && v < 245;
        }
        rows += partial;
    }
    EXPECT_GE(rows, 120);  // of 190
    // The edge pixel at the exact radius is about half covered.
    int edge = red(400, 300);
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
}

TEST_F(CanvasTest, ClipRectsCutAndNest) {
    draw([](Canvas& c) {
        c.push_clip({100, 100, 200, 200});
        c.push_clip({150, 0, 1000, 1000});  // intersects with the outer clip
        c.fill_rect({0, 0, 1080, 600}, {1, 0, 0, 1});
        c.pop_clip();
        c.pop_clip();
        c.push_clip({500, 500, 0, 0});  // empty: draws nothing
        c.fill_rect({0, 0, 1080, 600}, {0, 1, 0, 1});
        c.pop_clip();
    });
    EXPECT_EQ(red(200, 200), 255);
    EXPECT_EQ(red(120, 200), 0);  // outside the inner clip
    EXPECT_EQ(red(350, 200), 0);
    EXPECT_EQ(red(200, 50), 0);
    EXPECT_EQ(at(600, 550).g, 0);
}

TEST_F(CanvasTest, ClipContentsClipsChildrenToTheControl) {
    auto* frame = app.root().add<Control>();
    frame->set_rect({100, 100, 100, 100});
    frame->clip_contents = true;
    auto* inner = frame->add<Painter>();
    inner->paint = [](Canvas& c) { c.fill_rect({-100, -100, 400, 400}, {1, 0, 0, 1}); };
    app.frame(0.016);
    EXPECT_EQ(red(150, 150), 255);
    EXPECT_EQ(red(50, 150), 0);
    EXPECT_EQ(red(250, 150), 0);
}

TEST_F(CanvasTest, ConcavePolygonLeavesItsNotchEmpty) {
    // An L: the square's top-right quarter is outside.
    Vec2 l[] = {{100, 100}, {200, 100}, {200, 200}, {300, 200}, {300, 300}, {100, 300}};
    draw([&](Canvas& c) { c.polygon(l, {1, 0, 0, 1}); });
    EXPECT_EQ(red(150, 150), 255);
    EXPECT_EQ(red(250, 250), 255);
    EXPECT_EQ(red(150, 250), 255);
    EXPECT_EQ(red(250, 150), 0);
    EXPECT_EQ(red(350, 250), 0);
    // Wound the other way round, the same shape.
    Vec2 r[] = {{100, 300}, {300, 300}, {300, 200}, {200, 200}, {200, 100}, {100, 100}};
    draw([&](Canvas& c) { c.polygon(r, {1, 0, 0, 1}); });
    EXPECT_EQ(red(250, 250), 255);
    EXPECT_EQ(red(250, 150), 0);
}

TEST_F(CanvasTest, LinesHaveTheirWidthAndRoundCapsReachPastTheEnds) {
    draw([](Canvas& c) {
        c.line({100, 100}, {300, 100}, {1, 0, 0, 1}, 20);
        c.line({100, 300}, {300, 300}, {1, 0, 0, 1}, 20, true);
    });
    EXPECT_EQ(red(200, 100), 255);
    EXPECT_EQ(red(200, 92), 255);
    EXPECT_EQ(red(200, 112), 0);
    EXPECT_EQ(red(95, 100), 0);    // butt end
    EXPECT_EQ(red(95, 300), 255);  // round cap
    EXPECT_EQ(red(306, 300), 255);
    EXPECT_EQ(red(315, 300), 0);
}

TEST_F(CanvasTest, PolylineJointsAndArcs) {
    Vec2 zig[] = {{100, 100}, {200, 200}, {300, 100}};
    draw([&](Canvas& c) {
        c.polyline(zig, {1, 0, 0, 1}, 16, false, true);
        c.arc({600, 300}, 100, 0, std::numbers::pi_v<float>, {1, 0, 0, 1},
              10);  // lower half (y down)
    });
    EXPECT_EQ(red(200, 200), 255);
    EXPECT_EQ(red(200, 206), 255);  // the joint is covered around its point
    EXPECT_EQ(red(150, 150), 255);
    EXPECT_EQ(red(600, 400), 255);  // bottom of the arc
    EXPECT_EQ(red(600, 200), 0);    // top half not drawn
    EXPECT_EQ(red(600, 300), 0);    // a stroke, not a fill
}

TEST_F(CanvasTest, StyleBoxHasBorderBackgroundRoundCornersAndShadow) {
    StyleBox s = StyleBox::flat({0, 0, 1, 1}, 30, 8, {1, 0, 0, 1});
    s.shadow = {0, 1, 0, 1};
    s.shadow_size = 20;
    draw([&](Canvas& c) { c.style_box({200, 200, 300, 200}, s); });
    EXPECT_EQ(at(350, 300).b, 255);  // background
    EXPECT_EQ(at(350, 300).r, 0);
    EXPECT_EQ(red(350, 203), 255);  // border on the top edge
    EXPECT_EQ(at(201, 201).b, 0);   // the rounded corner leaves the very corner out
    int near_shadow = at(350, 405).g, far_shadow = at(350, 416).g;
    EXPECT_GT(near_shadow, far_shadow);  // fades away from the box
    EXPECT_GT(near_shadow, 60);
    EXPECT_EQ(at(350, 430).g, 0);
}

TEST_F(CanvasTest, RotatedTextureLandsWhereExpected) {
    auto tex = two_tone();
    ASSERT_TRUE(tex);
    // A quarter turn (y down) about the texture's centre: its left half, red,
    // ends up on top; its right half, blue, below.
    auto* holder = app.root().add<Painter>();
    holder->position = {400, 200};
    holder->pivot = {100, 50};
    holder->rotation = std::numbers::pi_v<float> / 2;
    holder->paint = [&](Canvas& c) { c.texture(*tex, {0, 0, 200, 100}); };
    app.frame(0.016);
    // Centre (500, 250); rotated, the image spans x 450..550 and y 150..350.
    EXPECT_EQ(at(500, 180).r, 255);
    EXPECT_EQ(at(500, 320).b, 255);
    EXPECT_EQ(at(500, 320).r, 0);
    EXPECT_EQ(at(420, 250).r, 0);  // outside the turned image
    EXPECT_EQ(at(420, 250).b, 0);
}

TEST_F(CanvasTest, TextureTintOpacityAndMirroring) {
    auto tex = two_tone();
    draw([&](Canvas& c) {
        c.texture(*tex, {0, 0, 200, 100});
        c.texture(*tex, {300, 0, 200, 100}, WHITE, {}, true);  // mirrored: blue on the left
        c.texture(*tex, {600, 0, 200, 100}, {1, 1, 1, 0.5f});
        c.set_modulate({0.5f, 1, 1, 1});
        c.texture(*tex, {0, 200, 200, 100});
    });
    EXPECT_EQ(at(50, 50).r, 255);
    EXPECT_EQ(at(350, 50).b, 255);
    EXPECT_EQ(at(450, 50).r, 255);
    EXPECT_NEAR(at(650, 50).r, 128, 2);
    EXPECT_NEAR(at(50, 250).r, 128, 2);
}

TEST_F(CanvasTest, TiledTextureRepeatsAndStopsAtTheArea) {
    auto tex = two_tone();
    draw([&](Canvas& c) {
        c.texture_tiled(*tex, {100, 100, 50, 20});
    });  // 2.5 tiles across, 2 down
    EXPECT_EQ(red(105, 105), 255);
    EXPECT_EQ(at(115, 105).b, 255);
    EXPECT_EQ(red(125, 115), 255);
    EXPECT_EQ(red(145, 115), 255);  // the half tile shows the image's left half
    EXPECT_EQ(red(152, 105), 0);
    EXPECT_EQ(at(152, 105).b, 0);
    EXPECT_EQ(red(105, 125), 0);
}

TEST_F(CanvasTest, OffscreenTargetIsDrawnLikeATexture) {
    auto target = Texture::create_target(100, 100);
    ASSERT_TRUE(target);
    draw([&](Canvas& c) {
        c.begin_target(*target);
        c.set_transform({});
        c.disc({50, 50}, 40, {1, 0, 0, 1});
        c.end_target();
        c.texture(*target, {500, 100, 200, 200});
    });
    EXPECT_EQ(red(600, 200), 255);
    EXPECT_EQ(red(505, 105), 0);  // the target's clear corner
    EXPECT_EQ(red(50, 50), 0);    // nothing leaked onto the window
}

TEST_F(CanvasTest, MissingTextureGivesNullAndDrawsNothing) {
    EXPECT_EQ(Texture::load("no/such/image.png"), nullptr);
    EXPECT_FALSE(Texture::exists("no/such/image.png"));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(CanvasTest, CachedLayerRedrawsOnlyWhenItsPlaceChangesOrItIsInvalidated) {
    auto* view = app.root().add<CameraView>();
    view->set_rect({0, 0, 1080, 600});
    view->set_camera({540, 300}, 1);
    auto* terrain = view->world()->add<CachedLayer>();
    int draws = 0;
    auto* ground = terrain->add<Painter>();
    ground->paint = [&](Canvas& c) {
        ++draws;
        c.fill_rect({100, 100, 200, 200}, {1, 0, 0, 1});
    };
    app.frame(0.016);
    app.frame(0.016);
    app.frame(0.016);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(red(200, 200), 255);  // the copy shows it on every frame
    EXPECT_EQ(red(50, 50), 0);

    view->set_camera({440, 300}, 1);  // panned 100 to the right: the ground moves right
    app.frame(0.016);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(red(350, 200), 255);
    EXPECT_EQ(red(150, 200), 0);
    terrain->invalidate();
    app.frame(0.016);
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(terrain->redraw_count(), 3);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Odd numbers (from a theme file, a broken layout, a division by zero) draw
// nothing or something, but never crash, hang or spill outside the clip.
TEST_F(CanvasTest, OddNumbersNeitherCrashNorHang) {
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    auto tex = two_tone();
    draw([&](Canvas& c) {
        c.push_clip({0, 0, 500, 500});
        for (float v : {nan, inf, -inf, 1e30f, -1e30f, 1e-30f, 0.f, -3.f}) {
            c.fill_rect({v, 0, 10, v}, {1, 0, 0, 1});
            c.stroke_rect({0, 0, v, 10}, {1, 0, 0, 1}, v);
            StyleBox b = StyleBox::flat({1, 0, 0, 1}, v, v, {0, 0, 1, 1});
            b.shadow = BLACK;
            b.shadow_size = v;
            b.shadow_offset = {v, v};
            c.style_box({0, v, 100, 100}, b);
            c.disc({10, 10}, v, {1, 0, 0, 1});
            c.arc({10, 10}, 20, v, -v, {1, 0, 0, 1}, 2);
            c.line({0, 0}, {v, v}, {1, 0, 0, 1}, v, true);
            Vec2 pts[] = {{0, 0}, {v, 5}, {10, v}, {0, 0}};
            c.polyline(pts, {1, 0, 0, 1}, 3, true, true, true);
            c.polygon(pts, {1, 0, 0, 1});
            c.texture(*tex, {v, v, 100, 100});
            c.texture_tiled(*tex, {0, 0, 400, 400}, {v, v});
            c.texture_tiled(*tex, {0, 0, 1e9f, 1e9f}, {1e-3f, 1e-3f});  // too many tiles: skipped
            Transform2D saved = c.transform();
            c.set_transform(Transform2D{v, 0, 0, v, v, v});
            c.disc({10, 10}, 5, {1, 0, 0, 1});
            c.texture(*tex, {0, 0, 10, 10});
            c.set_transform(saved);
            c.push_clip({v, v, v, 100});
            c.rounded_rect({0, 0, 50, 50}, v, {1, 0, 0, 1});
            c.pop_clip();
        }
        Vec2 bow[] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};  // self-crossing
        c.polygon(bow, {1, 0, 0, 1});
        c.pop_clip();
        c.pop_clip();  // one more than was pushed
    });
    EXPECT_EQ(red(700, 300), 0);  // nothing outside the clip
}

TEST_F(CanvasTest, ZeroScaledControlsAreNotHit) {
    auto* flat = app.root().add<Painter>();
    flat->set_rect({0, 0, 200, 200});
    flat->scale = {0, 1};
    EXPECT_NE(app.hit_test({50, 50}), flat);
}

}  // namespace
}  // namespace tw
