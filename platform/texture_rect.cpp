/*
 * Works out in draw() where the texture goes for each stretch mode, in local units, and clips the
 * two modes whose picture can spill past the control's edges.
 */
#include "platform/texture_rect.hpp"

#include "platform/canvas.hpp"
#include "platform/texture.hpp"

namespace tw {

TextureRect::TextureRect(std::shared_ptr<Texture> t, Stretch s) : stretch(s), texture_(std::move(t)) {
    mouse_filter = MouseFilter::Ignore;
}

void TextureRect::set_texture(std::shared_ptr<Texture> t) {
    texture_ = std::move(t);
    // With use_texture_size on, another texture can mean another minimum size.
    queue_layout();
}

Vec2 TextureRect::content_min_size() const {
    if (!use_texture_size || !texture_) return {};
    return {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
}

void TextureRect::draw(Canvas& canvas) {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return;
    const Vec2 s = size();
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    Rect dst({0, 0}, s);
    switch (stretch) {
        case Stretch::Scale: break;
        case Stretch::KeepAspect:
        case Stretch::KeepAspectCovered: {
            // For a 200x100 texture in a 100x100 control, fitting takes min(0.5, 1) and gives
            // 100x50 at (0, 25); covering takes the larger factor, 1, and gives 200x100 at (-50,
            // 0), with the sides cut by the clip below.
            float k = stretch == Stretch::KeepAspect ? std::min(s.x / tw, s.y / th) : std::max(s.x / tw, s.y / th);
            Vec2 d{tw * k, th * k};
            dst = {(s.x - d.x) / 2, (s.y - d.y) / 2, d.x, d.y};
            break;
        }
        case Stretch::Center: dst = {(s.x - tw) / 2, (s.y - th) / 2, tw, th}; break;
        case Stretch::Tile: canvas.texture_tiled(*texture_, dst, {}, tint); return;
    }
    bool clip = stretch == Stretch::KeepAspectCovered || stretch == Stretch::Center;
    if (clip) canvas.push_clip(global_rect());
    canvas.texture(*texture_, dst, tint, {}, flip_h, flip_v);
    if (clip) canvas.pop_clip();
}

}  // namespace tw
