#pragma once
// The look the map's panels share: dark wood panels with a gold rim, gold
// titles, light text, and buttons in the theme's gold (the main action) or in
// the panel's own wood (closing, cancelling, the rows of a list).

#include <string>

#include "platform/canvas.hpp"
#include "platform/color.hpp"

namespace tw {

class Button;
class Control;
class Label;

namespace MapStyle {

inline constexpr float TITLE_SIZE = 40;
inline constexpr float TEXT_SIZE = 30;
inline constexpr float NOTE_SIZE = 26;
inline constexpr float BUTTON_SIZE = 32;
inline constexpr float BUTTON_HEIGHT = 84;
inline constexpr float PANEL_RADIUS = 22;

// The panels' box, with inner margins.
StyleBox panel_box();
// A label of the map's panels, added to `parent`.
Label* add_label(Control& parent, std::string text, float size, Color color);
// A button in the theme's gold (primary) or in the panel's wood.
Button* add_button(Control& parent, std::string text, bool primary);
// Gives a button the panel's wood look (rows of a list, secondary actions).
void wood_button(Button& b, Color text);

}  // namespace MapStyle
}  // namespace tw
