#pragma once
// A control drawn by a function: custom vector figures inside a layout. The
// function gets the canvas (in the control's local units) and the control.

#include <functional>

#include "platform/control.hpp"

namespace tw {

class DrawControl : public Control {
public:
    using DrawFn = std::function<void(Canvas&, const DrawControl&)>;
    explicit DrawControl(DrawFn fn = nullptr, Vec2 min_size = {});
    DrawFn on_draw;
    void draw(Canvas& canvas) override;
};

}  // namespace tw
