#include "modules/city/city_camera.hpp"

#include <algorithm>

#include "modules/city/building_defs.hpp"

namespace tw {

namespace {
float clamp_axis(float c, float half_view, float extent) {
    float lo = half_view, hi = extent - half_view;
    if (lo > hi) return extent / 2;
    return std::clamp(c, lo, hi);
}
}  // namespace

Vec2 CityCamera::world_centre() { return {CityDefs::WORLD.x / 2, CityDefs::WORLD.y / 2}; }

void CityCamera::set_view_size(Vec2 size) {
    view_ = size;
    clamp();
}

void CityCamera::zoom_by(float f) {
    if (!(f > 0)) return;
    zoom = std::clamp(zoom * f, ZOOM_MIN, ZOOM_MAX);
    clamp();
}

void CityCamera::pan_by(Vec2 screen_step) {
    centre -= screen_step / zoom;
    clamp();
}

void CityCamera::clamp() {
    Vec2 half = view_ / 2 / zoom;
    centre.x = clamp_axis(centre.x, half.x, CityDefs::WORLD.x);
    centre.y = clamp_axis(centre.y, half.y, CityDefs::WORLD.y);
}

}  // namespace tw
