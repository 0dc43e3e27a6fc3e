#pragma once
// A text label: font, size and colour from the theme ("label") unless set on
// the label; outline, alignment, word wrap, and what to do with text that does
// not fit (shown, cut off at the rectangle, or ended with "…"). Labels let
// pointer events through by default (mouse filter Ignore).
//
// Minimum size: the whole text, except that a wrapping label needs only the
// height of its lines at the width it is given, and a clipping or ellipsis
// label only the height of one line (it gives up width first).

#include <string>

#include "platform/themed_control.hpp"

namespace tw {

class Label : public ThemedControl {
public:
    explicit Label(std::string text = "");

    const std::string& text() const { return text_; }
    void set_text(std::string text);

    void set_font_size(float size) { set_size_override("font_size", size); }
    void set_color(Color c) { set_color_override("text", c); }
    Color color() const { return get_color("text"); }
    void set_outline(float width, Color color = BLACK, float opacity = 1);
    void set_h_align(HAlign a);
    void set_v_align(VAlign a);
    void set_align(HAlign h, VAlign v) { set_h_align(h); set_v_align(v); }
    void set_wrap(bool on);
    void set_overflow(Overflow o);
    void set_max_lines(int n);
    void set_line_spacing(float units);
    HAlign h_align() const { return h_align_; }
    bool wrap() const { return wrap_; }
    Overflow overflow() const { return overflow_; }

    // The style the label draws with (theme values resolved).
    TextStyle style() const;
    // The layout at the label's current size.
    const TextLayout& current_layout();
    // Lines shown at the current size (tests, fitting).
    size_t line_count() { return current_layout().lines.size(); }

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void draw(Canvas& canvas) override;

private:
    std::string text_;
    float outline_width_ = 0;
    Color outline_color_ = BLACK;
    float outline_opacity_ = 1;
    HAlign h_align_ = HAlign::Left;
    VAlign v_align_ = VAlign::Top;
    bool wrap_ = false;
    Overflow overflow_ = Overflow::Visible;
    int max_lines_ = 0;
    float line_spacing_ = 0;
    mutable TextBlock measure_;  // for minimum sizes
    TextBlock shown_;            // at the drawn size and scale
};

}  // namespace tw
