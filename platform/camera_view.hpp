#pragma once
// A control that shows a 2D world through a camera: the world is a subtree
// (world()) in world units, drawn inside the control's rectangle (clipped) at
// `zoom` control units per world unit, with the world point `center` at the
// control's centre. Worlds that pan and zoom (the city, the map, the replay
// field) put their layers under world(); a layer that only changes with the
// camera can be a CachedLayer.
//
// The camera can also be read and set as an offset: the control point where
// the world's origin is drawn (control point = world point * zoom + offset).

#include "platform/control.hpp"

namespace tw {

class CameraView : public Control {
  public:
    CameraView();

    // The root of the world; its transform is the camera (do not move it yourself).
    Node* world() const { return world_; }

    void set_camera(Vec2 center, float zoom);
    void set_center(Vec2 center) { set_camera(center, zoom_); }
    void set_zoom(float zoom) { set_camera(center_, zoom); }
    Vec2 center() const { return center_; }
    float zoom() const { return zoom_; }
    Vec2 offset() const;
    void set_offset(Vec2 offset, float zoom);

    // Conversions between world points and points of this control.
    Vec2 world_to_screen(Vec2 world) const { return world * zoom_ + offset(); }
    Vec2 screen_to_world(Vec2 local) const { return (local - offset()) / zoom_; }
    // The world rectangle the control shows.
    Rect visible_world_rect() const;

    Signal<> camera_changed;  // after any change of centre, zoom or size

  protected:
    void layout_children() override;

  private:
    void apply();

    Node* world_;
    Vec2 center_;
    float zoom_ = 1;
    Connection resized_;
};

}  // namespace tw
