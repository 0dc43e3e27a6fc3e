#include "modules/battle/battle_backdrop.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "platform/canvas.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

namespace pal = palette::battle;

constexpr int SKY_BANDS = 14;
constexpr int GROUND_BANDS = 6;

Color mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}

// A small fixed sequence, so the tufts and pebbles stand in the same places
// at every size and every run.
struct Scatter {
    uint32_t state = 0x2545f491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// A range of hills along the horizon: a ridge of overlapping swells.
void hills(Canvas& c, float width, float base, float height, float phase, Color colour) {
    std::vector<Vec2> pts;
    constexpr int STEPS = 36;
    pts.reserve(STEPS + 3);
    for (int i = 0; i <= STEPS; ++i) {
        float x = width * static_cast<float>(i) / STEPS;
        float u = x / width * 6.2831853f;
        float y = base - height * (0.55f + 0.3f * std::sin(u * 1.3f + phase) +
                                   0.15f * std::sin(u * 3.1f + phase * 2.0f));
        pts.push_back({x, y});
    }
    pts.push_back({width, base + 2});
    pts.push_back({0, base + 2});
    c.polygon(pts, colour);
}

}  // namespace

BattleBackdrop::BattleBackdrop() {
    name = "backdrop";
    mouse_filter = MouseFilter::Ignore;
}

void BattleBackdrop::set_field_y(float y) {
    if (y == field_y_) return;
    field_y_ = y;
    queue_redraw();
}

void BattleBackdrop::draw(Canvas& canvas) {
    const Vec2 s = size();
    if (s.x <= 0 || s.y <= 0) return;
    const float horizon = horizon_y();

    // The sky in bands, darkest at the top.
    const float band = horizon / SKY_BANDS;
    for (int i = 0; i < SKY_BANDS; ++i) {
        float k = static_cast<float>(i) / (SKY_BANDS - 1);
        canvas.fill_rect({0, band * static_cast<float>(i), s.x, band + 1},
                         mix(pal::SKY_TOP, pal::SKY_LOW, k * k));
    }
    // The last light low over the hills.
    for (int i = 0; i < 3; ++i) {
        float h = 60.f + 50.f * static_cast<float>(i);
        canvas.fill_rect({0, horizon - h, s.x, h}, pal::HORIZON_GLOW.with_alpha(0.12f));
    }
    hills(canvas, s.x, horizon + 4, 150, 0.7f, pal::HILLS_FAR);
    hills(canvas, s.x, horizon + 4, 80, 2.9f, pal::HILLS_NEAR);

    // The ground, a lit edge at the horizon and darker toward the bottom.
    const float ground_h = s.y - horizon;
    canvas.fill_rect({0, horizon, s.x, ground_h}, pal::GROUND);
    canvas.fill_rect({0, horizon, s.x, 6}, pal::GROUND_EDGE);
    canvas.fill_rect({0, horizon + 6, s.x, 40}, pal::GROUND_LIGHT);
    const float lower = horizon + 260;
    const float step = (s.y - lower) / GROUND_BANDS;
    for (int i = 0; i < GROUND_BANDS; ++i) {
        float k = static_cast<float>(i + 1) / GROUND_BANDS;
        canvas.fill_rect({0, lower + step * static_cast<float>(i), s.x, step + 1},
                         mix(pal::GROUND, pal::GROUND_DARK, k));
    }

    // Tufts of grass and pebbles scattered over the ground, sparser near the
    // middle where the armies meet.
    Scatter rnd;
    for (int i = 0; i < 70; ++i) {
        float x = rnd.next() * s.x;
        float y = horizon + 30 + rnd.next() * (ground_h - 60);
        float k = rnd.next();
        if (std::abs(x - s.x / 2) < 200 && std::abs(y - field_y_) < 110) continue;
        if (k < 0.6f) {
            float h = 8 + 10 * k;
            std::array<Vec2, 3> tips{Vec2{x - 6, y - h * 0.8f}, Vec2{x, y - h}, Vec2{x + 6, y - h * 0.7f}};
            for (Vec2 tip : tips) canvas.line({x, y}, tip, pal::TUFT, 2.5f, true);
        } else {
            canvas.disc({x, y}, 3 + 4 * (k - 0.6f), pal::PEBBLE);
        }
    }
}

}  // namespace tw
