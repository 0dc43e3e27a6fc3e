/*
 * Draws one battlefield picture over an optional ground shadow, which is painted first so that the
 * picture covers it.
 */
#include "modules/battle/field_sprite.hpp"

#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

FieldSprite::FieldSprite(std::shared_ptr<Texture> t, Color c, bool m, bool s)
    : texture(std::move(t)), tint(c), mirrored(m), shadow(s) {}

void FieldSprite::draw(Canvas& canvas) {
    if (shadow) {
        // A disc squashed flat under the feet.
        const Transform2D base = canvas.transform();
        // The rightmost factor acts first: the disc is flattened to 6 / 20 = 0.3 of its height,
        // then moved down by the full SHADOW_Y.
        canvas.set_transform(base * Transform2D::translate({0, SHADOW_Y}) *
                             Transform2D::scale({1, SHADOW_H / SHADOW_W}));
        canvas.disc({0, 0}, SHADOW_W, palette::battle::FIGURE_SHADOW);
        canvas.set_transform(base);
    }
    if (texture && tint.a > 0) canvas.sprite(*texture, {0, 0}, {1, 1}, tint, mirrored);
}

}  // namespace tw
