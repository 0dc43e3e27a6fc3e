#pragma once
// A rectangle of one colour (backgrounds, veils, swatches), optionally rounded.

#include "platform/control.hpp"

namespace tw {

class ColorRect : public Control {
public:
    explicit ColorRect(Color color = WHITE, float radius = 0);
    Color color;
    float radius;
    void set_color(Color c) { color = c; queue_redraw(); }
    void draw(Canvas& canvas) override;
};

}  // namespace tw
