#include "ui/components/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/canvas.hpp"
#include "platform/label.hpp"
#include "platform/texture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {
// Outline width as a share of the text size, with a floor that stays visible.
constexpr float OUTLINE_SHARE = 0.14f;
constexpr float OUTLINE_MIN = 3;
// The plate's inner margins and corner, as shares of the text size.
constexpr float PLATE_PAD_X = 0.4f, PLATE_PAD_Y = 0.12f, PLATE_RADIUS = 0.45f;
constexpr float PLATE_EDGE_WIDTH = 2;
// Between the icon and the text, as a share of the text size.
constexpr float ICON_GAP = 0.2f;
}  // namespace

WorldText::WorldText(float world_size, Anchor anchor)
    : world_size_(world_size), anchor_(anchor), outline_(palette::map::WORLD_TEXT_OUTLINE) {
    label_ = add<Label>();
    label_->name = "text";
    label_->mouse_filter = MouseFilter::Ignore;
    label_->set_color(palette::map::WORLD_TEXT);
    label_->set_h_align(anchor == Anchor::TopLeft ? HAlign::Left : HAlign::Center);
    set_view_zoom(1);
}

void WorldText::set_text(const std::string& text) {
    if (text == label_->text()) return;
    label_->set_text(text);
    fit();
}

const std::string& WorldText::text() const { return label_->text(); }

void WorldText::set_colors(Color text, Color outline) {
    label_->set_color(text);
    outline_ = outline;
    label_->set_outline(std::max(OUTLINE_MIN, screen_size_ * OUTLINE_SHARE), outline_, 0.9f);
}

void WorldText::set_plate(Color fill, Color edge) {
    plate_ = true;
    plate_fill_ = fill;
    plate_edge_ = edge;
    fit();
}

void WorldText::set_icon(std::shared_ptr<Texture> icon) {
    icon_ = std::move(icon);
    fit();
}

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
    label_->set_outline(std::max(OUTLINE_MIN, size * OUTLINE_SHARE), outline_, 0.9f);
    fit();
}

void WorldText::fit() {
    const Vec2 s = label_->min_size();
    label_->set_size(s);
    // The icon is as tall as a line of text, square.
    const float icon = icon_ ? s.y : 0;
    const float gap = icon_ ? screen_size_ * ICON_GAP : 0;
    const float w = icon + gap + s.x;
    const float left = anchor_ == Anchor::TopLeft ? 0 : -w / 2;
    const float top = anchor_ == Anchor::BottomCenter ? -s.y : 0;
    icon_rect_ = {left, top, icon, icon};
    label_->position = {left + icon + gap, top};
    const float px = plate_ ? screen_size_ * PLATE_PAD_X : 0;
    const float py = plate_ ? screen_size_ * PLATE_PAD_Y : 0;
    box_ = {left - px, top - py, w + 2 * px, s.y + 2 * py};
    queue_redraw();
}

void WorldText::draw(Canvas& canvas) {
    if (plate_)
        canvas.style_box(box_, StyleBox::flat(plate_fill_, screen_size_ * PLATE_RADIUS,
                                              PLATE_EDGE_WIDTH, plate_edge_));
    if (icon_) canvas.texture(*icon_, icon_rect_);
}

}  // namespace tw
