#include "modules/map/map_icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "modules/map/stamp_cache.hpp"
#include "platform/canvas.hpp"
#include "platform/particles.hpp"
#include "platform/texture.hpp"
#include "platform/tween.hpp"
#include "platform/utf8.hpp"
#include "ui/components/world_sprite.hpp"
#include "ui/components/world_text.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A flag of one colour: a polygon in its own node, so that its waving (a
// stretch along x) turns about the edge where it hangs on its pole.
class Flag : public Node {
  public:
    Flag(std::vector<Vec2> shape, Color color) : shape_(std::move(shape)), color_(color) {
        name = "pennant";
    }
    void draw(Canvas& canvas) override { canvas.polygon(shape_, color_); }

  private:
    std::vector<Vec2> shape_;
    Color color_;
};

// The padlock of a closed citadel: a gold body whose top edge is centred 20
// above the icon's origin, a keyhole, and the shackle above it.
class Padlock : public Node {
  public:
    Padlock() { name = "padlock"; }
    void draw(Canvas& canvas) override {
        constexpr float top = -20, half_w = 11, h = 14, shackle_half = 7, rise = 14;
        const float bend = top - rise + shackle_half;  // where the shackle's arch begins
        canvas.line({-shackle_half, top}, {-shackle_half, bend}, pal::PADLOCK_SHACKLE, 3);
        canvas.line({shackle_half, top}, {shackle_half, bend}, pal::PADLOCK_SHACKLE, 3);
        canvas.arc({0, bend}, shackle_half, PI, 2 * PI, pal::PADLOCK_SHACKLE, 3);
        canvas.rounded_rect({-half_w, top, 2 * half_w, h}, 2, pal::PADLOCK);
        canvas.fill_rect({-2, top + 4, 4, 6}, pal::PADLOCK_SHACKLE);
    }
};

Color times(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a}; }

void outlined_rect(Canvas& canvas, Rect r, Color fill, Color edge, float width = 2) {
    canvas.fill_rect(r, fill);
    canvas.stroke_rect(r, edge, width);
}

// The own city's crown: three points over a band, on the keep's face.
void crown(Canvas& canvas, Vec2 c, Color fill) {
    const std::array<Vec2, 7> pts{c + Vec2{-10, 4}, c + Vec2{-10, -6}, c + Vec2{-5, -1},
                                  c + Vec2{0, -8},  c + Vec2{5, -1},   c + Vec2{10, -6},
                                  c + Vec2{10, 4}};
    canvas.polygon(pts, fill);
    canvas.polyline(pts, pal::KEEP_EDGE, 1.5f, true);
}

// An ally's shield on the keep's face.
void shield(Canvas& canvas, Vec2 c, Color fill) {
    const std::array<Vec2, 6> pts{c + Vec2{-8, -8}, c + Vec2{8, -8}, c + Vec2{8, 0},
                                  c + Vec2{4, 6},   c + Vec2{0, 8},  c + Vec2{-4, 6}};
    const std::array<Vec2, 7> outline{pts[0], pts[1], pts[2],         pts[3],
                                      pts[4], pts[5], c + Vec2{-8, 0}};
    canvas.polygon(outline, fill);
    canvas.polyline(outline, pal::EMBLEM, 1.5f, true);
}

void tent(Canvas& canvas, float cx) {
    constexpr float base = 10, half = 16, height = 24;
    const std::array<Vec2, 3> body{Vec2{cx - half, base}, Vec2{cx, base - height},
                                   Vec2{cx + half, base}};
    canvas.polygon(body, pal::TENT);
    const std::array<Vec2, 3> door{Vec2{cx - 5, base}, Vec2{cx, base - 11}, Vec2{cx + 5, base}};
    canvas.polygon(door, pal::TENT_DARK);
    canvas.line({cx, base - height - 7}, {cx, base - height + 2}, pal::TENT_POLE, 2.5f);
}

}  // namespace

MapIcon::MapIcon() { name = "map_icon"; }

MapIcon::~MapIcon() = default;

MapIcon::Kind MapIcon::kind_of(std::string_view k) {
    if (k == "camp") return Kind::Camp;
    if (k == "citadel") return Kind::Citadel;
    return Kind::City;
}

