#pragma once
// MapScreen, the map tab: the world view filling the screen, the entities of
// the world fetched from the server in squares around what the player looks
// at (one icon each), one marker per march of the player's, gestures (pan,
// pinch, wheel, tap), and from a tap the tile card, the troop picker and the
// attack. It also keeps the badge of unread reports, opens the reports list
// and plays a chosen report in the battle replay.
//
// What it holds of the server: the latest state document (from its own
// fetches and every state the store announces), the season's week, and the
// entity cache, tile key -> entity in order of first insertion, which later
// fetches correct (an "empty" tile leaves it) but nothing expires. Only one
// map fetch runs at a time; a fetch asked for meanwhile is dropped. Until a
// fetch has succeeded, and while the last one failed, a plate at the top
// says so and offers to try again, so an empty or stale world is never
// passed off as the real one.
//
// Tree, bottom to top: the world view, the input layer that hands pointer
// events to the gestures, the buttons (my city, reports with its badge, zoom),
// the status plate, the tile card, then the picker and the reports list as
// they are made.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/map/map_documents.hpp"
#include "modules/map/map_gestures.hpp"
#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/signal.hpp"

namespace tw {

struct ApiResult;
class Button;
class Label;
class MapIcon;
class MarchSprite;
class ReportsPanel;
class TileInfoCard;
class TroopPicker;
class WorldView;
class ZoomButtons;

class MapScreen : public Control {
  public:
    static constexpr int SEASON_CITADEL_WEEK = 9;
    static constexpr int VIEW_RADIUS = 8;
    static constexpr int REFETCH_MARGIN = 4;
    static constexpr int TRAVEL_MIN_S = 8, TRAVEL_MAX_S = 60;
    static constexpr float BUTTON_MARGIN = 24;
    static constexpr float BUTTON_HEIGHT = 96;
    static constexpr float ZOOM_TOP = 90;  // clear of the shell's offline banner
    // After a failed fetch, the next one waits at least this long, so a
    // gesture against a failing server does not send a request per motion.
    static constexpr double RETRY_GAP_SECONDS = 1.0;
    static constexpr MapMath::Tile NO_FETCH{-99, -99};

    MapScreen();
    ~MapScreen() override;

    // --- The screen's operations (its buttons and notifications call them) -------
    // GET /me/state, then the season; with `recentre` the view is centred on the
    // city and the world around it fetched.
    void refresh(bool recentre);
    void recentre_on_city();
    // The refetch test: a fetch around the middle tile when it lies
    // REFETCH_MARGIN tiles or more from the last fetch's centre.
    void refetch_test();
    // Fetches the entities around tile `c` (dropped while a fetch is in flight).
    void fetch_around(MapMath::Tile c);
    void tap_at(Vec2 screen_point);
    // Moves every march marker to where its march is now (each frame while
    // marches exist, at the slow-motion rate: a march crosses a tile in seconds).
    void drive_markers();
    void open_reports();
    void open_report(const std::string& report_id);
    // Plays an opened report in the battle replay.
    void play_report(const Json& report);
    bool handle_input(const InputEvent& e);

    // --- Rules ------------------------------------------------------------------
    // Whether the card offers an attack on `e`.
    bool can_attack(const MapEntity& e) const;
    bool is_locked(const MapEntity& e) const;
    // The travel time the picker shows for `troops` sent against `e`, in
    // seconds: the game rules' march timing, or a rough guess without them.
    int64_t travel_estimate(const MapEntity& e, const TroopArray& troops) const;

    // --- State (tests, screenshots) -------------------------------------------------
    WorldView& world_view() const { return *world_; }
    MapGestures& gestures() { return gestures_; }
    const MapStateView& state_view() const { return view_; }
    int64_t season_week() const { return week_; }
    const EntityCache& entities() const { return cache_; }
    const MapEntity* entity_at(int x, int y) const;
    MapIcon* icon_at(int x, int y) const;
    size_t icon_count() const { return icons_.size(); }
    MarchSprite* marker(const std::string& march_id) const;
    size_t marker_count() const { return markers_.size(); }
    // Whether the markers are moved every frame (only while there are any).
    bool marches_moving() const;
    MapMath::Tile last_fetch_centre() const { return last_fetch_; }
    bool fetch_in_flight() const { return fetching_; }
    // No fetch has succeeded yet, or the last one failed.
    bool map_stale() const { return stale_; }
    Label& badge() const { return *badge_; }
    Button& my_city_button() const { return *my_city_; }
    Button& reports_button() const { return *reports_btn_; }
    ZoomButtons& zoom_buttons() const { return *zoom_; }
    Button& status_plate() const { return *status_; }
    TileInfoCard& card() const { return *card_; }
    TroopPicker* picker() const { return picker_; }
    ReportsPanel* reports_panel() const { return reports_; }

    void layout_children() override;

  private:
    void on_state(const Json& doc);
    void set_badge(int64_t unread);
    void refresh_markers();
    void apply_map(MapMath::Tile centre, const Json& document);
    void map_failed(const ApiResult& result);
    void update_status();
    void rebuild_icons();
    void apply_zoom_to_world();
    // Hides the names that would lie over a name or a level badge already
    // shown, the own city's first, then the other cities', the citadel's and
    // the camps'.
    void declutter_names();
    void open_picker(const MapEntity& e);
    void submit_attack(const MapEntity& e, const TroopArray& troops);
    std::string failure_text(const ApiResult& result) const;
    Vec2 middle() const;

    WorldView* world_ = nullptr;
    Control* input_ = nullptr;
    Button* my_city_ = nullptr;
    Button* reports_btn_ = nullptr;
    Label* badge_ = nullptr;
    ZoomButtons* zoom_ = nullptr;
    Button* status_ = nullptr;
    TileInfoCard* card_ = nullptr;
    TroopPicker* picker_ = nullptr;
    ReportsPanel* reports_ = nullptr;
    Node* march_driver_ = nullptr;
    MapGestures gestures_;

    Json state_ = Json::object();
    MapStateView view_;
    int64_t week_ = 1;
    MarchRules march_rules_;
    int64_t badge_count_ = 0;
    EntityCache cache_;
    std::map<std::string, MapIcon*, std::less<>> icons_;  // by tile key
    struct Marker {
        MarchSprite* sprite;
        MarchEntry entry;
    };
    std::map<std::string, Marker, std::less<>> markers_;
    MapMath::Tile last_fetch_ = NO_FETCH;
    bool fetching_ = false;
    bool stale_ = true;
    bool failed_once_ = false;  // the last fetch failed (the plate offers a retry)
    double failed_at_ = -1e9;
    bool reports_loading_ = false;
    Connection confirm_conn_;
};

}  // namespace tw
