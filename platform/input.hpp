#pragma once
// Input events in logical units (the 1080-wide portrait canvas). Touches and
// the mouse are separate sources: mouse events that SDL synthesises from
// touches (and touches synthesised from the mouse) are dropped at the source,
// so one physical drag is never delivered twice.

#include <string>

#include "platform/geometry.hpp"

namespace tw {

enum class InputType {
    TouchDown,
    TouchUp,
    TouchMove,
    MouseDown,
    MouseUp,
    MouseMove,
    Wheel,
    KeyDown,
    KeyUp,
    TextInput,
    TextEditing,  // an input method's text still being composed ("" when it ends)
};

struct InputEvent {
    InputType type = InputType::MouseMove;
    int index = 0;    // touch: finger index (0 = first finger down)
    int button = 1;   // mouse: 1 left, 2 middle, 3 right; motion: held-button mask (1 = left)
    Vec2 pos;         // window position, logical units
    Vec2 local;       // position in the receiving control's own coordinates (set on delivery)
    Vec2 relative;    // motion since the previous event of this source
    float wheel = 0;  // Wheel: steps, positive = up / away from the user
    std::string key;  // KeyDown/KeyUp: SDL key name ("Return", "Backspace", "Left", "V", …)
    bool ctrl = false, shift = false;
    bool repeat = false;  // KeyDown: the key's repeat while it is held
    std::string text;  // TextInput: UTF-8 text; TextEditing: the composition so far
    // TouchUp/MouseUp sent to a control whose press an ancestor took over
    // (gui_intercept): the gesture ended without a release on it, so a button
    // must not fire.
    bool cancelled = false;

    bool is_touch() const {
        return type == InputType::TouchDown || type == InputType::TouchUp ||
               type == InputType::TouchMove;
    }
    bool is_mouse() const {
        return type == InputType::MouseDown || type == InputType::MouseUp ||
               type == InputType::MouseMove || type == InputType::Wheel;
    }
    bool is_pointer() const { return is_touch() || is_mouse(); }
    bool is_press() const { return type == InputType::TouchDown || type == InputType::MouseDown; }
    bool is_release() const { return type == InputType::TouchUp || type == InputType::MouseUp; }
    bool is_motion() const { return type == InputType::TouchMove || type == InputType::MouseMove; }
    bool left_held() const { return type == InputType::MouseMove && (button & 1); }
};

}  // namespace tw
