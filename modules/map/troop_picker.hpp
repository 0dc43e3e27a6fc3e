#pragma once
// TroopPicker: the panel in the middle of the map where the player chooses
// how many spearmen, cavalry and archers to send against a target. It shows
// the target, the counter rule, one slider per troop type (from 0 to what is
// at home), the estimated travel time, an error line and the cancel and
// march buttons. March is enabled only while at least one troop is chosen,
// and never while a request is on its way. It reports the choice; the map
// screen sends the attack and hides the picker.

#include <array>
#include <functional>
#include <string>

#include "modules/map/map_documents.hpp"
#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
class Label;
class PanelContainer;
class Slider;

class TroopPicker : public Control {
  public:
    static constexpr float MIN_WIDTH = 620;
    static constexpr float MAX_WIDTH = 960;
    static constexpr float SIDE_MARGIN = 24;
    static constexpr float DISABLED_OPACITY = 0.5f;

    TroopPicker();

    // A new target: every slider back at 0, limited to what is available.
    void setup(const std::string& target_name, const TroopArray& available,
               int64_t est_travel_seconds);
    void show_error(const std::string& text);
    void set_busy(bool busy);

    // When set, the travel line follows the choice: the seconds it gives for
    // the troops chosen (or, with none chosen, for those at home).
    std::function<int64_t(const TroopArray&)> estimate;

    Signal<const TroopArray&> confirmed;
    Signal<> cancelled;

    // --- State and parts (tests, screenshots) ------------------------------------
    TroopArray selection() const;
    int64_t total() const;
    bool busy() const { return busy_; }
    const TroopArray& available() const { return available_; }
    Slider& slider(size_t i) const { return *sliders_[i]; }
    Label& value_label(size_t i) const { return *values_[i]; }
    Label& title() const { return *title_; }
    Label& travel() const { return *travel_; }
    Label& error_label() const { return *error_; }
    Button& confirm_button() const { return *confirm_; }
    Button& cancel_button() const { return *cancel_; }
    PanelContainer& panel() const { return *panel_; }

    void layout_children() override;

  private:
    void show_travel(int64_t seconds);
    // After setup and every slider change: value texts, the travel line, the
    // march button, the error line.
    void apply_selection_rule();

    TroopArray available_{};
    bool busy_ = false;
    PanelContainer* panel_ = nullptr;
    Label* title_ = nullptr;
    Label* travel_ = nullptr;
    Label* error_ = nullptr;
    std::array<Slider*, 3> sliders_{};
    std::array<Label*, 3> values_{};
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
};

}  // namespace tw
