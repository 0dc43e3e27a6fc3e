#pragma once
// CityTutorial: the advisor who walks a new player through the first seven
// steps (lumber mill, quarry, town hall 3, barracks, troops, the map, an
// alliance). A dialog above the tab bar shows the current step with a button
// to skip the lot, and a bobbing arrow points at the building or tab to use.
//
// It watches nothing itself: its host (the city screen) starts it once a game
// state is held, asks it to evaluate after every state change, forwards the
// shell's tab changes and tells it where the pointed-at building stands. It
// lives on the UI overlay, above every tab, and lets touches through
// everywhere but on its dialog. Progress is kept by the server: every advance
// is posted, and the stored step comes back in the player's tutorialStep.

#include <array>
#include <string>
#include <string_view>

#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/tween.hpp"

namespace tw {

class Button;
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
    // The pointer above a tab: its x is shifted left by this much from the
    // tab's centre, its y this far above the bottom.
    static constexpr float TAB_POINTER_SHIFT = 36;
    static constexpr float TAB_POINTER_RISE = 150;
    // While a building sheet is open the dialog stands this far above the
    // sheet's top instead of over it, so the sheet's buttons stay reachable.
    static constexpr float SHEET_GAP = 16;
    // How quickly the dialog follows that place (share of the way per second).
    static constexpr float LIFT_RATE = 14;

    CityTutorial();

    // Reads the stored step and begins, or stays finished (nothing shown).
    void start();
    // Advances when the current step is done (at most one step per call).
    void evaluate();
    // The shell opened a tab: the map tab completes the map step.
    void notify_tab_opened(const std::string& tab_id);
    // {"kind", "id"} of the current step; an empty object when not running.
    Json current_target() const;
    // Places the pointer over a point in overlay (window) coordinates.
    void point_at(Vec2 pos);
    void advance();
    // The skip button: ends at once, without celebration.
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
    // The band below the safe area, in overlay units (0 without one).
    float bottom_safe_inset() const;
    // The top of the dialog at rest, above the tab bar (overlay units).
    float dialog_rest_top() const;
    // Where the dialog's top is to stand now: at rest, or above an open
    // building sheet that would cover its place.
    float dialog_wanted_top() const;

    void process(double dt) override;
    void layout_children() override;

private:
    void show_step();
    void end(bool celebrate);
    void post_step(int step);

    int step_ = 0;
    bool active_ = false;
    bool started_ = false;
    double time_ = 0;
    float dialog_top_ = -1;  // where the dialog's top stands now (-1: not laid out yet)
    MotionSlot* slot_ = nullptr;
    PanelContainer* dialog_ = nullptr;
    Label* text_ = nullptr;
    Button* skip_ = nullptr;
    Control* pointer_ = nullptr;
    TweenPtr slide_;
};

}  // namespace tw
