/*
 * Draws a bar whose filled part is the value times the width, with an optional centred text over
 * it. A changed value asks for a redraw only, while a new text asks for a layout.
 */
#include "platform/progress_bar.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "platform/theme.hpp"

namespace tw {

ProgressBar::ProgressBar(double value) : ThemedControl(theme_key::PROGRESS_BAR), value_(0) {
    mouse_filter = MouseFilter::Ignore;
    set_value(value);
}

void ProgressBar::set_value(double v) {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0, 1.0);
    if (v == value_) return;
    value_ = v;
    queue_redraw();
}

void ProgressBar::set_text(std::string text) {
    text_ = std::move(text);
    queue_layout();
}

std::string ProgressBar::shown_text() const {
    if (!text_.empty()) return text_;
    if (!show_percentage) return "";
    // The tiny addition makes up for products that land just below a whole number: 0.29 * 100 is
    // 28.999999999999996 in doubles and would show as 28%.
    return std::to_string(static_cast<int>(std::floor(value_ * 100 + 1e-9))) + "%";
}

Vec2 ProgressBar::content_min_size() const {
    // Measured with the widest percentage, so the size does not jump as the value moves.
    const TextLayout& L = measure_.get("100%", text_style(), 0, 0, text_pixel_scale());
    return {L.size().x + 16, std::max(16.f, L.line_height_units())};
}

void ProgressBar::draw(Canvas& canvas) {
    const Rect r({0, 0}, size());
    auto fit = [](StyleBox b, Rect area) {
        // A fill 6 wide in a bar 20 high gets a radius of at most 3.
        b.radius = std::min(b.radius, std::min(area.w, area.h) / 2);
        return b;
    };
    canvas.style_box(r, fit(get_box("track"), r));
    Rect fill{0, 0, static_cast<float>(r.w * value_), r.h};
    if (fill.w > 0.5f) canvas.style_box(fill, fit(get_box("fill"), fill));
    std::string t = shown_text();
    if (!t.empty()) {
        TextStyle s = text_style();
        s.h_align = HAlign::Center;
        s.v_align = VAlign::Center;
        float scale = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
        draw_text(canvas, shown_.get(t, s, 0, 0, scale), r, s);
    }
}

}  // namespace tw
