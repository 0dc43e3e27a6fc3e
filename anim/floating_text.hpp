#pragma once
// A label that rises from a point and fades away by itself: gains, level-ups.
// It lives 2.0 s: it rises for 1.0 s while growing to 1.2 over the first
// 0.2 s, shrinks back to 1 over 0.2 s, rests 0.4 s, fades out over 0.4 s and
// removes itself (cubic ease-out throughout). Its top-left corner is placed at
// the given point and it scales about that corner.

#include <string>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

class Label;
class Node;

namespace FloatingText {

inline constexpr Color DEFAULT_COLOR = palette::motion::FLOATING_TEXT;
inline constexpr float DEFAULT_SIZE = 34;
inline constexpr float DEFAULT_RISE = 70;
inline constexpr double LIFETIME_SECONDS = 2.0;
// Above ordinary siblings.
inline constexpr int Z_INDEX = 100;

// Creates the label on `parent` at `pos`, starts its motion and gives it back
// (owned by `parent`; it frees itself at the end).
Label* spawn(Node& parent, Vec2 pos, const std::string& text, Color color = DEFAULT_COLOR,
             float size = DEFAULT_SIZE, float rise = DEFAULT_RISE);

}  // namespace FloatingText
}  // namespace tw
