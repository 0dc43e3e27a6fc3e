/*
 * Builds two round buttons in a column and turns their presses into the zoom_in and zoom_out
 * signals. It holds no zoom value itself; whoever connects to the signals applies the step.
 */
#include "ui/components/zoom_buttons.hpp"

#include "anim/tweens.hpp"
#include "platform/button.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

namespace pal = palette::theme;

// The button belongs to the parent column; the returned pointer is only a reference to it.
Button* round_button(VBox& parent, const char* text, const char* name) {
    auto* b = parent.add<Button>(text);
    b->name = name;
    b->set_focusable(false);
    b->set_font_size(48);
    b->custom_min_size = {ZoomButtons::SIZE, ZoomButtons::SIZE};
    auto box = [](Color bg, Color edge) {
        // A radius of half the side makes the square a circle: 96 / 2 = 48.
        return StyleBox::flat(bg, ZoomButtons::SIZE / 2, 3, edge);
    };
    b->set_box_override("normal", box(pal::PANEL_BG, pal::PANEL_EDGE));
    b->set_box_override("hover", box(pal::PANEL_BG.lightened(0.2f), pal::PANEL_EDGE));
    b->set_box_override("pressed", box(pal::GOLD, pal::GOLD_DARK));
    b->set_box_override("disabled", box(pal::DISABLED_BG, pal::DISABLED_EDGE));
    for (const char* state : {"text", "text_hover", "text_focus", "text_pressed"})
        b->set_color_override(state, pal::INK);
    return b;
}

}  // namespace

ZoomButtons::ZoomButtons() : VBox(16) {
    name = "zoom_buttons";
    in_ = round_button(*this, "+", "zoom_in");
    out_ = round_button(*this, "−", "zoom_out");
    // The pop starts before the signal goes out, so the press is answered visibly whatever the
    // listeners do.
    in_->pressed.connect(lifetime(), [this] {
        Tweens::pop(*in_, 1.06f, 0.14);
        zoom_in.emit();
    });
    out_->pressed.connect(lifetime(), [this] {
        Tweens::pop(*out_, 1.06f, 0.14);
        zoom_out.emit();
    });
}

}  // namespace tw
