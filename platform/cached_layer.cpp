/*
 * Keeps a picture of the child nodes in a window-aligned texture and copies it to the canvas on
 * each draw. The children are drawn again only when the layer is dirty or when the transform, clip
 * area, pixel scale or texture size differs from the last drawing. Those values are stored right
 * after a redraw, as the key for the next frame.
 */
#include "platform/cached_layer.hpp"

#include <cmath>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/texture.hpp"

namespace tw {

namespace {
bool same(const Transform2D& x, const Transform2D& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
}  // namespace

void CachedLayer::draw(Canvas& canvas) {
    App* app = App::current();
    if (!app) return;
    Transform2D xf = canvas.transform();
    Color mod = canvas.modulate();
    float s = canvas.pixel_scale();
    Rect clip = canvas.clip_rect();
    // Whole pixels of the window, so the copy lands exactly on them.
    Rect px{std::floor(clip.x * s), std::floor(clip.y * s), 0, 0};
    // At scale 1.5, a clip from x 10 to 101 covers pixels 15 to 152: 137 wide, rounded outwards so
    // no edge is lost.
    px.w = std::ceil(clip.right() * s) - px.x;
    px.h = std::ceil(clip.bottom() * s) - px.y;
    if (px.w <= 0 || px.h <= 0) return;
    Rect area{px.x / s, px.y / s, px.w / s, px.h / s};

    int tw = static_cast<int>(px.w), th = static_cast<int>(px.h);
    bool resized =
        !texture_ || !texture_->valid() || texture_->width() != tw || texture_->height() != th;
    if (resized) texture_ = Texture::create_target(tw, th);
    if (!texture_) return;
    if (resized || dirty_ || !same(xf, last_xf_) || area != last_clip_ || s != last_scale_) {
        canvas.begin_target(*texture_, s);
        // The texture's origin is the area's top-left corner on the window.
        Transform2D to_texture = Transform2D::translate({-area.x, -area.y}) * xf;
        // Drawn untinted: the modulate colour is applied at the copy, so a fade needs no redraw.
        for (size_t i = 0; i < children().size(); ++i)
            app->draw_subtree(children()[i].get(), canvas, to_texture, WHITE);
        canvas.end_target();
        dirty_ = false;
        ++redraws_;
        last_xf_ = xf;
        last_clip_ = area;
        last_scale_ = s;
    }
    texture_->set_opaque(opaque);
    Transform2D saved = canvas.transform();
    // The area is already in window units, so the layer's own transform must not apply again.
    canvas.set_transform({});
    canvas.set_modulate(WHITE);
    canvas.texture(*texture_, area, mod);
    canvas.set_transform(saved);
    canvas.set_modulate(mod);
}

}  // namespace tw