void MapIcon::setup(const MapEntity& entity, bool own, bool ally, bool locked) {
    data_ = entity;
    kind_ = kind_of(entity.kind);
    own_ = own;
    ally_ = ally;
    locked_ = locked;
    name = "icon_" + entity.key();

    switch (kind_) {
        case Kind::Camp:
            color_ = pal::ENEMY;
            break;
        case Kind::Citadel:
            color_ = pal::OWN;
            break;
        case Kind::City:
            color_ = own                            ? pal::OWN
                     : ally                         ? pal::ALLY
                     : (entity.bot || entity.power) ? pal::BOT
                                                    : pal::STONE;
            break;
    }

    name_ = add<WorldText>(NAME_SIZE, WorldText::Anchor::TopCenter);
    name_->name = "icon_name";
    name_->position = {0, NAME_TOP};
    std::string shown = utf8::clean_untrusted(entity.name, NAME_MAX_CHARS);
    name_->set_text(shown);

    if (kind_ == Kind::City) build_city();
    if (kind_ == Kind::Camp) build_camp();
    if (kind_ == Kind::Citadel) build_citadel();
    if (own_) set_process(true);
    queue_redraw();
}

void MapIcon::build_city() {
    // The pennant: plain for strangers, forked for allies.
    std::vector<Vec2> shape;
    if (ally_)
        shape = {{0, -56}, {28, -54}, {19, -48}, {28, -42}, {0, -40}};
    else
        shape = {{0, -56}, {28, -48}, {0, -40}};
    pennant_ = add<Flag>(std::move(shape), color_);
    if (own_ || ally_) {
        auto t = Tween::on(*pennant_);
        t->then(Step::scale_x_to(0.7f, 0.6, ease::sine_in_out))
            .then(Step::scale_x_to(1.f, 0.6, ease::sine_in_out))
            .loops();
    }
}

void MapIcon::build_camp() {
    badge_ = add<WorldText>(BADGE_SIZE, WorldText::Anchor::TopLeft);
    badge_->name = "icon_badge";
    badge_->position = {14, -58};
    badge_->set_text("Lv " + std::to_string(data_.level));

    // Ten puffs at a time, small to large. Three emitters of one puff size
    // each rather than one of any size: a puff is a copy of the image at its
    // size on the screen, and three sizes are copies kept, any size a new one.
    smoke_ = add<Node>();
    smoke_->name = "smoke";
    smoke_->position = {0, -14};
    auto smoke_tex = Texture::load(SMOKE_IMAGE);
    constexpr struct {
        int amount;
        float scale;
    } PUFFS[] = {
        {4, SMOKE_SCALE_MIN}, {3, (SMOKE_SCALE_MIN + SMOKE_SCALE_MAX) / 2}, {3, SMOKE_SCALE_MAX}};
    for (const auto& puff : PUFFS) {
        auto* p = smoke_->add<Particles>();
        p->texture = smoke_tex;
        p->amount = puff.amount;
        p->lifespan = 2.0;
        p->gravity = {6, -26};
        p->direction = {0, -1};
        p->spread_deg = 25;
        p->speed_min = 10;
        p->speed_max = 20;
        p->scale_min = p->scale_max = puff.scale;
        p->color = pal::SMOKE;
        p->disc_radius = 10;
        p->set_emitting(true);
        puffs_.push_back(p);
    }

    fire_ = add<WorldSprite>(Texture::load(FIRE_IMAGE), pal::FIRE_TINT);
    fire_->name = "fire";
    fire_->position = {0, -2};
    fire_->scale = {FIRE_SCALE, FIRE_SCALE};
    auto t = Tween::on(*fire_);
    t->then(Step::scale_to(Vec2{0.11f, 0.12f}, 0.35, ease::sine_in_out))
        .then(Step::scale_to(Vec2{FIRE_SCALE, FIRE_SCALE}, 0.35, ease::sine_in_out))
        .loops();

    // Smoke stops with the icon out of view; what is in the air drifts on.
    visibility_changed.connect(lifetime(), [this](bool shown) {
        for (Particles* p : puffs_) p->set_emitting(shown);
    });
}

void MapIcon::build_citadel() {
    const Color trim = locked_ ? pal::CITADEL_LOCKED_TRIM : pal::OWN;
    pennant_ = add<Flag>(std::vector<Vec2>{{0, -64}, {0, -88}, {16, -80}}, trim);
    if (locked_) {
        pennant_->self_modulate = pal::LOCKED_TINT;
        padlock_ = add<Padlock>();
    }
}

