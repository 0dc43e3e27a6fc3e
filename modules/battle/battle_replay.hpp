#pragma once
// Plays a battle report as a short animated battle of 10 to 15 seconds. The
// server has fought the battle already; the replay only shows its outcome:
// two small armies march in from the sides (the attacker from the right, in
// blue; the defender from the left, in red, mirrored so both face the
// middle), charge, scuffle while the rounds land one after another on the
// schedule of ReplaySchedule (each round thins the ranks, flashes, raises
// dust, looses arrows and shakes the field), and a victory or defeat banner
// closes the show with the loot counted up.
//
// The replay covers its parent (the whole game, see open) and takes every
// pointer event, so nothing beneath it reacts while it is open. It stands on
// the back button's stack from its creation and leaves it when it goes, by
// any means. Its one per-frame step is process(), on while it plays and off
// once it has finished, so a finished replay with its banner costs nothing;
// everything else that moves is a tween or a particle burst of its own.
//
// Tree: backdrop, the battlefield (figures, then effects; the field is what
// shakes), the two counts, the banner and loot plates, and the buttons:
// skip (top right), replay and close (bottom middle).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/battle/battle_report.hpp"
#include "modules/battle/replay_schedule.hpp"
#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/tween.hpp"

namespace tw {

class BattleBackdrop;
class Button;
class CachedLayer;
class FieldSprite;
class HBox;
class Label;
class PanelContainer;
class Texture;

class BattleReplay : public Control {
  public:
    // The battlefield's origin on a 1080 x 1920 screen; a taller screen moves
    // it down by half of its extra height, so the battle stays centred.
    static constexpr float FIELD_Y = 900;
    static constexpr float REFERENCE_HEIGHT = 1920;

    // Armies: where figures stand, march in from and charge to (field units).
    static constexpr float FIGURE_SCALE = 0.9f;
    static constexpr float HOME_X = 420, COLUMN_STEP = 46;
    static constexpr float ROW_Y = -40, ROW_STEP = 54;
    static constexpr int ROWS = 3;
    static constexpr float START_OFFSET = 700;  // beyond the screen's edge
    static constexpr float CHARGE_X = 110;
    static constexpr double CHARGE_FROM = 0.75;  // of the intro
    static constexpr float JITTER = 4;
    // Shake: up to this many units, fading at this rate per second.
    static constexpr float SHAKE_UNITS = 14;
    static constexpr float SHAKE_DECAY = 2.5f;
    // A struck figure turns, drops and fades.
    static constexpr float FALL_ANGLE = 1.4f, FALL_DROP = 26;
    static constexpr double FALL_S = 0.4, FADE_S = 0.5;
    // A round's flash, dust and arrows.
    static constexpr float FLASH_FROM = 0.2f, FLASH_TO = 0.6f;
    static constexpr double FLASH_S = 0.25;
    static constexpr int DUST_AMOUNT = 16;
    static constexpr double DUST_LIFE = 0.8, DUST_REMOVE_S = 1.2;
    static constexpr int ARROWS = 5;
    static constexpr float ARROW_SCALE = 0.12f, ARROW_RISE = 160;
    static constexpr double ARROW_S = 0.5;
    // Rounds that land closer together than this (a report of a great many
    // rounds) still thin the ranks and shake the field, but raise no new
    // effects, so the field never fills with them.
    static constexpr double EFFECT_GAP_S = 0.3;
    // The outcome.
    static constexpr float BANNER_SIZE = 110, BANNER_FROM = 0.3f;
    static constexpr double BANNER_S = 0.5, LOOT_COUNT_S = 1.0;
    static constexpr float COUNT_SIZE = 44, LOOT_SIZE = 40, BUTTON_SIZE = 36;

    static constexpr const char* ATTACKER = "attacker";
    static constexpr const char* DEFENDER = "defender";

    // The picture of a troop type; any other type is drawn as a spearman.
    static const char* unit_texture(std::string_view troop_type);

