/*
 * Turns pointer and key input into presses. gui_input() follows one hold from a press to the
 * release of the same source, and a release over the button goes on to activate(), which a key
 * reaches directly. held_, inside_ and source_ describe that hold; release_hold() ends it, so
 * listeners get button_up before toggled and pressed.
 */
#include "platform/base_button.hpp"

namespace tw {
namespace {

// Touch index 0 gives 1, so no finger counted from 0 can match the mouse's -1.
int source_of(const InputEvent& e) { return e.is_touch() ? e.index + 1 : -1; }

}  // namespace

BaseButton::BaseButton(std::string kind) : ThemedControl(std::move(kind)) { focus_mode = FocusMode::Click; }

// Setting the current value again emits nothing, and pressed is not emitted here at all.
void BaseButton::set_pressed(bool on, bool notify) {
    if (on == on_) return;
    on_ = on;
    queue_redraw();
    if (notify) toggled.emit(on_);
}

BaseButton::State BaseButton::draw_state() const {
    if (disabled()) return State::Disabled;
    if (is_held() || (toggle_mode && on_)) return State::Pressed;
    if (hovered()) return State::Hover;
    return State::Normal;
}

void BaseButton::activate() {
    if (disabled()) return;
    // The handlers may free this button (queue_free is deferred, so it lives
    // through them); the toggle state changes before anyone hears of it.
    if (toggle_mode) {
        on_ = !on_;
        queue_redraw();
        toggled.emit(on_);
    }
    pressed.emit();
}

// The hold is cleared before button_up goes out, so a handler that disables the button cannot emit
// it twice.
void BaseButton::release_hold() {
    if (!held_) return;
    held_ = false;
    inside_ = false;
    queue_redraw();
    button_up.emit();
}

bool BaseButton::gui_input(const InputEvent& e) {
    if (disabled() || e.type == InputType::Wheel) return false;
    if (e.type == InputType::KeyDown) {
        if (has_focus() && (e.key == "Return" || e.key == "Space" || e.key == "Keypad Enter")) {
            activate();
            return true;
        }
        return false;
    }
    if (e.is_press()) {
        if (held_) return true;  // a second finger on a held button does nothing
        if (e.type == InputType::MouseDown && e.button != 1) return false;
        held_ = true;
        inside_ = true;
        source_ = source_of(e);
        if (focus_mode == FocusMode::Click) grab_focus();
        queue_redraw();
        button_down.emit();
        return true;
    }
    // Moves and releases of other fingers while held are swallowed.
    if (!held_ || source_of(e) != source_) return held_ && e.is_pointer();
    if (e.is_motion()) {
        bool in = has_point(e.local);
        if (in != inside_) {
            inside_ = in;
            queue_redraw();
        }
        return true;
    }
    if (e.is_release()) {
        if (e.type == InputType::MouseUp && e.button != 1) return true;
        // Decided before the button_up handlers run; if one disables the button, activate() still
        // drops the press.
        bool fire = !e.cancelled && has_point(e.local);
        release_hold();
        if (fire) activate();
        return true;
    }
    return false;
}

void BaseButton::disabled_changed() {
    // gui_input() ignores a disabled button's events, so the hold must end here, without a press.
    if (disabled()) release_hold();
    queue_redraw();
}

void BaseButton::hover_changed(bool) { queue_redraw(); }
void BaseButton::focus_changed(bool) { queue_redraw(); }

}  // namespace tw
