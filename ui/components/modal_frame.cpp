/*
 * Builds, opens and paints the frame of a dialog, nesting a centring container and the panel
 * inside the veil. A dialog calls build_modal_frame first, because present_modal needs the panel
 * it returns, and calls draw_modal_veil from its own draw.
 */
#include "ui/components/modal_frame.hpp"

#include <utility>

#include "anim/tweens.hpp"
#include "core/ui.hpp"
#include "platform/canvas.hpp"
#include "platform/containers.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

PanelContainer* build_modal_frame(Control& veil, float panel_min_width) {
    veil.set_full_rect();
    auto* center = veil.add<CenterContainer>();
    center->set_full_rect();
    auto* panel = center->add<PanelContainer>();
    panel->name = "panel";
    panel->custom_min_size = {panel_min_width, 0};
    panel->mouse_filter = MouseFilter::Stop;
    return panel;
}

void present_modal(Control& veil, PanelContainer& panel, std::function<void()> closer) {
    Tweens::pop(panel, 1.05f, 0.25);
    // Without a UI the panel still pops in, but `closer` is never registered.
    if (UI::has_instance()) UI::instance().register_modal(&veil, std::move(closer));
}

void draw_modal_veil(const Control& veil, Canvas& canvas) {
    canvas.fill_rect(Rect({0, 0}, veil.size()), palette::shell::VEIL);
}

}  // namespace tw
