/*
 * Hands each draw to a replaceable callback; an empty one draws nothing.
 */
#include "platform/draw_control.hpp"

namespace tw {

DrawControl::DrawControl(DrawFn fn, Vec2 min) : on_draw(std::move(fn)) {
    custom_min_size = min;
    mouse_filter = MouseFilter::Ignore;
}

void DrawControl::draw(Canvas& canvas) {
    if (on_draw) on_draw(canvas, *this);
}

}  // namespace tw
