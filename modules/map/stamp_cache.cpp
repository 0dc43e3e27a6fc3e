#include "modules/map/stamp_cache.hpp"

#include <algorithm>
#include <cmath>

#include "platform/canvas.hpp"
#include "platform/texture.hpp"

namespace tw {

namespace {
// Larger pictures are painted directly (a zoom far beyond the map's).
constexpr int MAX_SIDE = 1024;
}  // namespace

void StampCache::draw(Canvas& canvas, int id, Rect bounds, bool opaque, const Painter& paint) {
    const Transform2D& xf = canvas.transform();
    const bool even = std::abs(xf.b) < 1e-6f && std::abs(xf.c) < 1e-6f && xf.a > 0 &&
                      std::abs(xf.a - xf.d) <= 1e-5f * xf.a;
    const float px = xf.a * canvas.pixel_scale();
    const int w = static_cast<int>(std::ceil(bounds.w * px));
    const int h = static_cast<int>(std::ceil(bounds.h * px));
    if (!even || !(px > 0) || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        paint(canvas);
        return;
    }

    if (px != sizes_[0] && px != sizes_[1]) {
        sizes_[1] = sizes_[0];
        sizes_[0] = px;
        std::erase_if(entries_,
                      [&](const Entry& e) { return e.px != sizes_[0] && e.px != sizes_[1]; });
    }
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.id == id && e.px == px && e.bounds == bounds && e.texture->valid();
    });
    if (it == entries_.end()) {
        auto tex = Texture::create_target(w, h);
        if (!tex) {
            paint(canvas);
            return;
        }
        tex->set_opaque(opaque);
        const Color mod = canvas.modulate();
        canvas.begin_target(*tex, 1, true);
        canvas.set_transform(Transform2D::scale({px, px}) * Transform2D::translate(-bounds.pos()));
        // Painted plain: the tint and opacity of the moment apply to the copy.
        canvas.set_modulate(WHITE);
        paint(canvas);
        canvas.end_target();
        canvas.set_modulate(mod);
        ++paints_;
        std::erase_if(entries_, [&](const Entry& e) { return e.id == id && e.px == px; });
        entries_.push_back({id, px, bounds, std::move(tex)});
        it = entries_.end() - 1;
    }
    // A quarter pixel more than the picture: rounded either way the copy is
    // exactly the picture's size, a plain copy rather than a scaled one.
    const Rect dst{bounds.pos(),
                   {(static_cast<float>(w) + 0.25f) / px, (static_cast<float>(h) + 0.25f) / px}};
    canvas.texture(*it->texture, dst);
}

void StampCache::clear() {
    entries_.clear();
    sizes_[0] = sizes_[1] = 0;
}

}  // namespace tw
