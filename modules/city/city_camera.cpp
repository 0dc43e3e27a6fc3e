/*
 * Keeps the view inside the land: set_view_size, zoom_by and pan_by change the zoom or centre
 * first and call clamp() last, since the allowed range of the centre depends on half the view in
 * world units, view_ / 2 / zoom.
 */
#include "modules/city/city_camera.hpp"

#include <algorithm>

#include "modules/city/building_defs.hpp"

namespace tw {

namespace {
float clamp_axis(float c, float half_view, float lo_edge, float hi_edge) {
    float lo = lo_edge + half_view, hi = hi_edge - half_view;
    // The view is wider than the land on this axis; std::clamp is undefined for lo > hi, so the
    // land is centred instead.
    if (lo > hi) return (lo_edge + hi_edge) / 2;
    return std::clamp(c, lo, hi);
}
}  // namespace

Vec2 CityCamera::world_centre() { return {CityDefs::WORLD.x / 2, CityDefs::WORLD.y / 2}; }

Rect CityCamera::land() {
    return {-CityDefs::LAND_MARGIN.x, -CityDefs::LAND_MARGIN.y, CityDefs::LAND.x, CityDefs::LAND.y};
}

float CityCamera::zoom_floor(Vec2 view_size) {
    // A hair above cover, so rounding never leaves a pixel row of nothing.
    const float cover =
        std::max(view_size.x / CityDefs::LAND.x, view_size.y / CityDefs::LAND.y) * 1.0005f;
    return std::clamp(cover, ZOOM_MIN, ZOOM_MAX);
}

void CityCamera::set_view_size(Vec2 size) {
    view_ = size;
    zoom = std::clamp(zoom, min_zoom(), ZOOM_MAX);
    clamp();
}

void CityCamera::zoom_by(float f) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(f > 0)) return;
    zoom = std::clamp(zoom * f, min_zoom(), ZOOM_MAX);
    clamp();
}

void CityCamera::pan_by(Vec2 screen_step) {
    centre -= screen_step / zoom;
    clamp();
}

void CityCamera::clamp() {
    const Vec2 half = view_ / 2 / zoom;
    const Rect l = land();
    centre.x = clamp_axis(centre.x, half.x, l.x, l.x + l.w);
    centre.y = clamp_axis(centre.y, half.y, l.y, l.y + l.h);
}

}  // namespace tw
