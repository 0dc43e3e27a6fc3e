#pragma once
// What every button shares: a press is a finger (or the left mouse button)
// going down on the control and coming up on it again. Coming up outside, a
// press taken over by a scroll view (a cancelled release), or a disabled
// control fire nothing. In toggle mode each press flips the pressed state.

#include "platform/themed_control.hpp"

namespace tw {

class BaseButton : public ThemedControl {
public:
    explicit BaseButton(std::string kind);

    Signal<> pressed;        // a completed press (after toggled in toggle mode)
    Signal<bool> toggled;    // toggle mode: the new pressed state
    Signal<> button_down;    // the finger or button went down on the control
    Signal<> button_up;      // that finger or button came up (anywhere, or was taken over)

    bool toggle_mode = false;
    // The toggle state. set_pressed does not emit unless asked to.
    bool is_pressed() const { return on_; }
    void set_pressed(bool on, bool notify = false);
    // Held down with the pointer still over the control.
    bool is_held() const { return held_ && inside_; }

    enum class State { Normal, Hover, Pressed, Disabled };
    // The look to draw: disabled, pressed (held, or toggled on), hovered, normal.
    State draw_state() const;

    // A press as a tap would give it (keyboard activation, scripts).
    void activate();

    bool gui_input(const InputEvent& e) override;
    void disabled_changed() override;
    void hover_changed(bool hovered) override;
    void focus_changed(bool focused) override;

private:
    void release_hold();
    bool held_ = false;
    bool inside_ = false;
    int source_ = 0;  // touch index + 1, or -1 for the mouse
    bool on_ = false;
};

}  // namespace tw
