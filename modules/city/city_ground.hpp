#pragma once
// The still part of the city world: the grass, the river, the ring road, the
// decoration with their shadows, and the land around the city (CityLand). None of it moves, so it is painted once
// per zoom level into an off-screen picture at the screen's own resolution
// and then copied pixel for pixel every frame (a copy at the picture's own
// size costs a fraction of drawing scaled tiles and sprites). Panning only
// moves the copy; a new zoom paints the picture again once it has held for a
// frame, so a pinch, which changes the zoom every frame, draws directly
// instead of painting a picture per frame.
//
// The river's moving sheen is a node of its own above the ground (RiverSheen).

#include <array>
#include <memory>
#include <vector>

#include "modules/city/city_land.hpp"
#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/node.hpp"

namespace tw {

class Texture;

class CityGround : public Node {
  public:
    // Corners of the river, world units.
    static const std::array<Vec2, 14> RIVER;
    static const Color SHEEN;  // the copy's colour
    // The ring road, in order (drawn closed).
    static const std::array<Vec2, 7> ROAD;
    static constexpr float ROAD_WIDTH = 46;
    static constexpr float ROAD_EDGE_WIDTH = 54;
    // Above this many pixels on a side the picture is not kept and the ground
    // is drawn directly.
    static constexpr int MAX_CACHE_SIDE = 4096;

    CityGround();
    ~CityGround() override;

    // Off: always draw directly (benchmarks compare the two).
    void set_cache_enabled(bool on);
    bool cache_enabled() const { return cache_enabled_; }
    // Times the off-screen picture was painted (tests and benchmarks).
    int cache_paints() const { return paints_; }
    // Whether the last frame was drawn from the picture.
    bool drawn_from_cache() const { return from_cache_; }

    void draw(Canvas& canvas) override;

  private:
    struct Decor {
        std::shared_ptr<Texture> texture;
        Vec2 pos;
        float scale;
    };
    // `area`: the part of the world that is shown (woods outside it are skipped).
    void paint(Canvas& canvas, const Rect& area);

    CityLand land_;
    std::shared_ptr<Texture> grass_;
    std::vector<Decor> decor_;
    bool cache_enabled_ = true;
    std::shared_ptr<Texture> cache_;
    float cache_px_ = 0;             // pixels per world unit the picture was painted at
    int cache_w_ = 0, cache_h_ = 0;  // the part of the picture in use
    int paints_ = 0;
    float pending_px_ = 0;  // a new zoom seen last frame, painted once it holds
    bool from_cache_ = false;
};

// A copy of the river in white, faint, that drifts six units either side and
// back for ever, so the water seems to move. The ground already holds the
// copy at rest, so each frame only the strips where the moved copy differs
// from it are drawn: the bank it has crept over (lit) or uncovered (plain
// water), and the matching strip at the river's far side.
class RiverSheen : public Node {
  public:
    static constexpr float DRIFT = 6;
    static constexpr double DRIFT_SECONDS = 2.2;  // each way
    // The river's west and east banks, top to bottom.
    static const std::array<Vec2, 8> BANK;
    static const std::array<Vec2, 8> FAR_BANK;

    RiverSheen();
    float offset() const { return offset_; }
    void draw(Canvas& canvas) override;

  private:
    float offset_ = -DRIFT;
    std::array<Vec2, 2 * BANK.size()> strip_{};
};

}  // namespace tw
