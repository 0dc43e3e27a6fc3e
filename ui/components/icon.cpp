/*
 * Loads an icon's picture by name and draws it as a centred square.
 */
#include "ui/components/icon.hpp"

#include <algorithm>

#include "platform/canvas.hpp"
#include "platform/texture.hpp"

namespace tw {

std::shared_ptr<Texture> Icon::texture(std::string_view name) {
    return Texture::load(std::string(DIR) + std::string(name) + ".png");
}

Icon::Icon(std::string_view name, float side) {
    // The node's name is fixed here; a later set_icon() does not change it.
    this->name = "icon_" + std::string(name);
    mouse_filter = MouseFilter::Ignore;
    custom_min_size = {side, side};
    set_icon(name);
}

void Icon::set_icon(std::string_view name) {
    name_ = std::string(name);
    texture_ = texture(name);
    queue_redraw();
}

void Icon::draw(Canvas& canvas) {
    if (!texture_) return;
    const Vec2 s = size();
    const float side = std::min(s.x, s.y);
    // A 100 by 60 control gets a 60-unit square at x 20, y 0.
    canvas.texture(*texture_, {(s.x - side) / 2, (s.y - side) / 2, side, side});
}

}  // namespace tw
