/*
 * Fills the control's own area with its colour, rounded when radius is positive, and skips
 * invisible colours.
 */
#include "platform/color_rect.hpp"

#include "platform/canvas.hpp"

namespace tw {

ColorRect::ColorRect(Color c, float r) : color(c), radius(r) {}

void ColorRect::draw(Canvas& canvas) {
    if (color.a <= 0) return;
    Rect r({0, 0}, size());
    if (radius > 0) canvas.rounded_rect(r, radius, color);
    else canvas.fill_rect(r, color);
}

}  // namespace tw
