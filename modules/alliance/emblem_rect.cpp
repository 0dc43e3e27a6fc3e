/*
 * Turns an emblem's kind, size and colours into plain lists of discs, polygons and strokes, then
 * paints those lists. figure() computes the geometry without touching any control, shapes() adds
 * the background for the current state, and draw() asks for the shapes afresh each time, so
 * nothing is cached that a setter would have to invalidate beyond queueing a redraw.
 */
#include "modules/alliance/emblem_rect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/canvas.hpp"

namespace tw {

namespace {

// Points are offsets from the centre in units of the shorter side, y downward.
struct Frame {
    Vec2 c;
    float s;
    // In a rectangle of 200 by 100 the centre is (100, 50) and the unit 100, so at(-0.32, -0.34)
    // is (68, 16). The figure stays undistorted and the longer side only adds empty space.
    Vec2 at(float x, float y) const { return {c.x + x * s, c.y + y * s}; }
    std::vector<Vec2> rect(float x, float y, float w, float h) const {
        return {at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h)};
    }
};

}  // namespace

EmblemRect::EmblemRect(std::string kind, Color color, Color bg)
    : kind_(std::move(kind)), color_(color), bg_(bg) {
    name = "emblem";
    mouse_filter = MouseFilter::Ignore;
    // The points depend on the size, so a picture drawn before a resize would be stale.
    resized.connect(lifetime(), [this] { queue_redraw(); });
}

std::unique_ptr<EmblemRect> EmblemRect::make(std::string kind, Color color, float px, Color bg) {
    auto e = std::make_unique<EmblemRect>(std::move(kind), color, bg);
    e->custom_min_size = {px, px};
    return e;
}

bool EmblemRect::is_known(std::string_view kind) {
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

void EmblemRect::set_kind(std::string kind) {
    if (kind == kind_) return;
    kind_ = std::move(kind);
    queue_redraw();
}

void EmblemRect::set_color(Color c) {
    color_ = c;
    queue_redraw();
}

void EmblemRect::set_bg(Color c) {
    bg_ = c;
    queue_redraw();
}

EmblemRect::Shapes EmblemRect::figure(std::string_view kind, Vec2 size, Color color) {
    const Frame f{{size.x / 2, size.y / 2}, std::min(size.x, size.y)};
    Shapes out;
    auto poly = [&](std::vector<Vec2> pts) { out.polygons.push_back({std::move(pts), color}); };
    auto stroke = [&](Vec2 a, Vec2 b, float w) { out.strokes.push_back({a, b, w * f.s, color}); };
    if (kind == "shield") {
        poly({f.at(-0.32f, -0.34f), f.at(0.32f, -0.34f), f.at(0.32f, 0.08f), f.at(0, 0.42f),
              f.at(-0.32f, 0.08f)});
    } else if (kind == "crown") {
        poly({f.at(-0.36f, 0.22f), f.at(-0.36f, -0.12f), f.at(-0.18f, 0.04f), f.at(0, -0.26f),
              f.at(0.18f, 0.04f), f.at(0.36f, -0.12f), f.at(0.36f, 0.22f)});
    } else if (kind == "tower") {
        // The body starts at -0.28 and the battlements reach down to -0.26, so they overlap by
        // 0.02 and leave no gap.
        poly(f.rect(-0.15f, -0.28f, 0.3f, 0.6f));
        // The third battlement starts at the body's right edge and stands out beyond it.
        for (float x : {-0.15f, 0.0f, 0.15f}) poly(f.rect(x, -0.4f, 0.09f, 0.14f));
    } else if (kind == "swords") {
        stroke(f.at(-0.3f, 0.3f), f.at(0.3f, -0.3f), 0.08f);
        stroke(f.at(0.3f, 0.3f), f.at(-0.3f, -0.3f), 0.08f);
    } else if (kind == "hammer") {
        poly(f.rect(-0.06f, -0.05f, 0.12f, 0.42f));
        poly(f.rect(-0.26f, -0.3f, 0.52f, 0.22f));
    } else if (kind == "heart") {
        // The lobes are centred 0.153 to each side, less than their radius of 0.17, so they
        // overlap in the middle; the triangle's top edge at -0.05 runs through both and closes the
        // shape below them.
        const float r = 0.17f;
        out.discs.push_back({f.at(-0.9f * r, -0.5f * r), r * f.s, color});
        out.discs.push_back({f.at(0.9f * r, -0.5f * r), r * f.s, color});
        poly({f.at(-0.3f, -0.05f), f.at(0.3f, -0.05f), f.at(0, 0.34f)});
    } else if (kind == "star") {
        std::vector<Vec2> pts;
        // Ten corners 36 degrees apart alternate between the outer and the inner radius. With y
        // downward, k = 0 at -90 degrees is the tip pointing up, (0, -0.42), and k = 5 at 90
        // degrees is the notch straight below, (0, 0.18).
        for (int k = 0; k < 10; ++k) {
            const double a = (-90.0 + 36.0 * k) * std::numbers::pi / 180.0;
            const float radius = k % 2 == 0 ? 0.42f : 0.18f;
            pts.push_back(f.at(radius * static_cast<float>(std::cos(a)),
                               radius * static_cast<float>(std::sin(a))));
        }
        poly(std::move(pts));
    } else if (kind == "flag") {
        stroke(f.at(-0.26f, -0.4f), f.at(-0.26f, 0.4f), 0.06f);
        poly({f.at(-0.26f, -0.38f), f.at(0.3f, -0.24f), f.at(-0.26f, -0.02f)});
    } else {
        out.discs.push_back({f.c, 0.3f * f.s, color});
    }
    return out;
}

EmblemRect::Shapes EmblemRect::shapes() const {
    Shapes out = figure(kind_, size(), color_);
    if (bg_.a > 0) {
        const Vec2 c{size().x / 2, size().y / 2};
        // Inserted at the front because discs are painted in list order; at the end it would cover
        // the heart's lobes and the plain disc of an unknown kind.
        out.discs.insert(out.discs.begin(), Disc{c, 0.5f * std::min(size().x, size().y), bg_});
    }
    return out;
}

void EmblemRect::draw(Canvas& canvas) {
    if (size().x <= 0 || size().y <= 0) return;
    const Shapes s = shapes();
    // The background disc lies under the figure; the heart's lobes are discs too.
    for (const Disc& d : s.discs) canvas.disc(d.center, d.radius, d.color);
    // Strokes come last, so the flag's pole is painted over the edge of its cloth, which starts on
    // the pole's centre line.
    for (const Polygon& p : s.polygons) canvas.polygon(p.points, p.color);
    for (const Stroke& st : s.strokes) canvas.line(st.from, st.to, st.color, st.width);
}

}  // namespace tw
