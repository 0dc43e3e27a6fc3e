#pragma once
// The server's documents as the map reads them: the map's entities, the
// parts of the state document the map uses (the city's tile, troops, marches,
// unread reports), the reports list, the season's week and the march timing
// of the game rules. (A battle report is the replay's to read.)
// Each document has one reading function, which takes whatever arrived and
// gives plain records: every field has its default, numbers are kept to the
// range the game allows, texts are cleaned and capped (utf8::clean_untrusted), entities off the
// world are dropped and lists are bounded, so the screens never see an
// absurd value whatever the server sends.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/map/map_math.hpp"
#include "platform/json.hpp"

namespace tw {

struct ApiResult;

// Counts of the three troop types, in the order of MapDocs::TROOPS.
using TroopArray = std::array<int64_t, 3>;

// One thing on one tile of the world (a city, a camp, the citadel), or the
// news that a tile is empty ("empty": it leaves the map's cache).
struct MapEntity {
    int x = 0, y = 0;
    std::string kind = "empty";
    std::string id;
    std::string name;
    bool has_name = false;
    int64_t level = 1;
    std::string owner;
    std::string alliance_tag;
    std::optional<int64_t> power;
    bool bot = false;
    std::optional<bool> locked;

    bool is_empty() const { return kind == "empty"; }
    std::string key() const;
    bool operator==(const MapEntity&) const = default;
};

// One march of the player's, as the state document lists it.
struct MarchEntry {
    std::string id;
    std::string target_id;
    std::optional<MapMath::Tile> tile;  // only when both x and y came
    std::optional<int64_t> arrives_at;  // ServerTimeMs
    std::optional<int64_t> returns_at;
};

// What the map reads of the state document.
struct MapStateView {
    MapMath::Tile city{MapMath::WORLD_SIZE / 2, MapMath::WORLD_SIZE / 2};
    TroopArray troops{};
    std::string alliance_tag;
    int64_t unread_reports = 0;
    std::vector<MarchEntry> marches;
};

// How long a march takes, from the game rules: the seconds per tile of the
// slowest troop type sent, times the distance, within the rules' bounds.
struct MarchRules {
    double seconds_per_tile = 30;  // for troops without a speed of their own
    std::array<double, 3> troop_seconds_per_tile{30, 30, 30};
    int64_t min_seconds = 30;
    int64_t max_seconds = 1800;
    bool known = false;  // read from a rules document

    // Seconds for `distance` tiles with `troops` (when none is chosen: as if
    // every type were sent).
    int64_t travel_seconds(int64_t distance, const TroopArray& troops) const;
};

// One row of the reports list.
struct ReportRow {
    std::string id;
    bool win = false;
    std::string kind = "attack";
    std::string target_name;
    std::string attacker = "?";
    std::string defender = "?";
    bool read = false;
    int64_t wood = 0, stone = 0, gold = 0;
};

// The entities the map holds, one per tile, in the order their tiles were
// first filled. An "empty" entity clears its tile; any other takes its tile,
// replacing what stood there but keeping that tile's place in the order.
class EntityCache {
  public:
    EntityCache();
    void apply(const MapEntity& e);
    const MapEntity* at(int x, int y) const;
    // Every entity held, in order of first insertion.
    std::vector<const MapEntity*> in_order() const;
    size_t size() const { return size_; }

  private:
    struct Slot {
        MapEntity entity;
        uint64_t order = 0;
    };
    std::vector<std::optional<Slot>> tiles_;
    uint64_t next_order_ = 0;
    size_t size_ = 0;
};

namespace MapDocs {

inline constexpr std::array<const char*, 3> TROOPS{"spearmen", "cavalry", "archers"};

// Bounds of what the map shows. No level or count of the game comes near them;
// they only keep a broken or hostile document from drawing nonsense.
inline constexpr int64_t MAX_LEVEL = 99;
inline constexpr int64_t MAX_COUNT = 1'000'000'000;
inline constexpr int64_t MAX_POWER = 1'000'000'000'000;
inline constexpr int64_t MAX_TIME_MS = 4'102'444'800'000;  // the year 2100
inline constexpr int64_t MAX_UNREAD = 9999;
inline constexpr int64_t MAX_WEEK = 99;
inline constexpr size_t MAX_NAME_CHARS = 48;
inline constexpr size_t MAX_MESSAGE_CHARS = 160;
// A player has a handful of marches and the server lists 50 reports; beyond
// these a document is broken and the rest is left out.
inline constexpr size_t MAX_MARCHES = 100;
inline constexpr size_t MAX_REPORTS = 200;

// "x,y", the key of a tile in the map's cache.
std::string tile_key(int x, int y);

// The entities of a map document (GET /map), in the order given; entries
// that are not objects or stand off the world are left out. A missing or
// broken "tiles" list gives none.
std::vector<MapEntity> read_map_tiles(const Json& map_document);
// One entity; nullopt when it is not an object or lies off the world.
std::optional<MapEntity> read_entity(const Json& value);

// The map's part of a state document (GET /me/state).
MapStateView read_state(const Json& state_document);

// The rows of GET /reports: the data itself when it is a list, its "reports"
// when it is an object; nullopt for anything else (nothing to list).
std::optional<std::vector<ReportRow>> read_report_rows(const Json& data);

// The march timing of the game rules document (data/game.json).
MarchRules read_march_rules(const Json& rules_document);

// The season's week (GET /season), 1 when absent; nullopt when the
// document is not an object.
std::optional<int64_t> read_season_week(const Json& season_document);

// The text a failed attack shows: the answer's own "message", else its
// "error" (cleaned and shortened); failing those, the shared words for the
// kind of failure (api::failure_text); `fallback` when nothing failed that
// the request could tell.
std::string attack_failure_text(const ApiResult& result, std::string_view fallback);

}  // namespace MapDocs
}  // namespace tw
