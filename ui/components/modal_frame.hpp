#pragma once
// The frame the game's full-screen dialogs share: the dialog itself is a veil
// over the whole overlay with a panel centred on it; it pops in when opened,
// and the back button's modal stack closes it while it is open.

#include <functional>

namespace tw {

class Canvas;
class Control;
class PanelContainer;

// Makes `veil` fill its parent and centres an empty panel named "panel", at
// least `panel_min_width` wide, on it. Presses on the panel stay on the panel,
// so the veil only hears those around it.
PanelContainer* build_modal_frame(Control& veil, float panel_min_width);

// Pops `panel` in and registers `veil` on the back button's modal stack with
// `closer` (held weakly: it only runs while the veil exists). The veil
// unregisters itself when it closes or is destroyed. While it is the topmost
// dialog, Escape (the back button) runs `closer` and Enter the veil's
// activate_default, when it has one.
void present_modal(Control& veil, PanelContainer& panel, std::function<void()> closer);

// The veil's dimming over the whole of `veil`.
void draw_modal_veil(const Control& veil, Canvas& canvas);

}  // namespace tw
