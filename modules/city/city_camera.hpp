#pragma once
// The city view's camera: which world point stands at the middle of the
// screen and how many screen pixels one world unit takes. Zooming keeps the
// centre (it is about the middle of the screen, not about the fingers), and
// after every change the centre is pulled back so the view never shows past
// the land around the city. The smallest zoom is the one at which the land
// still covers the whole view, so the ground always reaches every edge of
// the screen, whatever its shape.

#include "platform/geometry.hpp"

namespace tw {

class CityCamera {
  public:
    // The zoom never goes below this, even where the land would cover the view.
    static constexpr float ZOOM_MIN = 0.42f;
    static constexpr float ZOOM_MAX = 1.5f;
    // Frames the city's width on the 1080-wide canvas; raised to the floor
    // where the view is so tall that the land would not cover it.
    static constexpr float ZOOM_START = 0.72f;

    // The world's middle.
    static Vec2 world_centre();
    // The land the camera may show, in world coordinates.
    static Rect land();
    // The smallest zoom for a view of this size: the land covers it.
    static float zoom_floor(Vec2 view_size);

    Vec2 centre = world_centre();
    float zoom = ZOOM_START;

    // The screen's own size in pixels; raises the zoom to the floor and clamps.
    void set_view_size(Vec2 size);
    Vec2 view_size() const { return view_; }
    float min_zoom() const { return zoom_floor(view_); }

    // z becomes z * f within the limits; then clamps.
    void zoom_by(float f);
    // The world follows a finger that moved `screen_step` pixels; then clamps.
    void pan_by(Vec2 screen_step);
    void clamp();

    Vec2 to_screen(Vec2 world) const { return (world - centre) * zoom + view_ / 2; }
    Vec2 to_world(Vec2 screen) const { return (screen - view_ / 2) / zoom + centre; }
    // The part of the world the view shows now.
    Rect visible() const { return {to_world({0, 0}), view_ / zoom}; }
    // Where the world's origin stands on the screen (the world layer's position).
    Vec2 world_origin_on_screen() const { return to_screen({0, 0}); }

  private:
    Vec2 view_;
};

}  // namespace tw
