#pragma once
// BuildingSheet: the panel that slides up over the lower part of the city
// screen when a building is tapped. It shows the building's name and level,
// what the building does now and at the next level, and either the way to
// build or upgrade it (cost, time and an action button, or the reason why not
// now) or, while it is under construction, a call for the alliance's help. At
// the barracks it also trains troops. The server decides every command; the
// sheet only checks affordability first and refreshes the game state after.
//
// One sheet lives as long as its city screen. Its content is thrown away and
// built again on every opening, after every command and when a command's
// reply arrives, so what it shows is always read fresh from the state store.
//
// The sheet itself covers its parent and lets touches through; only its panel
// takes them, so the city above the panel keeps working while it is open.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formulas.hpp"
#include "platform/color.hpp"
#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/signal.hpp"
#include "platform/tween.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

class BaseButton;
class Button;
class HBox;
class Label;
class MotionSlot;
class PanelContainer;
class ScrollView;
class Slider;
class VBox;

class BuildingSheet : public Control {
public:
    // Every sheet is in this group, so that overlays can keep clear of it.
    static constexpr const char* GROUP = "building_sheet";
    static constexpr std::array<const char*, 3> TROOPS{"spearmen", "cavalry", "archers"};
    // The sheet's texts in the theme's colours.
    static constexpr Color INK = palette::theme::INK;
    static constexpr Color DANGER = palette::theme::DANGER;
    static constexpr Color GOOD = palette::theme::GOOD;
    static constexpr Color WOOD = palette::theme::WOOD;
    static constexpr Color MUTED = palette::theme::MUTED;

    static constexpr float SLIDE_DISTANCE = 500;
    static constexpr double OPEN_SECONDS = 0.3;
    static constexpr double CLOSE_SECONDS = 0.25;
    static constexpr float SHAKE_AMOUNT = 8;
    static constexpr double SHAKE_SECONDS = 0.3;
    // The action button while the cost is not covered.
    static constexpr float UNCOVERED_OPACITY = 0.7f;
    static constexpr int TRAIN_MIN = 1, TRAIN_MAX = 50;
    static constexpr int DEFAULT_TRAIN_COUNT = 10;
    // The panel never takes more of its parent's height than this, so the
    // city stays in view above it; taller content scrolls.
    static constexpr float MAX_HEIGHT_FRACTION = 0.62f;
    // The panel reaches this far below its parent's bottom edge, so its
    // rounded lower corners are cut off by the city screen's clip.
    static constexpr float BOTTOM_BLEED = 28;

    BuildingSheet();
    ~BuildingSheet() override;

    // Shows the sheet for a building type (again, for a new type, when open).
    void open_for(const std::string& type);
    // Slides the sheet away; nothing happens when it is not open.
    void close();

    // A build, upgrade or training order was accepted and the state refreshed.
    Signal<std::string> action_done;
    // The sheet has finished sliding out.
    Signal<> closed;

    // --- State --------------------------------------------------------------
    bool is_open() const { return open_; }
    bool busy() const { return busy_; }
    const std::string& building_type() const { return type_; }
    const std::string& selected_troop() const { return selected_troop_; }
    int train_count() const { return train_count_; }

    // One resource of the shown upgrade cost.
    struct CostRow {
        std::string resource;
        Label* label = nullptr;
        double amount = 0;
    };
    const std::vector<CostRow>& cost_rows() const { return cost_rows_; }

    // --- Parts (tests, screenshots) -------------------------------------------
    PanelContainer& panel() const { return *panel_; }
    VBox& content() const { return *content_; }
    // The build or upgrade button, when shown.
    Button* action_button() const { return action_button_; }
    // Every button of the current content, the close button included.
    const std::vector<BaseButton*>& buttons() const { return buttons_; }

    // --- Rules, without a sheet ----------------------------------------------
    // What the building does at `level`: a production per hour, a capacity, a
    // defence bonus or the town hall's level; "" when it does nothing there.
    static std::string effect_value(const Json& def, std::string_view type, int64_t level);
    // Why a locked building cannot be built: the requirement still missing,
    // and the level that building stands at now.
    static std::string locked_text(const Json& def, const Json& levels);
    // What a cost still lacks, resource by resource, and how long until the
    // production covers it (or that it cannot: nothing produced, or more
    // than the storage holds); "" when the balance covers it.
    static std::string missing_text(const ResourceAmounts& cost, const ResourceAmounts& live,
                                    const ResourceAmounts& per_hour, double capacity);
    // While another building is under construction: which one, and for how long.
    static std::string busy_text(const std::string& building, int64_t end_ms, int64_t now_ms);
    // The most troops of that kind the balance pays for (at least 1, at most TRAIN_MAX).
    static int affordable_count(const Json& troop_def, const ResourceAmounts& live);
    // The unit cost of a troop, each resource's fractions dropped, times `count`.
    static ResourceAmounts training_cost(const Json& troop_def, int64_t count);
    // What a failed command toasts: the server's own text, or the offline text
    // when the error carries no message of the server's and the client is offline.
    static std::string error_text(const std::string& error, bool online);

    void layout_children() override;

private:
    void rebuild();
    void build_header();
    void build_effect();
    void build_trainer();
    void build_upgrade();
    void add_separator();
    Label* add_label(Control& parent, std::string text, float size, Color color);
    Button* add_button(Control& parent, std::string text);
    void add_cost_item(HBox& row, std::string_view resource, double amount, Label** out);

    void select_troop(const std::string& troop);
    void set_train_count(int count);
    void refresh_training_cost();
    void refresh_affordability(const ResourceAmounts& live);
    void refresh_notes(const ResourceAmounts& live);
    void set_busy(bool on);

    void on_build();
    void on_train();
    // Sends an order for this sheet's building with the sheet busy. When it is
    // taken: the confirmation sound, the `done_key` toast, a state refresh, then
    // `action_done` for that building and `then` on the sheet.
    void send_order(const std::string& path, Json body, const char* done_key,
                    void (BuildingSheet::*then)());
    void on_help();
    void refuse_uncovered();
    void fail(const std::string& error);

    float panel_height(float width) const;

    std::string type_;
    bool open_ = false;
    bool busy_ = false;
    std::string selected_troop_ = TROOPS[0];
    int train_count_ = DEFAULT_TRAIN_COUNT;
    std::vector<CostRow> cost_rows_;
    Button* action_button_ = nullptr;
    std::vector<BaseButton*> buttons_;
    std::vector<Button*> troop_buttons_;
    HBox* training_cost_ = nullptr;
    Label* count_label_ = nullptr;
    Label* missing_ = nullptr;        // what the upgrade's cost still lacks
    Label* train_missing_ = nullptr;  // what the training's cost still lacks
    Label* busy_note_ = nullptr;      // the other construction and its time left
    std::string busy_building_;
    int64_t busy_end_ms_ = 0;

    MotionSlot* dock_ = nullptr;
    PanelContainer* panel_ = nullptr;
    ScrollView* scroll_ = nullptr;
    VBox* content_ = nullptr;
    TweenPtr slide_;
    Connection ticked_conn_;
};

}  // namespace tw
