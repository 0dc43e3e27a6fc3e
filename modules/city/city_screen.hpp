#pragma once
// The city tab: the player's city as a small world that pans and zooms under
// one and two fingers (or mouse drag and wheel), with its seven building plots
// and ambient life. It turns every new game state into the look of each plot,
// celebrates each construction that has just finished, opens the building
// sheet for a tapped building, and hosts the city tutorial (creates it on the
// overlay, starts it, re-evaluates it on state changes, forwards the shell's
// tab changes and tells it where the building it points at stands).
//
// Tree, bottom to top: the world view (the camera-transformed world: ground,
// river sheen, plots, ambient life), the input layer that catches every
// pointer event for the gestures, the zoom buttons (for a mouse or one hand)
// and the building sheet.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "modules/city/city_camera.hpp"
#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/signal.hpp"

namespace tw {

struct PlotViewState;
class AmbientLife;
class BuildingPlot;
class BuildingSheet;
class CityGround;
class CityTutorial;
class ZoomButtons;

class CityScreen : public Control {
  public:
    static constexpr double PRODUCTION_SECONDS = 3;
    // The rising production numbers' size in world units (kept readable on the screen).
    static constexpr float GAIN_SIZE = 26;
    // Movement in one step beyond which a press is a drag, not a tap (pixels).
    static constexpr float DRAG_THRESHOLD = 6;
    // A press held longer than this is no tap (seconds).
    static constexpr double TAP_MAX_SECONDS = 0.6;
    static constexpr float WHEEL_FACTOR = 1.1f;
    // The tutorial's arrow points this far above a building's centre (world units).
    static constexpr float POINTER_ABOVE = 90;

    CityScreen();
    ~CityScreen() override;

    // --- Inspection (tests, screenshots) ---------------------------------
    CityCamera& camera() { return camera_; }
    Node& world() const { return *world_; }
    CityGround& ground() const { return *ground_; }
    AmbientLife& ambient() const { return *ambient_; }
    Control& input_layer() const { return *input_; }
    ZoomButtons& zoom_buttons() const { return *zoom_; }
    BuildingPlot* plot(std::string_view type) const;
    BuildingSheet& sheet() const { return *sheet_; }
    // The tutorial on the overlay (nullptr once it is gone, or without an overlay).
    CityTutorial* tutorial() const;
    bool dragging() const { return dragging_; }

    // Zooms by a factor about the screen centre, within the limits (wheel and pinch).
    void zoom_by(float f);
    // Sends the production numbers now (the 3-second timer calls it).
    void show_production();
    // The gesture handling of the input layer.
    bool handle_input(const InputEvent& e);
    // Where the tutorial's arrow points for a building: 90 units above it, in
    // window coordinates; nullopt while that point is outside the screen.
    std::optional<Vec2> pointer_target(std::string_view type) const;
    // Whether a definition is unlocked at these levels, and what its lock names.
    static PlotViewState unlock_view(const Json& def, const Json& levels);

  private:
    void apply_camera();
    void handle_state();
    void relabel();
    void on_resources_ticked();
    void connect_shell();
    // Gestures.
    void finger_down(int index, Vec2 pos);
    void finger_up(int index, Vec2 pos);
    void finger_moved(int index, Vec2 pos);
    void pan_to(Vec2 pos);
    void tap_at(Vec2 screen_pos);
    float pinch_distance() const;

    CityCamera camera_;
    Control* view_ = nullptr;  // the world view control
    Node* world_ = nullptr;
    CityGround* ground_ = nullptr;
    AmbientLife* ambient_ = nullptr;
    Control* input_ = nullptr;
    ZoomButtons* zoom_ = nullptr;
    BuildingSheet* sheet_ = nullptr;
    CityTutorial* tutorial_ = nullptr;  // lives on the overlay
    std::weak_ptr<void> tutorial_alive_;
    std::map<std::string, BuildingPlot*, std::less<>> plots_;
    // Whether each building was under construction in the last state handled.
    std::map<std::string, bool, std::less<>> was_building_;
    bool tutorial_started_ = false;

    // Gesture record: touches down in the order they went down.
    std::vector<std::pair<int, Vec2>> touches_;
    Vec2 down_pos_;
    double down_time_ = 0;
    Vec2 last_pan_;
    float last_pinch_ = 0;
    bool dragging_ = false;
    bool mouse_down_ = false;

    Timer production_timer_{PRODUCTION_SECONDS, true};
    Connections conns_;
};

}  // namespace tw
