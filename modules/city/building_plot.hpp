#pragma once
// One building of the city view: its sprite and shadow, chimney smoke and a
// pennant where it has them, and the overlays of its state (locked, free to
// build, built at a level, under construction with scaffold, dust, progress
// bar and countdown). It decides nothing about the game: the city screen works
// out a PlotViewState from the game state and hands it over, refreshes the
// progress four times a second, hit-tests taps against world_rect() and tells
// the plot when it was tapped or when a construction has just finished.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/city/building_defs.hpp"
#include "platform/geometry.hpp"
#include "platform/node.hpp"
#include "platform/signal.hpp"

namespace tw {

class Label;
class Particles;
class ProgressBar;
class WorldSprite;
class WorldText;

// What a plot shows, as the city screen works it out from the game state.
struct PlotViewState {
    int64_t level = 0;               // 0 = not built
    bool unlocked = false;           // its unlock requirements are met
    int64_t unlock_th = 1;           // town hall level that unlocks it
    // The requirement the lock names when it is not the town hall's: a
    // building id and its level ("" names the town hall at unlock_th).
    std::string unlock_building;
    int64_t unlock_level = 0;
    bool building = false;           // a construction of it is running
    std::optional<int64_t> ends_at;  // ServerTimeMs; absent: the time of the call
    int64_t duration_s = 1;          // length of the running construction
};

class BuildingPlot : public Node {
  public:
    static constexpr std::string_view PARTICLE_DIR =
        "assets/quillon/quillon_particle-pack/PNG (Transparent)/";
    // Opacity of the sprite under construction and while free to build.
    static constexpr float BUILDING_OPACITY = 0.65f;
    static constexpr float FREE_OPACITY = 0.28f;
    // Opacity of the sprite before the first view (nothing known yet).
    static constexpr float UNKNOWN_OPACITY = 0.4f;
    // The tap area reaches this far above the drawn sprite (roof and pennant).
    static constexpr float TAP_HEADROOM = 20;

    BuildingPlot();
    ~BuildingPlot() override;

    // Stores the type and its definition, moves to its place and builds the
    // visual elements. Called once, before the plot joins the world.
    void setup(std::string_view building_type);
    const std::string& type() const { return type_; }
    const CityDefs::BuildingDef& def() const { return *def_; }

    // Shows a view record (the only thing that changes the plot's state).
    void render(const PlotViewState& view);
    // While a construction runs, moves the progress bar and the countdown to `now_ms`.
    void tick(int64_t now_ms);
    // Tap feedback (squash and sound), then `tapped`.
    void on_tapped();
    // A construction has just finished: full colour, a jump, sparks and the new level rising.
    void celebrate();
    // The tap area in world coordinates.
    Rect world_rect() const;
    // The world's zoom now: the plot's texts keep their size on the screen.
    void set_view_zoom(float zoom);
    // A text that rises from `at` (plot units) and fades: its size is
    // `world_size` in world units, never below the smallest readable size on
    // the screen, outlined so it reads on grass and roofs alike.
    Label* float_text(Vec2 at, const std::string& text, Color color, float world_size, float rise);
    // What the lock label says for a view: the requirement still missing.
    static std::string lock_text(const PlotViewState& v);

    Signal<std::string> tapped;

    // --- Inspection (tests, screenshots) ---------------------------------
    const PlotViewState& view() const { return view_; }
    WorldSprite& sprite() const { return *sprite_; }
    WorldSprite& shadow() const { return *shadow_; }
    WorldText& level_badge() const { return *badge_; }
    WorldText& lock_label() const { return *lock_; }
    Label& plus_sign() const { return *plus_; }
    Node& scaffold() const { return *scaffold_; }
    ProgressBar& progress_bar() const { return *progress_; }
    WorldText& countdown() const { return *countdown_; }
    Particles* smoke() const { return smoke_; }  // nullptr where the building has none
    Particles& dust() const { return *dust_; }
    Node* pennant() const { return pennant_; }  // nullptr where the building has none

  private:
    void refresh_progress(int64_t now_ms);

    std::string type_;
    const CityDefs::BuildingDef* def_;
    PlotViewState view_;

    WorldSprite* shadow_ = nullptr;
    WorldSprite* sprite_ = nullptr;
    Particles* smoke_ = nullptr;
    Node* pennant_ = nullptr;
    WorldText* badge_ = nullptr;
    WorldText* lock_ = nullptr;
    Label* plus_ = nullptr;
    Node* scaffold_ = nullptr;
    Particles* dust_ = nullptr;
    ProgressBar* progress_ = nullptr;
    WorldText* countdown_ = nullptr;
    float zoom_ = 1;
};

}  // namespace tw
