#pragma once
// The city view's camera: which world point stands at the middle of the
// screen and how many screen pixels one world unit takes. Zooming keeps the
// centre (it is about the middle of the screen, not about the fingers), and
// after every change the centre is pulled back so the view never shows past
// the world's edge; on an axis where the view is larger than the world the
// world is simply centred.

#include "platform/geometry.hpp"

namespace tw {

class CityCamera {
  public:
    static constexpr float ZOOM_MIN = 0.42f;
    static constexpr float ZOOM_MAX = 1.5f;
    static constexpr float ZOOM_START = 0.72f;

    // The world's middle.
    static Vec2 world_centre();

    Vec2 centre = world_centre();
    float zoom = ZOOM_START;

    // The screen's own size in pixels; clamps.
    void set_view_size(Vec2 size);
    Vec2 view_size() const { return view_; }

    // z becomes z * f within the limits; then clamps.
    void zoom_by(float f);
    // The world follows a finger that moved `screen_step` pixels; then clamps.
    void pan_by(Vec2 screen_step);
    void clamp();

    Vec2 to_screen(Vec2 world) const { return (world - centre) * zoom + view_ / 2; }
    Vec2 to_world(Vec2 screen) const { return (screen - view_ / 2) / zoom + centre; }
    // Where the world's origin stands on the screen (the world layer's position).
    Vec2 world_origin_on_screen() const { return to_screen({0, 0}); }

  private:
    Vec2 view_;
};

}  // namespace tw
