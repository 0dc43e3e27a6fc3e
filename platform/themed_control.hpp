#pragma once
// Base of the standard controls: a kind under which the theme is looked up
// ("button", "label", …) and the control's own look, which wins over the
// theme entry by entry. Also the height-for-width protocol that wrapping text
// needs: a container asks how tall a child must be at the width it will get.

#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/control.hpp"
#include "platform/text.hpp"

namespace tw {

class Theme;

class ThemedControl : public Control {
public:
    explicit ThemedControl(std::string kind);
    ~ThemedControl() override;

    const std::string& theme_kind() const { return kind_; }
    void set_theme_kind(std::string kind);

    // --- Own look (names as in the theme: "normal", "text_disabled", "font_size")
    void set_box_override(std::string_view name, const StyleBox& box);
    void set_color_override(std::string_view name, Color c);
    void set_size_override(std::string_view name, float v);
    void set_font_override(std::string face);  // "" = the theme's default font
    void clear_overrides();

    // Own entry, else the applied theme's, else the plain look's.
    StyleBox get_box(std::string_view name) const;
    Color get_color(std::string_view name) const;
    float get_size(std::string_view name) const;
    // Whether the control or its applied theme sets this box itself (rather
    // than leaving it to the plain look).
    bool defines_box(std::string_view name) const;
    // Own "font_size", else the theme's for this kind, else its default size.
    float get_font_size() const;
    // Own face, else the theme's default font, else "" (the platform's face).
    std::string get_font() const;
    // Font, size and the colour `color_name` as a text style.
    TextStyle text_style(std::string_view color_name = "text") const;

    // Minimum size at a given width (wrapping text grows taller when narrow).
    Vec2 min_size_for_width(float width) const;
    virtual Vec2 content_min_size_for_width(float /*width*/) const { return content_min_size(); }

private:
    std::string kind_;
    std::unique_ptr<Theme> own_;
    std::string font_;
};

// The minimum size of any control at a given width.
Vec2 min_size_for(const Control& c, float width);

// Pixels per logical unit that text is laid out at (the App's scale).
float text_pixel_scale();

// The player's text size, applied to the font size of every themed control
// (labels, buttons, fields) on top of the layout's own scale: sizes are
// multiplied by `scale`, but a smaller scale never takes a text below
// `floor` (the smallest size a player is asked to read) nor below the size it
// had. App::set_text_scale sets it and lays every screen out again.
void set_text_scale(float scale, float floor);
float text_scale();
// A font size as the text scale makes it.
float scaled_text_size(float size);

// Laid-out texts kept until their text, style or box changes. Two are kept:
// a container often measures a control at two widths (before and after it
// places it), and each should stay cached.
class TextBlock {
public:
    const TextLayout& get(std::string_view text, const TextStyle& style, float max_width,
                          float max_height, float pixel_scale);
    void invalidate() { slots_[0].valid = slots_[1].valid = false; }

private:
    struct Slot {
        bool valid = false;
        std::string text, font;
        float size = 0, max_w = 0, max_h = 0, scale = 0, spacing = 0;
        bool wrap = false;
        Overflow overflow = Overflow::Visible;
        int max_lines = 0;
        TextLayout layout;
        bool matches(std::string_view t, const TextStyle& s, float mw, float mh, float sc) const;
    };
    Slot slots_[2];
    int last_ = 0;
};

}  // namespace tw
