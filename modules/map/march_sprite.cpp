/*
 * Shows one march on the map: three bobbing figures, a text above them and the dashed route. setup
 * fixes the route's ends and the banner colour, then update_march moves the node and switches
 * between the outward and returning look. The ends are kept in world coordinates while draw works
 * relative to the node, so each move needs a redraw.
 */
#include "modules/map/march_sprite.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "ui/components/world_sprite.hpp"
#include "ui/components/world_text.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr float FIGURE_X[3] = {-12, 0, 12};
// The countdown stands above the figures, whatever its size on the screen.
constexpr float LABEL_BOTTOM = -20;

// Blends all four channels, alpha included: t = 0 gives a, t = 1 gives b, and t is not clamped.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

MarchSprite::MarchSprite() {
    name = "march";
    auto tex = Texture::load(FIGURE_IMAGE);
    for (size_t i = 0; i < figures_.size(); ++i) {
        auto* f = add<WorldSprite>(tex);
        f->name = "figure_" + std::to_string(i);
        f->scale = {FIGURE_SCALE, FIGURE_SCALE};
        // Only the middle figure (i = 1) stands 6 higher; process repeats this offset, so change
        // both together.
        f->position = {FIGURE_X[i], (i % 2) * -6.f};
        figures_[i] = f;
    }
    label_ = add<WorldText>(LABEL_SIZE, WorldText::Anchor::BottomCenter);
    label_->name = "march_label";
    label_->position = {0, LABEL_BOTTOM};
    set_process(true);
}

MarchSprite::~MarchSprite() = default;

void MarchSprite::setup(Vec2 home_world, Vec2 target_world, Color banner) {
    home_ = home_world;
    target_ = target_world;
    banner_ = banner;
    returning_ = false;
    for (WorldSprite* f : figures_) {
        f->tint = banner_;
        f->flip_h = false;
    }
    queue_redraw();
}

Color MarchSprite::figure_tint() const { return figures_[0]->tint; }

const std::string& MarchSprite::label_text() const { return label_->text(); }

void MarchSprite::update_march(Vec2 world_pos, const std::string& label, bool is_returning) {
    position = world_pos;
    label_->set_text(label);
    // Flip and tint change only with the direction; since setup resets the flag to false, a march
    // first seen returning still switches here.
    if (is_returning != returning_) {
        returning_ = is_returning;
        const Color tint =
            returning_ ? mix(banner_, palette::map::MARCH_BANNER, RETURN_MIX) : banner_;
        for (WorldSprite* f : figures_) {
            f->flip_h = returning_;
            f->tint = tint;
        }
    }
    queue_redraw();
}

void MarchSprite::set_view_zoom(float zoom) { label_->set_view_zoom(zoom); }

void MarchSprite::process(double dt) {
    // Each figure is one radian ahead of the one before, so they bob out of step; the middle one
    // swings between -8 and -4.
    phase_ += static_cast<float>(BOB_SPEED * dt);
    for (size_t i = 0; i < figures_.size(); ++i)
        figures_[i]->position.y =
            static_cast<float>(i % 2) * -6.f + 2 * std::sin(phase_ + static_cast<float>(i));
    queue_redraw();
}

size_t MarchSprite::dash_count() const {
    const float len = home_.distance_to(target_);
    if (len < 1) return 0;
    // Matches the loop in draw: a route 2.5 spacings long has dashes starting at 0, 1 and 2
    // spacings, so 3.
    return static_cast<size_t>(std::ceil(len / DASH_EVERY));
}

void MarchSprite::draw(Canvas& canvas) {
    // The route in the marker's own coordinates, beneath the figures.
    const Vec2 from = home_ - position, to = target_ - position;
    const float len = from.distance_to(to);
    // Keeps the division below from a zero length when both ends coincide.
    if (len < 1) return;
    const Vec2 dir = (to - from) / len;
    const Color dash = banner_.with_alpha(0.5f);
    for (float d = 0; d < len; d += DASH_EVERY)
        canvas.line(from + dir * d, from + dir * std::min(d + DASH_LENGTH, len), dash, ROUTE_WIDTH);
    canvas.disc(to, TARGET_DOT, banner_.with_alpha(0.7f));
}

}  // namespace tw
