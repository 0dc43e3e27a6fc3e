#pragma once
// A push or toggle button with a text (and optionally an icon before it, or
// above it).
// Looks per state come from the theme ("button": boxes "normal", "hover",
// "pressed", "disabled", "focus"; colours "text", "text_hover",
// "text_pressed", "text_disabled", "text_focus"; "font_size") or from the
// button's own overrides. A flat button draws no box at all.

#include <memory>
#include <string>

#include "platform/base_button.hpp"

namespace tw {

class Texture;

class Button : public BaseButton {
public:
    explicit Button(std::string text = "");

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    bool flat() const { return flat_; }
    void set_flat(bool on);
    void set_icon(std::shared_ptr<Texture> icon, Vec2 size = {});
    // The icon stands above the text, both centred, instead of before it.
    void set_icon_above(bool on);
    void set_h_align(HAlign a);
    // Text too wide for the button: shown, cut, or ended with "…" (the button
    // then no longer asks for the text's width).
    void set_text_overflow(Overflow o);
    Overflow text_overflow() const { return overflow_; }
    // Text too wide for the button is first set smaller, down to `min_size`,
    // before the overflow rule applies (0, the default: never smaller). The
    // button then asks for no more than the text's width at `min_size`.
    void set_text_fit(float min_size);
    // Text still too wide then breaks into up to `lines` lines (1, the
    // default: one line) before the overflow rule applies.
    void set_text_lines(int lines);
    void set_font_size(float size) { set_size_override("font_size", size); }
    // Never takes keyboard focus (and never shows a focus frame).
    void set_focusable(bool on) { focus_mode = on ? FocusMode::Click : FocusMode::None; }

    // Box and text colour of the state the button is in now.
    StyleBox current_box() const;
    Color current_text_color() const;

    // The text as it is drawn at the button's size: its style (the size it
    // was fitted to), its lines, and the box they are placed in (local units).
    // The layout stays valid until the button's text, look or size changes.
    struct ShownText {
        TextStyle style;
        const TextLayout* layout = nullptr;
        Rect box;
        Rect icon;  // where the icon is drawn, when there is one
    };
    ShownText shown_text(float pixel_scale) const;

    Vec2 content_min_size() const override;
    // Taller when the text may take more than one line at that width.
    Vec2 content_min_size_for_width(float width) const override;
    void draw(Canvas& canvas) override;

private:
    StyleBox margins_box() const;
    Vec2 icon_extent() const;  // the icon's size as drawn
    float fit_min_ = 0;
    int max_lines_ = 1;
    std::string text_;
    bool flat_ = false;
    std::shared_ptr<Texture> icon_;
    Vec2 icon_size_;
    bool icon_above_ = false;
    HAlign h_align_ = HAlign::Center;
    Overflow overflow_ = Overflow::Visible;
    mutable TextBlock measure_;
    mutable TextBlock shown_;
};

}  // namespace tw
