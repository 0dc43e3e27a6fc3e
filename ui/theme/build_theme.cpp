// Builds the application's visual theme and writes it as the theme resource:
// parchment panels, gold buttons and dark-ink text. Runs without a display.
//
//   build_theme [--font PATH] [OUTPUT]
//
// OUTPUT defaults to ui/theme/tarnwick_theme under the resource root; --font
// names the default face (a resource path, or an absolute one). A face that
// is missing or unreadable is no failure: the theme then has no font of its
// own. Exit status 0 on success, 1 when the file cannot be written, 2 for a
// command line it cannot read.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/canvas.hpp"
#include "platform/color.hpp"
#include "platform/files.hpp"
#include "platform/font.hpp"
#include "platform/theme.hpp"
#include "ui/theme/palette.hpp"

namespace {

using tw::Color;
using tw::StyleBox;
using tw::Theme;

using namespace tw::palette::theme;

constexpr const char* DEFAULT_FONT = "ui/fonts/Quillon Future Narrow.ttf";
constexpr const char* THEME_RESOURCE = "ui/theme/tarnwick_theme";
constexpr float FONT_SIZE = 30;

// Every surface of the theme: one fill, one border, one radius, and inner
// margins of 20 left and right, 12 top and bottom.
StyleBox box(Color fill, Color border, float radius = 14, float border_width = 3) {
    return StyleBox::flat(fill, radius, border_width, border).margins(20, 12, 20, 12);
}

StyleBox bare(Color fill, Color border, float radius) {
    return StyleBox::flat(fill, radius, 0, border).margins(0, 0, 0, 0);
}

void add_styles(Theme& t) {
    t.set_box("button", "normal", box(GOLD, GOLD_DARK));
    t.set_box("button", "hover", box(GOLD.lightened(0.08f), GOLD_DARK));
    t.set_box("button", "pressed", box(GOLD_DARK, WOOD_DARK));
    t.set_box("button", "disabled", box(DISABLED_BG, DISABLED_EDGE));
    t.set_box("button", "focus", StyleBox{});  // no focus frame
    t.set_color("button", "text", INK);
    t.set_color("button", "text_hover", INK);
    t.set_color("button", "text_focus", INK);
    t.set_color("button", "text_pressed", PARCHMENT);
    t.set_color("button", "text_disabled", DISABLED_TEXT);
    t.set_size("button", "font_size", 32);

    t.set_box("panel", "background", box(PANEL_BG, PANEL_EDGE, 18, 3));

    t.set_color("label", "text", INK);
    t.set_size("label", "font_size", 30);

    t.set_box("progress_bar", "track", bare(WOOD_DARK, WOOD_DARK, 10));
    t.set_box("progress_bar", "fill", bare(GOLD, GOLD, 10));
    t.set_color("progress_bar", "text", PARCHMENT);
    t.set_size("progress_bar", "font_size", 24);

    t.set_box("text_field", "normal", box(FIELD_BG, PANEL_EDGE, 12, 2));
    t.set_box("text_field", "focused", box(FIELD_BG, GOLD, 12, 3));
    t.set_color("text_field", "text", INK);
    t.set_color("text_field", "caret", INK);
    t.set_size("text_field", "font_size", 30);

    t.set_box("slider", "track", box(WOOD_DARK, WOOD_DARK, 8, 0));
    t.set_box("slider", "grabber_area", box(GOLD, GOLD, 8, 0));
    t.set_box("slider", "grabber_area_highlight", box(GOLD, GOLD, 8, 0));
    // Knob and switch colours in the same materials, so no plain-look grey
    // shows through on parchment.
    t.set_color("slider", "grabber", PARCHMENT);
    t.set_color("slider", "grabber_highlight", PANEL_BG);

    t.set_color("switch", "text", INK);
    t.set_color("switch", "track_off", PANEL_EDGE);
    t.set_color("switch", "track_on", GOLD);
    t.set_color("switch", "knob", PARCHMENT);
}

int usage() {
    std::fprintf(stderr, "usage: build_theme [--font PATH] [OUTPUT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font = DEFAULT_FONT;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0) {
            if (i + 1 >= argc) return usage();
            font = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else if (out.empty()) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (out.empty()) out = tw::files::resource_path(THEME_RESOURCE);

    Theme theme = Theme::empty();
    // The face is opened to be sure it is usable; the theme keeps its path.
    if (!font.empty() && tw::Fonts::get(font, static_cast<int>(FONT_SIZE))) theme.default_font = font;
    theme.default_font_size = FONT_SIZE;
    add_styles(theme);

    if (int err = theme.save(out); err != 0) {
        std::fprintf(stderr, "build_theme: save failed %d\n", err);
        return 1;
    }
    std::printf("build_theme: wrote %s\n", out.c_str());
    return 0;
}
