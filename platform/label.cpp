/*
 * Holds a label's text and settings, measures them for layout and paints them. Setters store a
 * value and then ask for a new layout, or just for a redraw in the case of outline and alignment.
 * Measuring and painting both start from style(), which joins the theme's values with the label's
 * own, but they go through separate text blocks, so a minimum-size query does not disturb the
 * layout on show.
 */
#include "platform/label.hpp"

#include "platform/canvas.hpp"
#include "platform/theme.hpp"

namespace tw {

Label::Label(std::string text) : ThemedControl(theme_key::LABEL), text_(std::move(text)) {
    mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    queue_layout();
}

void Label::set_outline(float width, Color color, float opacity) {
    outline_width_ = width;
    outline_color_ = color;
    outline_opacity_ = opacity;
    queue_redraw();
}

void Label::set_h_align(HAlign a) {
    h_align_ = a;
    queue_redraw();
}

void Label::set_v_align(VAlign a) {
    v_align_ = a;
    queue_redraw();
}

void Label::set_wrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    queue_layout();
}

void Label::set_overflow(Overflow o) {
    if (o == overflow_) return;
    overflow_ = o;
    queue_layout();
}

void Label::set_max_lines(int n) {
    max_lines_ = n;
    queue_layout();
}

void Label::set_line_spacing(float units) {
    line_spacing_ = units;
    queue_layout();
}

TextStyle Label::style() const {
    TextStyle s = text_style("text");
    s.outline_width = outline_width_;
    s.outline_color = outline_color_;
    s.outline_opacity = outline_opacity_;
    s.h_align = h_align_;
    s.v_align = v_align_;
    s.wrap = wrap_;
    s.overflow = overflow_;
    s.max_lines = max_lines_;
    s.line_spacing = line_spacing_;
    return s;
}

Vec2 Label::content_min_size() const {
    // The current width when there is one; a label not yet placed measures
    // as if unbounded.
    return content_min_size_for_width(size().x > 0 ? size().x : 0);
}

Vec2 Label::content_min_size_for_width(float width) const {
    TextStyle s = style();
    const float scale = text_pixel_scale();
    if (wrap_) {
        // Height of all lines at this width (max_lines still counts).
        TextStyle m = s;
        m.overflow = max_lines_ > 0 ? Overflow::Ellipsis : Overflow::Visible;
        const TextLayout& L = measure_.get(text_, m, width, 0, scale);
        // Empty text still counts as one line, and the width is returned as 0 because a wrapping
        // label adapts to whatever it is given.
        float lines = static_cast<float>(std::max<size_t>(1, L.lines.size()));
        return {0, lines * L.line_height_units()};
    }
    TextStyle m = s;
    m.overflow = Overflow::Visible;
    const TextLayout& L = measure_.get(text_, m, 0, 0, scale);
    Vec2 sz = L.size();
    if (L.lines.empty()) sz.y = L.line_height_units();
    if (overflow_ != Overflow::Visible) {
        // With max_lines_ 3, two lines of text ask for two lines of height and empty text for one,
        // through the max below; without a limit the answer is one line.
        float lines = max_lines_ > 0 ? std::min<float>(static_cast<float>(max_lines_), static_cast<float>(L.lines.size()))
                                     : 1.f;
        return {0, std::max(1.f, lines) * L.line_height_units()};
    }
    return sz;
}

// The limits must match those in draw(), or line_count() would differ from what is painted.
const TextLayout& Label::current_layout() {
    TextStyle s = style();
    float max_h = overflow_ == Overflow::Visible ? 0 : size().y;
    float max_w = (wrap_ || overflow_ == Overflow::Ellipsis) ? size().x : 0;
    // A limit of 0 means unbounded, so a label without width passes a tiny positive one instead.
    if ((wrap_ || overflow_ == Overflow::Ellipsis) && max_w <= 0) max_w = 0.001f;
    return shown_.get(text_, s, max_w, max_h, text_pixel_scale());
}

void Label::draw(Canvas& canvas) {
    if (text_.empty()) return;
    TextStyle s = style();
    float max_h = overflow_ == Overflow::Visible ? 0 : size().y;
    // Unwrapped text in a clipping label is laid out at full length and cut by the clip rectangle.
    float max_w = (wrap_ || overflow_ == Overflow::Ellipsis) ? std::max(size().x, 0.001f) : 0;
    float scale = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
    const TextLayout& L = shown_.get(text_, s, max_w, max_h, scale);
    bool clip = overflow_ != Overflow::Visible;
    if (clip) canvas.push_clip(global_rect());
    draw_text(canvas, L, Rect({0, 0}, size()), s);
    if (clip) canvas.pop_clip();
}

}  // namespace tw
