// Drawing throughput of the software renderer at the portrait size the game
// is laid out for (1080 x 1920): a frame of mixed shapes like a busy screen
// (panels with borders and shadows, discs, strokes, polygons), a screen of
// sprites, and a tiled ground, each drawn and flushed as one frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/loop.hpp"
#include "platform/texture.hpp"

namespace {

using namespace tw;

struct Painter : Control {
    std::function<void(Canvas&)> paint;
    void draw(Canvas& c) override { paint(c); }
};

std::unique_ptr<App> make_app() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto app = std::make_unique<App>();
    AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.manual_clock = true;
    o.audio = false;
    app->init(o);
    return app;
}

std::shared_ptr<Texture> make_tile(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                0xff000000u | (static_cast<Uint32>(120 + (x * 7 + y * 3) % 40) << 8) | 0x305000u;
    auto t = Texture::from_surface(s);
    SDL_FreeSurface(s);
    return t;
}

std::shared_ptr<Texture> make_sprite(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    float c = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / c;
            Uint32 a = d < 1 ? static_cast<Uint32>(255 * (1 - d * d)) : 0;
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = (a << 24) | 0xc08040u;
        }
    auto t = Texture::from_surface(s);
    SDL_FreeSurface(s);
    return t;
}

void run_frames(benchmark::State& state, App& app) {
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        app.frame(1.0 / 60);
    }
    state.counters["triangles"] = static_cast<double>(app.last_triangle_count());
}

// A screen of interface: 30 panels with border and shadow, 200 discs, 120
// lines, 40 rings and arcs, 30 polylines with round joints, 20 concave stars.
void BM_ShapesFrame(benchmark::State& state) {
    auto app = make_app();
    auto* p = app->root().add<Painter>();
    p->set_full_rect();
    p->paint = [](Canvas& c) {
        StyleBox box = StyleBox::flat(Color::hex("#f3e6c8"), 24, 4, Color::hex("#6b4a2b"));
        box.shadow = {0, 0, 0, 0.35f};
        box.shadow_size = 16;
        box.shadow_offset = {0, 6};
        for (int i = 0; i < 30; ++i)
            c.style_box({40.f + (i % 3) * 340, 40.f + (i / 3) * 185, 320, 160}, box);
        for (int i = 0; i < 200; ++i)
            c.disc({30.f + (i % 20) * 52, 30.f + (i / 20) * 190}, 6 + (i % 5) * 4,
                   Color::hex("#b14646"));
        for (int i = 0; i < 120; ++i)
            c.line({20.f + i * 8, 1500}, {60.f + i * 8, 1880}, Color::hex("#2b2113"), 2 + (i % 4),
                   i % 2 == 0);
        for (int i = 0; i < 40; ++i) {
            c.circle({100.f + (i % 10) * 100, 1300.f + (i / 10) * 40}, 30, WHITE, 3);
            c.arc({100.f + (i % 10) * 100, 1300.f + (i / 10) * 40}, 22, 0, 4, Color::hex("#e3b23c"),
                  6);
        }
        Vec2 zig[8];
        for (int i = 0; i < 30; ++i) {
            for (int k = 0; k < 8; ++k)
                zig[k] = {20.f + k * 40 + (i % 3) * 350, 1000.f + (i / 3) * 25 + (k % 2) * 20};
            c.polyline(zig, Color::hex("#2f6fb1"), 6, false, true, true);
        }
        Vec2 star[10];
        for (int i = 0; i < 20; ++i) {
            for (int k = 0; k < 10; ++k) {
                float a = k * 3.14159265f / 5, r = k % 2 ? 20.f : 48.f;
                star[k] = {60.f + (i % 10) * 100 + r * std::sin(a),
                           1150.f + (i / 10) * 90 - r * std::cos(a)};
            }
            c.polygon(star, Color::hex("#e3b23c"));
        }
    };
    run_frames(state, *app);
}
BENCHMARK(BM_ShapesFrame)->Unit(benchmark::kMillisecond);

// The city's ground: 112-unit tiles over the whole screen at their own size.
void BM_TiledGroundFrame(benchmark::State& state) {
    auto app = make_app();
    auto tile = make_tile(112);
    auto* p = app->root().add<Painter>();
    p->set_full_rect();
    p->paint = [&](Canvas& c) { c.texture_tiled(*tile, {0, 0, 1080, 1920}); };
    run_frames(state, *app);
}
BENCHMARK(BM_TiledGroundFrame)->Unit(benchmark::kMillisecond);

// The same ground seen through a camera at the city's starting zoom (0.72):
// every tile a scaled copy.
void BM_TiledGroundZoomedFrame(benchmark::State& state) {
    auto app = make_app();
    auto tile = make_tile(112);
    auto* p = app->root().add<Painter>();
    p->set_full_rect();
    p->scale = {0.72f, 0.72f};
    p->paint = [&](Canvas& c) { c.texture_tiled(*tile, {0, 0, 1600, 2700}); };
    run_frames(state, *app);
}
BENCHMARK(BM_TiledGroundZoomedFrame)->Unit(benchmark::kMillisecond);

// 400 sprites of 64 px: scaled, tinted, a third of them rotated (textured triangles).
void BM_SpritesFrame(benchmark::State& state) {
    auto app = make_app();
    auto sprite = make_sprite(64);
    auto* p = app->root().add<Painter>();
    p->set_full_rect();
    p->paint = [&](Canvas& c) {
        Transform2D base = c.transform();
        for (int i = 0; i < 400; ++i) {
            Vec2 at{40.f + (i % 20) * 52, 40.f + (i / 20) * 94};
            if (i % 3 == 0) {
                c.set_transform(base * Transform2D::translate(at) * Transform2D::rotate(0.3f * i));
                c.sprite(*sprite, {0, 0}, {0.8f, 0.8f}, {1, 0.9f, 0.8f, 0.9f});
                c.set_transform(base);
            } else {
                c.sprite(*sprite, at, {0.8f, 0.8f}, {1, 1, 1, 0.9f}, i % 2 == 0);
            }
        }
    };
    run_frames(state, *app);
}
BENCHMARK(BM_SpritesFrame)->Unit(benchmark::kMillisecond);

// An empty frame: clearing and presenting alone, as the floor of the others.
void BM_EmptyFrame(benchmark::State& state) {
    auto app = make_app();
    run_frames(state, *app);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
