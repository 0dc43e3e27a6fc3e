#pragma once
// The look of the standard controls: style boxes, text colours and sizes per
// kind of control and state, and the default font. A theme applies to a whole
// subtree (usually the whole window, through App::set_theme); a single control
// may still carry its own look (Control-level overrides win over the theme).
//
// Entries are looked up as (kind, name), for example ("button", "pressed") for
// a box or ("button", "text_disabled") for a colour. An entry a theme does not
// set falls back to the platform's plain look, so a theme only needs to state
// what it changes. Saved as a small JSON document.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/color.hpp"

namespace tw {

// Kinds and names used by the standard controls.
namespace theme_key {
inline constexpr const char* BUTTON = "button";
inline constexpr const char* LABEL = "label";
inline constexpr const char* PANEL = "panel";
inline constexpr const char* TEXT_FIELD = "text_field";
inline constexpr const char* SLIDER = "slider";
inline constexpr const char* PROGRESS_BAR = "progress_bar";
inline constexpr const char* SWITCH = "switch";
inline constexpr const char* SCROLL = "scroll";
inline constexpr const char* DIALOG = "dialog";
}  // namespace theme_key

class Theme {
public:
    // The platform's plain look: neutral dark greys with light text.
    Theme();
    // A theme that sets nothing (every lookup falls back to the plain look).
    static Theme empty();
    // The shared plain look.
    static const Theme& plain();

    // --- Entries ------------------------------------------------------------
    void set_box(std::string_view kind, std::string_view name, const StyleBox& box);
    void set_color(std::string_view kind, std::string_view name, Color c);
    void set_size(std::string_view kind, std::string_view name, float v);
    // This theme's own entry, or nullptr.
    const StyleBox* find_box(std::string_view kind, std::string_view name) const;
    const Color* find_color(std::string_view kind, std::string_view name) const;
    const float* find_size(std::string_view kind, std::string_view name) const;
    // This theme's entry, else the plain look's, else an empty box / white / 0.
    StyleBox box(std::string_view kind, std::string_view name) const;
    Color color(std::string_view kind, std::string_view name) const;
    float size(std::string_view kind, std::string_view name) const;
    // Text size of a kind: its "font_size", else the default font size.
    float font_size(std::string_view kind) const;

    // --- Font ---------------------------------------------------------------
    // Resource path (or absolute path) of the default font; empty = the
    // platform's default face.
    std::string default_font;
    float default_font_size = 28;

    // --- Storage ------------------------------------------------------------
    // JSON text, two-space indented with sorted keys, so the same theme always
    // gives the same bytes.
    std::string to_text() const;
    // Reads what to_text wrote; entries that cannot be read are skipped.
    // nullopt when the text is not a theme document at all.
    static std::optional<Theme> from_text(std::string_view text);
    // Writes the file through a temporary beside it and a rename. Returns 0, or
    // the errno of the step that failed.
    int save(const std::string& path) const;
    static std::optional<Theme> load(const std::string& path);
    // Loads an application resource (for example "ui/theme/tarnwick_theme").
    static std::optional<Theme> load_resource(std::string_view rel);

private:
    static std::string key(std::string_view kind, std::string_view name);
    std::map<std::string, StyleBox, std::less<>> boxes_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> sizes_;
};

}  // namespace tw
