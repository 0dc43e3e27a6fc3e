#pragma once
// WorldView draws the 50 x 50 tile world and carries everything that stands
// on it. It owns the map's camera, a zoom and a pan offset (the screen point
// where the world's origin is drawn: screen = world * zoom + offset), clamps
// the pan so the world can be dragged at most PAN_MARGIN pixels past an edge,
// converts between screen points and tiles, and holds the two layers in which
// the map screen puts one icon per entity ("Icons") and one marker per march
// ("Marches", drawn above the icons). Both move and scale with the map.
//
// The terrain only changes with the camera: it is drawn (the tiles in view and
// one more on every side) into an off-screen picture when the camera or the
// viewport changes and copied on every other frame. Icons outside the view
// are hidden, so they neither draw nor animate.

#include "modules/map/map_math.hpp"
#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class CachedLayer;
class MapTerrain;

class WorldView : public Control {
  public:
    static constexpr float TILE = 112;
    static constexpr float MIN_ZOOM = 0.35f;
    static constexpr float MAX_ZOOM = 2.2f;
    static constexpr float START_ZOOM = 0.7f;
    static constexpr float PAN_MARGIN = 160;
    static constexpr Vec2 DEFAULT_VIEWPORT{1080, 1600};

    WorldView();
    ~WorldView() override;

    // --- Camera --------------------------------------------------------------
    // The map screen's size in screen pixels; redraws (the pan is clamped again).
    void set_viewport_size(Vec2 size);
    // The centre of the tile at the middle of the viewport, then clamped.
    void center_on_tile(int tx, int ty);
    // Moves the map by a screen-pixel motion, then clamps.
    void pan_by(Vec2 delta);
    // Multiplies the zoom (within the limits) keeping the world point under
    // `screen_focus` in place; nothing at all happens when the zoom is already
    // at the limit it would pass.
    void zoom_at(float factor, Vec2 screen_focus);

    MapMath::Tile screen_to_tile(Vec2 screen_point) const;
    Vec2 tile_to_screen(int tx, int ty) const;
    Vec2 screen_to_world(Vec2 screen_point) const { return (screen_point - offset_) / zoom_; }

    float zoom() const { return zoom_; }
    Vec2 offset() const { return offset_; }
    Vec2 viewport_size() const { return viewport_; }
    // The tiles the terrain draws: those under the viewport, one more on each side.
    MapMath::TileRect drawn_tiles() const;

    // After every change of the camera or the viewport.
    Signal<> camera_changed;

    // --- Layers ----------------------------------------------------------------
    Node& icons_layer() const { return *icons_; }
    Node& marches_layer() const { return *marches_; }
    // Shows the icons in view and hides the others (after icons are added).
    void update_culling();

    // --- Terrain picture (tests, benchmarks) -------------------------------------
    // Off: the terrain is drawn directly every frame.
    void set_terrain_cached(bool on);
    bool terrain_cached() const { return cached_; }
    // Times the terrain was drawn (into the picture, or directly).
    int terrain_draws() const;

  private:
    void clamp();
    void changed();

    Vec2 viewport_ = DEFAULT_VIEWPORT;
    Vec2 offset_;
    float zoom_ = START_ZOOM;
    Node* world_ = nullptr;
    CachedLayer* cache_ = nullptr;
    MapTerrain* terrain_ = nullptr;
    Node* icons_ = nullptr;
    Node* marches_ = nullptr;
    bool cached_ = true;
};

}  // namespace tw