void MapIcon::set_view_zoom(float zoom) {
    if (!(zoom > 0)) return;
    const float k = std::max(1.f, SMALLEST_SHOWN_ZOOM / zoom);
    scale = {k, k};
    queue_redraw();
    // The texts undo the world's zoom and the icon's own scale together.
    const float shown = zoom * k;
    if (name_) {
        name_->set_view_zoom(shown);
        name_->set_visible(zoom >= NAME_MIN_ZOOM && !name_->text().empty());
    }
    if (badge_) badge_->set_view_zoom(shown);
}

void MapIcon::process(double dt) {
    if (!own_) return;
    ring_phase_ += static_cast<float>(2 * dt);
    queue_redraw();
}

int MapIcon::look() const {
    switch (kind_) {
        case Kind::Camp:
            return 4;
        case Kind::Citadel:
            return locked_ ? 6 : 5;
        case Kind::City:
            break;
    }
    if (own_) return 0;
    if (ally_) return 1;
    return color_ == pal::BOT ? 2 : 3;
}

void MapIcon::draw(Canvas& canvas) {
    if (own_) {
        const float a = 0.35f + 0.25f * std::sin(ring_phase_);
        canvas.disc({0, -8}, RING_RADIUS, color_.with_alpha(a * 0.5f));
        canvas.circle({0, -8}, RING_RADIUS, color_.with_alpha(a), 3);
    }
    // Icons of one look are alike: each look is painted once per zoom and copied.
    static StampCache stamps;
    static constexpr Rect CITY_BOX{-36, -62, 72, 74};
    static constexpr Rect CAMP_BOX{-44, -44, 86, 58};
    static constexpr Rect CITADEL_BOX{-48, -72, 96, 92};
    switch (kind_) {
        case Kind::City:
            stamps.draw(canvas, look(), CITY_BOX, false, [this](Canvas& c) { draw_city(c); });
            break;
        case Kind::Camp:
            stamps.draw(canvas, look(), CAMP_BOX, false, [this](Canvas& c) { draw_camp(c); });
            break;
        case Kind::Citadel:
            stamps.draw(canvas, look(), CITADEL_BOX, false, [this](Canvas& c) { draw_citadel(c); });
            break;
    }
}

void MapIcon::draw_city(Canvas& canvas) const {
    // The pennant's pole, from above the cloth down to the keep's roof.
    canvas.line({0, -58}, {0, -32}, pal::KEEP_EDGE, 2);
    for (float x : {-32.f, 20.f}) {
        outlined_rect(canvas, {x, -44, 12, 52}, pal::KEEP, pal::KEEP_EDGE, 1.5f);
        canvas.fill_rect({x, -50, 12, 6}, color_);
    }
    outlined_rect(canvas, {-30, -32, 60, 40}, pal::KEEP, pal::KEEP_EDGE, 1.5f);
    canvas.fill_rect({-8, -16, 16, 24}, pal::GATE);
    if (own_) crown(canvas, {0, -24}, color_);
    if (ally_) shield(canvas, {0, -24}, color_);
}

void MapIcon::draw_camp(Canvas& canvas) const {
    tent(canvas, -24);
    tent(canvas, 22);
    // A red flag on the left tent's pole marks the enemy.
    const std::array<Vec2, 3> flag{Vec2{-24, -21}, Vec2{-10, -17.5f}, Vec2{-24, -14}};
    canvas.polygon(flag, color_);
    canvas.disc({0, -34}, 7, pal::CAMP_LIGHT);
}

void MapIcon::draw_citadel(Canvas& canvas) const {
    const Color tint = locked_ ? pal::LOCKED_TINT : WHITE;
    const Color stone = times(pal::CITADEL_STONE, tint);
    const Color edge = times(pal::CITADEL_EDGE, tint);
    const Color trim = times(locked_ ? pal::CITADEL_LOCKED_TRIM : pal::OWN, tint);
    outlined_rect(canvas, {-44, -30, 88, 46}, stone, edge);
    for (float x : {-44.f, 30.f}) outlined_rect(canvas, {x, -50, 14, 66}, stone, edge);
    outlined_rect(canvas, {-16, -64, 32, 50}, stone, edge);
    canvas.fill_rect({-16, -68, 32, 8}, trim);
    canvas.fill_rect({-9, -4, 18, 20}, times(pal::GATE, tint));
}

}  // namespace tw
