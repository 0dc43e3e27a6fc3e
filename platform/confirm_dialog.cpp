/*
 * Builds a modal dialog with a title, a text and two buttons over a veil. The buttons, confirm(),
 * cancel(), the default action and a press on the veil all end in choose(), which guards against
 * double answers and emits one of two signals.
 */
#include "platform/confirm_dialog.hpp"

#include "platform/button.hpp"
#include "platform/canvas.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"

namespace tw {
namespace {

constexpr float PANEL_WIDTH = 760;

}  // namespace

ConfirmDialog::ConfirmDialog(std::string title, std::string text, std::string confirm_text,
                             std::string cancel_text) {
    name = "ConfirmDialog";
    set_full_rect();
    auto* center = add<CenterContainer>();
    center->set_full_rect();
    panel_ = center->add<PanelContainer>();
    panel_->custom_min_size = {PANEL_WIDTH, 0};
    // Presses inside the panel are meant to stop here; gui_input() also checks the position before
    // it cancels.
    panel_->mouse_filter = MouseFilter::Stop;
    auto* col = panel_->add<VBox>(28);
    title_ = col->add<Label>(std::move(title));
    title_->set_font_size(40);
    title_->set_wrap(true);
    title_->set_h_align(HAlign::Center);
    text_ = col->add<Label>(std::move(text));
    text_->set_wrap(true);
    text_->set_h_align(HAlign::Center);
    auto* row = col->add<HBox>(24);
    cancel_btn_ = row->add<Button>(std::move(cancel_text));
    cancel_btn_->name = "Cancel";
    cancel_btn_->h_expand = true;
    ok_ = row->add<Button>(std::move(confirm_text));
    ok_->name = "Confirm";
    ok_->h_expand = true;
    ok_->pressed.connect(lifetime(), [this] { choose(true); });
    cancel_btn_->pressed.connect(lifetime(), [this] { choose(false); });
}

void ConfirmDialog::confirm() { choose(true); }
void ConfirmDialog::cancel() { choose(false); }

void ConfirmDialog::set_cancel_visible(bool on) { cancel_btn_->set_visible(on); }

void ConfirmDialog::choose(bool ok) {
    // A second tap in the same frame (both buttons, or a double tap) counts once.
    if (chosen_ && close_on_choice) return;
    chosen_ = true;
    // The signals below are members, so this relies on queue_free() not deleting the dialog at
    // once.
    if (close_on_choice) queue_free();
    if (ok) confirmed.emit();
    else cancelled.emit();
}

bool ConfirmDialog::activate_default() {
    // False tells the caller that nothing was confirmed, so a disabled or hidden button cannot be
    // bypassed.
    if (ok_->disabled() || !ok_->is_visible_in_tree()) return false;
    confirm();
    return true;
}

bool ConfirmDialog::gui_input(const InputEvent& e) {
    if (!e.is_pointer()) return false;
    // Only a press outside the panel cancels, and only with cancel_on_veil set; other pointer
    // events are swallowed without effect.
    if (e.is_press() && cancel_on_veil && !panel_->global_rect().contains(e.pos)) cancel();
    return true;  // nothing below a modal dialog gets a touch
}

void ConfirmDialog::draw(Canvas& canvas) {
    if (veil.a > 0) canvas.fill_rect(Rect({0, 0}, size()), veil);
}

}  // namespace tw
