/*
 * Builds the boxes, labels and buttons of the map's panels from the map palette, so that they look
 * alike. add_label and add_button create the control inside the given parent and return it for the
 * caller to adjust.
 */
#include "modules/map/map_style.hpp"

#include "platform/button.hpp"
#include "platform/label.hpp"
#include "ui/theme/palette.hpp"

namespace tw::MapStyle {

namespace pal = palette::map;

StyleBox panel_box() {
    StyleBox box = StyleBox::flat(pal::PANEL_BG, PANEL_RADIUS, 3, pal::PANEL_EDGE);
    box.margins(30, 24, 30, 24);
    box.shadow = pal::PANEL_SHADOW;
    box.shadow_size = 24;
    box.shadow_offset = {0, 6};
    return box;
}

Label* add_label(Control& parent, std::string text, float size, Color color) {
    auto* l = parent.add<Label>(std::move(text));
    l->set_font_size(size);
    l->set_color(color);
    l->mouse_filter = MouseFilter::Ignore;
    return l;
}

// Overrides only the box and text colour of each state; size, font and text fitting stay as the
// caller set them.
void wood_button(Button& b, Color text) {
    auto box = [](Color bg, Color edge) {
        return StyleBox::flat(bg, 14, 2, edge).margins(22, 10, 22, 10);
    };
    b.set_box_override("normal", box(pal::ROW_BG, pal::PANEL_EDGE.with_alpha(0.6f)));
    b.set_box_override("hover", box(pal::ROW_BG.lightened(0.06f), pal::PANEL_EDGE));
    b.set_box_override("pressed", box(pal::ROW_BG_PRESSED, pal::PANEL_EDGE));
    b.set_box_override("disabled",
                       box(pal::ROW_BG.darkened(0.2f), pal::PANEL_EDGE.with_alpha(0.3f)));
    // These four states share one colour, so only the box changes when the button is hovered or
    // pressed.
    for (const char* state : {"text", "text_hover", "text_focus", "text_pressed"})
        b.set_color_override(state, text);
    b.set_color_override("text_disabled", pal::TEXT_MUTED);
}

Button* add_button(Control& parent, std::string text, bool primary) {
    auto* b = parent.add<Button>(std::move(text));
    b->set_focusable(false);
    b->set_font_size(BUTTON_SIZE);
    b->custom_min_size = {0, BUTTON_HEIGHT};
    // A long text gets smaller, then takes two lines, before it is cut.
    b->set_text_fit(palette::MIN_TEXT_SIZE);
    b->set_text_lines(2);
    b->set_text_overflow(Overflow::Ellipsis);
    // A primary button gets no overrides here and so keeps the theme's look.
    if (!primary) wood_button(*b, pal::TEXT);
    return b;
}

}  // namespace tw::MapStyle
