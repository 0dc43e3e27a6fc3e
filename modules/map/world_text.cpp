#include "modules/map/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app.hpp"
#include "platform/label.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {
// Outline width as a share of the text size, with a floor that stays visible.
constexpr float OUTLINE_SHARE = 0.14f;
constexpr float OUTLINE_MIN = 3;
}  // namespace

WorldText::WorldText(float world_size, Anchor anchor) : world_size_(world_size), anchor_(anchor) {
    label_ = add<Label>();
    label_->name = "text";
    label_->mouse_filter = MouseFilter::Ignore;
    label_->set_color(palette::map::WORLD_TEXT);
    label_->set_h_align(anchor == Anchor::TopLeft ? HAlign::Left : HAlign::Center);
    set_view_zoom(1);
    // The label is sized by hand: a new text size sizes it again.
    if (App* app = App::current()) app->text_scale_changed.connect(lifetime(), [this] { fit(); });
}

void WorldText::set_text(const std::string& text) {
    if (text == label_->text()) return;
    label_->set_text(text);
    fit();
}

const std::string& WorldText::text() const { return label_->text(); }

void WorldText::set_view_zoom(float zoom) {
    if (!(zoom > 0)) return;
    zoom_ = zoom;
    // Whole sizes only: a pinch then sets a new text size a few times, not
    // every frame.
    const float size = std::round(std::max(world_size_ * zoom, palette::MIN_TEXT_SIZE));
    scale = {1 / zoom, 1 / zoom};
    if (size == screen_size_) return;
    screen_size_ = size;
    label_->set_font_size(size);
    label_->set_outline(std::max(OUTLINE_MIN, size * OUTLINE_SHARE),
                        palette::map::WORLD_TEXT_OUTLINE, 0.9f);
    fit();
}

void WorldText::fit() {
    const Vec2 s = label_->min_size();
    label_->set_size(s);
    label_->position = {anchor_ == Anchor::TopLeft ? 0 : -s.x / 2,
                        anchor_ == Anchor::BottomCenter ? -s.y : 0};
    queue_redraw();
}

}  // namespace tw
