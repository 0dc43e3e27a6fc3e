#pragma once
// MarchSprite: the moving marker of one march on the map, in world units in
// the world view's march layer. Three small spearmen in the player's banner
// colour bob along the way, a countdown stands above them, and a dashed route
// runs from home to the target with a dot on the target. On the way back the
// figures face home and their tint turns toward gold.
//
// The map screen sets it up once with the two ends of its route and moves it
// every frame (update_march); the bobbing is the marker's own per-frame step.

#include <array>
#include <string>

#include "platform/color.hpp"
#include "platform/node.hpp"

namespace tw {

class WorldSprite;
class WorldText;

class MarchSprite : public Node {
  public:
    static constexpr const char* FIGURE_IMAGE = "modules/battle/art/units/unit_01.png";
    static constexpr float FIGURE_SCALE = 0.5f;
    static constexpr float LABEL_SIZE = 18;
    static constexpr float DASH_EVERY = 22;
    static constexpr float DASH_LENGTH = 10;
    static constexpr float ROUTE_WIDTH = 3;
    static constexpr float TARGET_DOT = 6;
    static constexpr float BOB_SPEED = 8;  // radians of the bobbing phase per second
    // The share of gold mixed into the banner on the way back.
    static constexpr float RETURN_MIX = 0.4f;

    MarchSprite();
    ~MarchSprite() override;

    // The two ends of the route (world points) and the banner's tint.
    void setup(Vec2 home_world, Vec2 target_world, Color banner);
    // Moves the marker to `world_pos`, shows `label`, and turns it round when
    // `is_returning` changed.
    void update_march(Vec2 world_pos, const std::string& label, bool is_returning);
    // The world's zoom now (keeps the countdown readable).
    void set_view_zoom(float zoom);

    Vec2 home_world() const { return home_; }
    Vec2 target_world() const { return target_; }
    Color banner() const { return banner_; }
    bool returning() const { return returning_; }
    float bob_phase() const { return phase_; }
    const std::string& label_text() const;
    WorldSprite& figure(size_t i) const { return *figures_[i]; }
    // The figures' tint now.
    Color figure_tint() const;
    // The dashes of the route, as start and end points relative to the marker.
    size_t dash_count() const;

    void process(double dt) override;
    void draw(Canvas& canvas) override;

  private:
    Vec2 home_, target_;
    Color banner_ = WHITE;
    bool returning_ = false;
    float phase_ = 0;
    std::array<WorldSprite*, 3> figures_{};
    WorldText* label_ = nullptr;
};

}  // namespace tw
