#pragma once
// The kit gallery: one scrollable screen showing every standard control in
// its states, the drawing primitives, the easing curves as moving dots, a
// particle emitter and text samples (fallback symbols, Romanian letters,
// wrapping, ellipsis, outline), so that the toolkit can be judged by eye.
// It takes the look of whatever theme is applied when it is built.

#include <memory>

namespace tw {

class Control;

// A control that fills its parent with the gallery.
std::unique_ptr<Control> make_gallery();

}  // namespace tw
