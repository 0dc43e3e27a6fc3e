/*
 * Draws one tinted texture at the node's origin, and nothing without a texture or with zero
 * opacity.
 */
#include "ui/components/world_sprite.hpp"

#include "platform/canvas.hpp"
#include "platform/texture.hpp"

namespace tw {

WorldSprite::WorldSprite(std::shared_ptr<Texture> t, Color c) : texture(std::move(t)), tint(c) {}

void WorldSprite::draw(Canvas& canvas) {
    if (!texture || tint.a <= 0) return;
    canvas.sprite(*texture, {0, 0}, {1, 1}, tint, flip_h);
}

}  // namespace tw
