#pragma once
// CityTutorial: the advisor who walks a new player through the first seven
// steps (lumber mill, quarry, town hall 3, barracks, troops, the map, an
// alliance). A dialog above the tab bar shows the current step with a button
// to skip the lot, and a bobbing arrow points at the building or tab to use.
//
// It watches nothing itself: its host (the city screen) starts it once a game
// state is held, asks it to evaluate after every state change, forwards the
// shell's tab changes and tells it where each building stands. It lives on
// the UI overlay, under every dialog placed there, and lets touches through
// everywhere but on its dialog. It never covers what it does not speak of:
// while a building sheet is shown it steps aside, and over another tab only
// the arrow to a tab stays (the dialog and an arrow to a building wait for
// the city). Progress is kept by the server: every advance is posted, and the
// stored step comes back in the player's tutorialStep.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/tween.hpp"

namespace tw {

class Button;
class ConfirmDialog;
class Label;
class MotionSlot;
class PanelContainer;

class CityTutorial : public Control {
public:
    struct StepDef {
        const char* text_key;
        const char* kind;  // "plot" or "tab"
        const char* id;    // building type or tab id
    };
    static constexpr std::array<StepDef, 7> STEPS{{
        {"tutorial.lumberMill", "plot", "lumberMill"},
        {"tutorial.quarry", "plot", "quarry"},
        {"tutorial.townHall", "plot", "townHall"},
        {"tutorial.barracks", "plot", "barracks"},
        {"tutorial.train", "plot", "barracks"},
        {"tutorial.map", "tab", "map"},
        {"tutorial.alliance", "tab", "alliance"},
    }};
    static constexpr int FINISHED = static_cast<int>(STEPS.size());
    // The shell's tab order, which places the pointer over a tab.
    static constexpr std::array<const char*, 5> TAB_ORDER{"city", "map", "alliance", "events", "shop"};

    // Dialog placement: inset from the sides, its height, and its bottom edge
    // above the bottom of the visible area (plus the bottom safe inset).
    static constexpr float DIALOG_SIDE = 24;
    static constexpr float DIALOG_HEIGHT = 260;
    static constexpr float DIALOG_BOTTOM = 150 + 16;
    static constexpr float TEXT_MIN_HEIGHT = 110;
    static constexpr float SHOW_SLIDE = 80;
    static constexpr double SHOW_SECONDS = 0.3;
    static constexpr float END_SLIDE = 120;
    static constexpr double END_SECONDS = 0.25;
    static constexpr double DONE_TOAST_SECONDS = 3.5;
    // The pointer above a tab stands this far above the bottom of the
    // visible area (the tab bar's height), plus the bottom safe inset.
    static constexpr float TAB_POINTER_RISE = 150;
    // Under every dialog and toast on the overlay.
    static constexpr int Z_INDEX = -1;
    static constexpr double RETURN_FADE_S = 0.2;

    // Where on the overlay (window coordinates) a building's arrow points, or
    // nullopt while the building is out of view.
    using PlotLocator = std::function<std::optional<Vec2>(std::string_view building)>;

    CityTutorial();
    ~CityTutorial() override;

    // Reads the stored step and begins, or stays finished (nothing shown).
    void start();
    // Advances when the current step is done (at most one step per call).
    void evaluate();
    // The shell opened a tab: the map tab completes the map step. The tab
    // shown also decides what of the tutorial may show (the city until told).
    void notify_tab_opened(const std::string& tab_id);
    // The host's way to find a building on the screen; the arrow follows it every frame.
    void set_plot_locator(PlotLocator locate) { locate_ = std::move(locate); }
    // {"kind", "id"} of the current step; an empty object when not running.
    Json current_target() const;
    // Places the pointer over a point in overlay (window) coordinates.
    void point_at(Vec2 pos);
    void advance();
    // The skip button: asks first, on a dialog of the overlay.
    void ask_to_skip();
    // Ends at once, without celebration.
    void skip_tutorial();

    bool active() const { return active_; }
    int step() const { return step_; }

    // Whether the game state completes step `step` (steps outside 0..6 count as done).
    static bool step_done(int step);

    // --- Parts (tests, screenshots) ---------------------------------------------
    PanelContainer& dialog() const { return *dialog_; }
    Control& pointer() const { return *pointer_; }
    Label& text_label() const { return *text_; }
    Button& skip_button() const { return *skip_; }
    double running_time() const { return time_; }
    // The open question of the skip button, if any.
    ConfirmDialog* skip_dialog() const;
    // The band below the safe area, in overlay units (0 without one).
    float bottom_safe_inset() const;
    // The top of the dialog, above the tab bar (overlay units).
    float dialog_rest_top() const;
    // Whether the dialog, and the arrow, may show now (the sheet, the tab).
    bool dialog_allowed() const;
    bool pointer_allowed() const;

    void process(double dt) override;
    void layout_children() override;

private:
    void show_step();
    void end(bool celebrate);
    void post_step(int step);
    bool sheet_shown() const;
    // Shows or hides the dialog and the arrow as what lies below allows.
    void step_aside();
    // Listens to every building sheet's showing and hiding.
    void watch_sheets();
    // Where the arrow points now (overlay coordinates), if anywhere.
    std::optional<Vec2> target_point();
    Control* tab_button(const std::string& id);

    int step_ = 0;
    bool active_ = false;
    bool started_ = false;
    double time_ = 0;
    std::string shown_tab_ = "city";
    PlotLocator locate_;
    MotionSlot* slot_ = nullptr;
    PanelContainer* dialog_ = nullptr;
    Label* text_ = nullptr;
    Button* skip_ = nullptr;
    Control* pointer_ = nullptr;
    TweenPtr slide_;
    ConfirmDialog* skip_dialog_ = nullptr;
    std::weak_ptr<void> skip_dialog_alive_;
    std::vector<std::pair<Node*, std::weak_ptr<void>>> watched_;  // sheets listened to
    // The shell's button of the tab pointed at, found once per tab.
    std::string tab_id_;
    Control* tab_button_ = nullptr;
    std::weak_ptr<void> tab_button_alive_;
};

}  // namespace tw
