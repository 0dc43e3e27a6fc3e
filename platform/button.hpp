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
    void set_font_size(float size) { set_size_override("font_size", size); }
    // Never takes keyboard focus (and never shows a focus frame).
    void set_focusable(bool on) { focus_mode = on ? FocusMode::Click : FocusMode::None; }

    // Box and text colour of the state the button is in now.
    StyleBox current_box() const;
    Color current_text_color() const;

    Vec2 content_min_size() const override;
    void draw(Canvas& canvas) override;

private:
    StyleBox margins_box() const;
    std::string text_;
    bool flat_ = false;
    std::shared_ptr<Texture> icon_;
    Vec2 icon_size_;
    bool icon_above_ = false;
    HAlign h_align_ = HAlign::Center;
    Overflow overflow_ = Overflow::Visible;
    mutable TextBlock measure_;
    TextBlock shown_;
};

}  // namespace tw
