/*
 * Turns a centre and zoom into the position and scale of the world node. Camera setters, layout
 * and resizing all end in apply, which redraws and emits camera_changed only if the node's
 * transform really changes.
 */
#include "platform/camera_view.hpp"

namespace tw {

CameraView::CameraView() {
    clip_contents = true;
    // The world's own controls (icons) still take input; the view itself does not.
    mouse_filter = MouseFilter::Ignore;
    world_ = add<Node>();
    world_->name = "world";
    resized_ = resized.connect([this] { apply(); });
}

void CameraView::set_camera(Vec2 center, float zoom) {
    // Written this way round so that NaN is refused along with zero and negatives.
    if (!(zoom > 0)) return;
    if (center == center_ && zoom == zoom_) return;
    center_ = center;
    zoom_ = zoom;
    apply();
}

Vec2 CameraView::offset() const { return size() * 0.5f - center_ * zoom_; }

void CameraView::set_offset(Vec2 offset, float zoom) {
    if (!(zoom > 0)) return;
    // Inverse of offset(): width 800, zoom 2 and offset 200 give centre (400 - 200) / 2 = 100.
    set_camera((size() * 0.5f - offset) / zoom, zoom);
}

Rect CameraView::visible_world_rect() const {
    Vec2 a = screen_to_world({0, 0}), b = screen_to_world(size());
    return {a, b - a};
}

void CameraView::layout_children() {
    Control::layout_children();
    apply();
}

void CameraView::apply() {
    Vec2 off = offset();
    if (world_->position == off && world_->scale == Vec2(zoom_, zoom_)) return;
    world_->position = off;
    world_->scale = {zoom_, zoom_};
    queue_redraw();
    camera_changed.emit();
}

}  // namespace tw
