/*
 * Paints a landscape procedurally, back to front, so nearer shapes cover farther ones. draw()
 * derives one horizon from the field's origin and hands it to the sky, hills, ground and scatter
 * steps, while the standards and part of the foreground hang on field_y_ directly. Random-looking
 * detail comes from fixed seeds, one generator per step, so a repaint at the same size and origin
 * repeats the picture. The free helpers draw single shapes and leave the canvas transform as they
 * found it.
 */
#include "modules/battle/battle_backdrop.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

namespace pal = palette::battle;

constexpr float TAU = 6.2831853f;
// A soft round glow, white, for the sun's halo.
constexpr const char* GLOW_TEX =
    "assets/quillon/quillon_particle-pack/PNG (Transparent)/circle_05.png";
constexpr int SKY_BANDS = 40;
constexpr int GROUND_BANDS = 28;

// Blends all four channels linearly, alpha included. k is not clamped, so callers keep it within 0
// to 1.
Color mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}

// A small fixed sequence, so every detail stands in the same place at every
// size and in every run.
struct Scatter {
    uint32_t state;
    explicit Scatter(uint32_t seed) : state(seed) {}
    float next() {
        // Unsigned arithmetic wraps at 32 bits, which keeps the sequence well defined. Changing a
        // seed or either constant moves every detail drawn from it.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result reaches 0
        // but stays below 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The height of a range of hills at x: overlapping swells.
float ridge(float x, float width, float base, float height, float phase) {
    float u = x / width * TAU;
    // The two sines can shift the 0.55 by at most 0.45, so the crest stays between 0.1 and 1 times
    // the height above base. For a height of 95 that is 9.5 to 95 units; y grows downward, hence
    // the subtraction.
    return base - height * (0.55f + 0.3f * std::sin(u * 1.3f + phase) +
                            0.15f * std::sin(u * 3.1f + phase * 2.0f));
}

void hills(Canvas& c, float width, float base, float height, float phase, Color colour) {
    constexpr int STEPS = 40;
    std::vector<Vec2> pts;
    pts.reserve(STEPS + 3);
    for (int i = 0; i <= STEPS; ++i) {
        float x = width * static_cast<float>(i) / STEPS;
        pts.push_back({x, ridge(x, width, base, height, phase)});
    }
    // Two corners just below the base close the outline, making 41 crest points plus 2.
    pts.push_back({width, base + 2});
    pts.push_back({0, base + 2});
    c.polygon(pts, colour);
}

// A disc squashed to an ellipse of radii (rx, ry).
void ellipse(Canvas& c, Vec2 centre, float rx, float ry, Color colour) {
    const Transform2D base = c.transform();
    // Translating before scaling keeps the centre where it was asked for; only the disc's own y is
    // squashed. rx must not be zero, since it divides.
    c.set_transform(base * Transform2D::translate(centre) * Transform2D::scale({1, ry / rx}));
    c.disc({0, 0}, rx, colour);
    c.set_transform(base);
}

void bush(Canvas& c, Vec2 at, float k) {
    ellipse(c, at + Vec2{0, 6 * k}, 62 * k, 14 * k, pal::FIGURE_SHADOW);
    const std::array<std::array<float, 3>, 4> lobes{
        {{-34, -18, 30}, {30, -16, 32}, {0, -34, 38}, {-6, -8, 34}}};
    // All dark lobes go down before the first highlight. A single loop would let a later lobe
    // cover an earlier lobe's lit patch.
    for (auto& l : lobes) c.disc(at + Vec2{l[0] * k, l[1] * k}, l[2] * k, pal::BUSH);
    for (auto& l : lobes)
        c.disc(at + Vec2{(l[0] - l[2] * 0.25f) * k, (l[1] - l[2] * 0.3f) * k}, l[2] * 0.55f * k,
               pal::BUSH_LIGHT);
}

void rock(Canvas& c, Vec2 at, float k) {
    ellipse(c, at + Vec2{4 * k, 4 * k}, 48 * k, 11 * k, pal::FIGURE_SHADOW);
    const std::array<Vec2, 7> body{Vec2{-44, 0},  Vec2{-36, -26}, Vec2{-10, -40}, Vec2{20, -36},
                                   Vec2{42, -14}, Vec2{46, 0},    Vec2{0, 6}};
    const std::array<Vec2, 5> lit{Vec2{-36, -24}, Vec2{-10, -38}, Vec2{14, -34}, Vec2{-4, -20},
                                  Vec2{-28, -10}};
    std::array<Vec2, 7> b;
    std::array<Vec2, 5> l;
    for (size_t i = 0; i < body.size(); ++i) b[i] = at + body[i] * k;
    for (size_t i = 0; i < lit.size(); ++i) l[i] = at + lit[i] * k;
    c.polygon(b, pal::ROCK);
    c.polygon(l, pal::ROCK_LIGHT);
}

}  // namespace

BattleBackdrop::BattleBackdrop() {
    name = "backdrop";
    mouse_filter = MouseFilter::Ignore;
}

// The result tells the owner whether a cached picture of this control is out of date.
bool BattleBackdrop::set_field_y(float y) {
    if (y == field_y_) return false;
    field_y_ = y;
    queue_redraw();
    return true;
}

void BattleBackdrop::draw(Canvas& canvas) {
    const Vec2 s = size();
    // An empty control must stop here, because ridge() divides by the width.
    if (s.x <= 0 || s.y <= 0) return;
    // The floor keeps the sky bands at a positive height when the field lies high: an origin of
    // 400 would put the horizon at 70, so 120 is used instead.
    const float horizon = std::max(120.f, horizon_y());
    draw_sky(canvas, s, horizon);
    draw_hills(canvas, s, horizon);
    draw_ground(canvas, s, horizon);
    draw_standards(canvas, s);
    draw_scatter(canvas, s, horizon);
    draw_foreground(canvas, s);
}

void BattleBackdrop::draw_sky(Canvas& c, Vec2 s, float horizon) const {
    const float band = horizon / SKY_BANDS;
    for (int i = 0; i < SKY_BANDS; ++i) {
        float k = static_cast<float>(i) / (SKY_BANDS - 1);
        // Each band is one unit taller than its step, so rounding leaves no seam between
        // neighbours. Cubing k holds the upper colour for longer: halfway down, only 0.125 of the
        // low colour is mixed in.
        c.fill_rect({0, band * static_cast<float>(i), s.x, band + 1},
                    mix(pal::SKY_TOP, pal::SKY_LOW, k * k * k));
    }
    Scatter rnd(7);
    for (int i = 0; i < 28; ++i) {
        Vec2 p{rnd.next() * s.x, rnd.next() * horizon * 0.55f};
        c.disc(p, 1.2f + 1.4f * rnd.next(), pal::STAR);
    }
    // The sun going down behind the hills, in its glow.
    const Vec2 sun{s.x * 0.7f, horizon - 70};
    // Without the texture the halo is left out and the plain disc below still marks the sun.
    if (auto glow = Texture::load(GLOW_TEX)) {
        c.texture(*glow, {sun.x - 320, sun.y - 320, 640, 640}, pal::SUN_HALO);
        c.texture(*glow, {sun.x - 170, sun.y - 170, 340, 340}, pal::SUN_HALO);
    }
    c.disc(sun, 58, pal::SUN);
}

void BattleBackdrop::draw_hills(Canvas& c, Vec2 s, float horizon) const {
    hills(c, s.x, horizon + 2, 190, 0.7f, pal::HILLS_FAR);
    constexpr float NEAR_H = 95, NEAR_PHASE = 2.9f;
    hills(c, s.x, horizon + 2, NEAR_H, NEAR_PHASE, pal::HILLS_NEAR);
    // Pines along the near ridge, in clumps.
    Scatter rnd(3);
    for (float x = 8; x < s.x; x += 18 + 22 * rnd.next()) {
        // Skipping a little under half the positions opens the gaps between clumps. The loop
        // header still advances x, by 18 to 40 units.
        if (rnd.next() < 0.45f) continue;
        // These arguments must match the near call to hills(), or the trees would float off the
        // slope; the extra 6 sinks their feet into it.
        float y = ridge(x, s.x, horizon + 2, NEAR_H, NEAR_PHASE) + 6;
        float h = 26 + 26 * rnd.next(), w = h * 0.36f;
        std::array<Vec2, 3> tree{Vec2{x - w, y}, Vec2{x, y - h}, Vec2{x + w, y}};
        c.polygon(tree, pal::PINES);
    }
}

void BattleBackdrop::draw_ground(Canvas& c, Vec2 s, float horizon) const {
    const float depth = s.y - horizon;
    const float band = depth / GROUND_BANDS;
    for (int i = 0; i < GROUND_BANDS; ++i) {
        float k = static_cast<float>(i) / (GROUND_BANDS - 1);
        c.fill_rect({0, horizon + band * static_cast<float>(i), s.x, band + 1},
                    mix(pal::GROUND_FAR, pal::GROUND_NEAR, std::pow(k, 0.8f)));
    }
    c.fill_rect({0, horizon, s.x, 4}, pal::GROUND_EDGE);
    // Where the armies meet the ground is beaten bare and pale.
    ellipse(c, {s.x / 2, field_y_ + 16}, 560, 120, pal::TRAMPLED);
    ellipse(c, {s.x / 2, field_y_ + 16}, 360, 70, pal::TRAMPLED);
}

void BattleBackdrop::draw_standards(Canvas& c, Vec2 s) const {
    // Each side's standard behind its ranks, its cloth flying toward the middle.
    for (float side : {1.f, -1.f}) {
        const float x = s.x / 2 + side * STANDARD_X;
        // With the origin at 900 the pole stands at 838 and its cloth hangs from about 660.
        const float foot = field_y_ - 62, top = foot - 178;
        const float d = -side;  // toward the middle
        const Color cloth = (side > 0 ? pal::ATTACKER : pal::DEFENDER).darkened(0.12f);
        ellipse(c, {x, foot}, 16, 5, pal::FIGURE_SHADOW);
        c.line({x, foot}, {x, top - 6}, pal::POLE, 6, true);
        // The middle point reaches 72 while the tips reach 96, which cuts the swallowtail notch.
        std::array<Vec2, 5> flag{Vec2{x, top + 4}, Vec2{x + d * 96, top + 12},
                                 Vec2{x + d * 72, top + 34}, Vec2{x + d * 96, top + 56},
                                 Vec2{x, top + 60}};
        c.polygon(flag, cloth);
        std::array<Vec2, 4> fold{Vec2{x, top + 4}, Vec2{x + d * 96, top + 12},
                                 Vec2{x + d * 84, top + 22}, Vec2{x, top + 18}};
        c.polygon(fold, cloth.lightened(0.18f));
        c.disc({x, top - 8}, 7, pal::FINIAL);
    }
}

void BattleBackdrop::draw_scatter(Canvas& c, Vec2 s, float horizon) const {
    // Tufts and pebbles, larger toward the viewer; none where the armies stand.
    const float depth = s.y - horizon;
    Scatter rnd(11);
    for (int i = 0; i < 110; ++i) {
        float x = rnd.next() * s.x;
        // The power below 1 pushes points toward the viewer: 0.5 becomes about 0.59 of the depth.
        float y = horizon + 14 + depth * std::pow(rnd.next(), 0.75f);
        float kind = rnd.next();
        // All three numbers are drawn before either test, so a rejected point does not shift the
        // sequence for the points that follow.
        if (y > s.y - 8) continue;
        if (std::abs(x - s.x / 2) < 470 && y > field_y_ - 90 && y < field_y_ + 60) continue;
        // Grows from 0.45 at the horizon to 1.95 at the bottom edge.
        float k = 0.45f + 1.5f * (y - horizon) / depth;
        // One number decides both kind and size: below 0.3 a dark tuft, up to 0.65 a lighter one,
        // above that a pebble.
        if (kind < 0.65f) {
            float h = (9 + 9 * kind) * k;
            Color col = kind < 0.3f ? pal::TUFT_DARK : pal::TUFT;
            for (float dx : {-5.f, 0.f, 5.f})
                c.line({x + dx * 0.3f * k, y}, {x + dx * k, y - h * (dx == 0 ? 1.f : 0.75f)}, col,
                       2.2f * k, true);
        } else {
            c.disc({x, y}, (2 + 3 * (kind - 0.65f)) * k, pal::PEBBLE);
        }
    }
}

void BattleBackdrop::draw_foreground(Canvas& c, Vec2 s) const {
    // Framing the near corners, clear of the buttons at the bottom middle.
    bush(c, {s.x * 0.07f, s.y - 250}, 1.3f);
    rock(c, {s.x * 0.19f, s.y - 120}, 1.1f);
    bush(c, {s.x * 0.94f, s.y - 330}, 1.1f);
    rock(c, {s.x * 0.86f, s.y - 200}, 0.8f);
    // These last two follow the battlefield instead of the bottom edge, so they keep their
    // distance from the armies when the height changes.
    rock(c, {s.x * 0.10f, field_y_ + 250}, 0.6f);
    bush(c, {s.x * 0.83f, field_y_ + 200}, 0.7f);
}

}  // namespace tw