    // Opens a replay of `report` on top of the whole game: over the main
    // shell when there is one, otherwise over `fallback` (the screen that
    // asks). It registers on the back button's stack, starts playing (or
    // shows the outcome at once when the player chose so in the settings),
    // and is given back. The map's reports list calls this with the answer of
    // GET /reports/{id}.
    static BattleReplay* open(Node& fallback, const Json& report);

    BattleReplay();
    ~BattleReplay() override;

    // Hands the report over and plays it from the start. May come before or
    // after the replay joins the tree.
    void setup(const Json& report);
    // Plays again from the start (the replay button).
    void restart();
    // Ends the battle at once with its last round's outcome and effects (the
    // skip button). Nothing happens once the battle has finished.
    void skip();
    // The outcome at once, without effects or motion (the setting to skip
    // replays): the survivors in formation, the banner, the loot.
    void show_result();
    // Removes the replay (the close and back buttons); the screen beneath shows again.
    void close();

    // --- Inspection (tests, screenshots) ---------------------------------
    struct Figure {
        FieldSprite* node = nullptr;
        std::string type;
        Vec2 home, charge;
        bool dead = false;
    };
    bool has_report() const { return has_report_; }
    const BattleReport& report() const { return report_; }
    const ReplaySchedule::Schedule& schedule() const { return schedule_; }
    bool playing() const { return playing_; }
    bool finished() const { return finished_; }
    double time() const { return t_; }
    int64_t last_landed() const { return last_landed_; }
    float shake_strength() const { return shake_; }
    const std::vector<Figure>& figures(bool attacking) const {
        return attacking ? attackers_ : defenders_;
    }
    int alive(bool attacking) const;
    Vec2 field_origin() const { return origin_; }
    Node& field() const { return *field_; }
    Node& effects() const { return *fx_; }
    Label& count_label(bool attacking) const;
    Label& banner() const { return *banner_; }
    Label& loot_line() const { return *loot_; }
    Control& banner_plate() const;
    Control& loot_plate() const;
    Button& skip_button() const { return *skip_; }
    Button& replay_button() const { return *replay_; }
    Button& close_button() const { return *close_; }

    void process(double dt) override;
    bool gui_input(const InputEvent& e) override;
    void layout_children() override;

  private:
    void build();
    void build_army(bool attacking);
    void intro_motion();
    void clash_motion(bool jitter);
    void land(int64_t index, bool effects);
    void show_counts(int64_t index);
    void thin(bool attacking, int64_t index, bool animated);
    void strike(Figure& f);
    void spawn_effects();
    void spawn_flash();
    void spawn_dust();
    void spawn_arrow();
    void finish();
    void show_banner(bool animated);
    void show_loot(bool animated);
    void set_loot_text(double k);
    int64_t final_index() const;

    BattleReport report_;
    bool has_report_ = false;
    ReplaySchedule::Schedule schedule_;
    double t_ = 0;
    bool playing_ = false;
    bool finished_ = false;
    bool closing_ = false;
    int64_t last_landed_ = -1;
    float shake_ = 0;
    double last_effects_at_ = -1e9;
    std::vector<Figure> attackers_, defenders_;
    Vec2 origin_{540, FIELD_Y};

    CachedLayer* backdrop_cache_ = nullptr;
    BattleBackdrop* backdrop_ = nullptr;
    Node* field_ = nullptr;
    Node* troops_ = nullptr;
    Node* fx_ = nullptr;
    Label* attacker_count_ = nullptr;
    Label* defender_count_ = nullptr;
    PanelContainer* banner_plate_ = nullptr;
    Label* banner_ = nullptr;
    PanelContainer* loot_plate_ = nullptr;
    Label* loot_ = nullptr;
    Button* skip_ = nullptr;
    HBox* bottom_row_ = nullptr;
    Button* replay_ = nullptr;
    Button* close_ = nullptr;
    std::shared_ptr<Texture> flash_tex_, dust_tex_, arrow_tex_;
    TweenPtr banner_tween_, loot_tween_;
};

}  // namespace tw
