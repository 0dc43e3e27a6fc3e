/*
 * Reads the server's JSON into plain map records, keeps entities by tile, estimates march times
 * and words a failed attack. The readers hold no state: each picks fields out of a document, puts
 * defaults or bounded values in place of unusable ones, and returns a finished value.
 * read_march_rules fills the MarchRules that travel_seconds later computes with, and read_entity
 * yields the MapEntity values that EntityCache takes. The cache is the one part that changes over
 * time: apply is its only writer, and at and in_order lend pointers into it.
 */
#include "modules/map/map_documents.hpp"

#include <algorithm>
#include <cmath>

#include "core/api_outcome.hpp"
#include "core/formulas.hpp"
#include "core/net.hpp"
#include "platform/utf8.hpp"

namespace tw {

std::string MapEntity::key() const { return MapDocs::tile_key(x, y); }

namespace {
constexpr size_t TILE_COUNT = static_cast<size_t>(MapMath::WORLD_SIZE) * MapMath::WORLD_SIZE;
// Row by row: x 3, y 2 lands at 2 * WORLD_SIZE + 3. Nothing is checked here, so callers test
// in_bounds first.
size_t index_of(int x, int y) {
    return static_cast<size_t>(y) * MapMath::WORLD_SIZE + static_cast<size_t>(x);
}
}  // namespace

// The whole grid is allocated once and apply never resizes it, so a lent pointer survives changes
// to other tiles.
EntityCache::EntityCache() : tiles_(TILE_COUNT) {}

// An order number is given when a tile goes from empty to filled. Filling A then B gives 0 and 1;
// replacing A keeps 0, but clearing A and filling it again gives 2, behind B.
void EntityCache::apply(const MapEntity& e) {
    if (!MapMath::in_bounds(e.x, e.y)) return;
    std::optional<Slot>& slot = tiles_[index_of(e.x, e.y)];
    if (e.is_empty()) {
        // Counted down only if something stood here, since a repeated empty would otherwise wrap
        // the unsigned size.
        if (slot) --size_;
        slot.reset();
        return;
    }
    if (slot) {
        slot->entity = e;
        return;
    }
    slot = Slot{e, next_order_++};
    ++size_;
}

const MapEntity* EntityCache::at(int x, int y) const {
    if (!MapMath::in_bounds(x, y)) return nullptr;
    const std::optional<Slot>& slot = tiles_[index_of(x, y)];
    return slot ? &slot->entity : nullptr;
}

// Walks the whole grid however few entities are held, then sorts. Order numbers are not reused, so
// no two slots tie and the result does not depend on the sort. The pointers last until their tile
// is cleared.
std::vector<const MapEntity*> EntityCache::in_order() const {
    std::vector<const Slot*> slots;
    slots.reserve(size_);
    for (const auto& s : tiles_)
        if (s) slots.push_back(&*s);
    std::sort(slots.begin(), slots.end(),
              [](const Slot* a, const Slot* b) { return a->order < b->order; });
    std::vector<const MapEntity*> out;
    out.reserve(slots.size());
    for (const Slot* s : slots) out.push_back(&s->entity);
    return out;
}

int64_t MarchRules::travel_seconds(int64_t distance, const TroopArray& troops) const {
    // Before anything is chosen the estimate is that of the slowest type.
    const bool any = troops[0] > 0 || troops[1] > 0 || troops[2] > 0;
    return Formulas::march_seconds(troop_seconds_per_tile, any ? troops : TroopArray{1, 1, 1},
                                   seconds_per_tile, distance, min_seconds, max_seconds);
}

namespace MapDocs {
namespace {

std::string text_field(const Json& obj, std::string_view key, size_t max_chars = MAX_NAME_CHARS) {
    return utf8::clean_untrusted(json::str(obj, key), max_chars);
}

// A number kept within [lo, hi] when one came; absent, null or of another
// kind gives nothing.
std::optional<int64_t> number_in(const Json& obj, std::string_view key, int64_t lo, int64_t hi) {
    const Json* f = json::field(obj, key);
    // Checked first because integer_in gives a plain number, which could not tell an absent field
    // from a real value.
    if (!f || !f->is_number()) return std::nullopt;
    return json::integer_in(obj, key, lo, hi);
}

// Three answers: a string "true" or a number 1 counts as nothing said, not as true.
std::optional<bool> flag(const Json& obj, std::string_view key) {
    const Json* f = json::field(obj, key);
    if (!f || !f->is_boolean()) return std::nullopt;
    return f->get<bool>();
}

TroopArray read_troops(const Json& obj) {
    TroopArray out{};
    for (size_t i = 0; i < TROOPS.size(); ++i)
        out[i] = json::integer_in(obj, TROOPS[i], 0, MAX_COUNT, 0);
    return out;
}

void read_loot(const Json& obj, int64_t& wood, int64_t& stone, int64_t& gold) {
    const Json loot = json::object(obj, "loot");
    wood = json::integer_in(loot, "wood", 0, MAX_COUNT, 0);
    stone = json::integer_in(loot, "stone", 0, MAX_COUNT, 0);
    gold = json::integer_in(loot, "gold", 0, MAX_COUNT, 0);
}

std::string side_name(const Json& doc, std::string_view side, std::string_view def) {
    std::string name = text_field(json::object(doc, side), "name");
    return name.empty() ? std::string(def) : name;
}

}  // namespace

// Order matters: the general pace is read before the troop speeds that fall back on it, and the
// minimum before the maximum, whose lower bound it is. With minSeconds 3600 and no maxSeconds, the
// default becomes max(3600, 1800) = 3600, so the bounds do not cross.
MarchRules read_march_rules(const Json& rules) {
    MarchRules m;
    const Json march = json::object(rules, "march");
    const Json troops = json::object(rules, "troops");
    m.known = !march.empty() || !troops.empty();
    m.seconds_per_tile = json::real_in(march, "secondsPerTile", 0.1, 3600, m.seconds_per_tile);
    m.min_seconds = json::integer_in(march, "minSeconds", 0, 86400, m.min_seconds);
    m.max_seconds = json::integer_in(march, "maxSeconds", m.min_seconds, 7 * 86400,
                                     std::max(m.min_seconds, m.max_seconds));
    for (size_t i = 0; i < TROOPS.size(); ++i) {
        const double speed =
            json::real_in(json::object(troops, TROOPS[i]), "speedTilesPerMinute", 0, 1000, 0);
        m.troop_seconds_per_tile[i] = Formulas::seconds_per_tile(speed, m.seconds_per_tile);
    }
    return m;
}

std::string tile_key(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::optional<MapEntity> read_entity(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    const int64_t x = json::integer(v, "x", 0), y = json::integer(v, "y", 0);
    // Off the world an entity has no tile to stand on; it is left out rather
    // than pushed onto an edge tile it does not belong to.
    if (!MapMath::in_bounds(x, y)) return std::nullopt;
    MapEntity e;
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    e.kind = json::str(v, "kind", "empty");
    // The default above covers an absent kind; an explicit "" must also become "empty", or
    // is_empty would be false and the cache would store the entity instead of clearing the tile.
    if (e.kind.empty()) e.kind = "empty";
    e.id = text_field(v, "id", 128);
    const Json* name = json::field(v, "name");
    // Set for any string, even one that cleans to nothing, which e.name alone could not show.
    e.has_name = name && name->is_string();
    e.name = text_field(v, "name");
    e.level = json::integer_in(v, "level", 1, MAX_LEVEL, 1);
    e.owner = text_field(v, "owner");
    e.alliance_tag = text_field(v, "allianceTag", 12);
    // Present at all, even of an odd kind, a power makes a city a stranger's
    // keep; only a number is shown.
    if (json::has(v, "power")) e.power = number_in(v, "power", 0, MAX_POWER).value_or(0);
    e.bot = json::boolean(v, "bot", false);
    e.locked = flag(v, "locked");
    return e;
}

std::vector<MapEntity> read_map_tiles(const Json& doc) {
    std::vector<MapEntity> out;
    const Json tiles = json::list(doc, "tiles");
    // The cap limits only the memory reserved up front; a list of 5000 is still read in full.
    out.reserve(std::min<size_t>(tiles.size(), 4096));
    for (const Json& t : tiles)
        if (auto e = read_entity(t)) out.push_back(std::move(*e));
    return out;
}

MapStateView read_state(const Json& doc) {
    MapStateView s;
    const Json city = json::object(doc, "city");
    const int last = MapMath::WORLD_SIZE - 1;
    s.city.x = static_cast<int>(json::integer_in(city, "x", 0, last, MapMath::WORLD_SIZE / 2));
    s.city.y = static_cast<int>(json::integer_in(city, "y", 0, last, MapMath::WORLD_SIZE / 2));
    s.troops = read_troops(json::object(city, "troops"));
    s.alliance_tag = text_field(json::object(doc, "player"), "allianceTag", 12);
    s.unread_reports = json::integer_in(doc, "unreadReports", 0, MAX_UNREAD, 0);

    const Json marches = json::list(doc, "marches");
    // The cap counts marches kept, not entries read, so skipped entries do not use it up. The
    // index stays the list position: a third entry without an id is "#2" even when the first was
    // skipped.
    for (size_t i = 0; i < marches.size() && s.marches.size() < MAX_MARCHES; ++i) {
        const Json& m = marches[i];
        if (!m.is_object()) continue;
        MarchEntry e;
        e.id = text_field(m, "id", 128);
        // Without an identity a march still gets a marker of its own.
        // (Appended: GCC 12 warns falsely, -Wrestrict, on a literal + a string.)
        if (e.id.empty()) e.id.append("#").append(std::to_string(i));
        e.target_id = text_field(m, "targetId", 128);
        auto x = number_in(m, "x", 0, last), y = number_in(m, "y", 0, last);
        if (x && y) e.tile = MapMath::Tile{static_cast<int>(*x), static_cast<int>(*y)};
        e.arrives_at = number_in(m, "arrivesAt", 0, MAX_TIME_MS);
        e.returns_at = number_in(m, "returnsAt", 0, MAX_TIME_MS);
        s.marches.push_back(std::move(e));
    }
    return s;
}

// An empty vector means a list came with no usable rows; nullopt means no list came, so a caller
// can tell the two apart.
std::optional<std::vector<ReportRow>> read_report_rows(const Json& data) {
    Json list;
    if (data.is_array())
        list = data;
    else if (data.is_object() && json::field(data, "reports") &&
             json::field(data, "reports")->is_array())
        list = *json::field(data, "reports");
    else
        return std::nullopt;

    std::vector<ReportRow> rows;
    for (const Json& r : list) {
        if (rows.size() >= MAX_REPORTS) break;
        if (!r.is_object()) continue;
        ReportRow row;
        row.id = text_field(r, "id", 64);
        row.win = json::boolean(r, "win", false);
        row.kind = text_field(r, "kind", 32);
        if (row.kind.empty()) row.kind = "attack";
        row.target_name = text_field(r, "targetName");
        row.attacker = side_name(r, "attacker", "?");
        row.defender = side_name(r, "defender", "?");
        row.read = json::boolean(r, "read", false);
        read_loot(r, row.wood, row.stone, row.gold);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A week beyond the range is pulled in, so 120 gives 99.
std::optional<int64_t> read_season_week(const Json& doc) {
    if (!doc.is_object()) return std::nullopt;
    return json::integer_in(doc, "week", 1, MAX_WEEK, 1);
}

// Tries the answer's own words, then the kind of failure, then the fallback. A body flagged
// data_is_text skips the first step.
std::string attack_failure_text(const ApiResult& r, std::string_view fallback) {
    // The server's reason as it words it, its "message" before its "error".
    if (r.data.is_object() && !r.data_is_text) {
        const Json* message = json::field(r.data, "message");
        std::string text = api::clean_server_text(message ? json::str(r.data, "message")
                                                          : json::str(r.data, "error"));
        if (!text.empty()) return text;
    }
    // No words of its own: what the kind of failure means to the player,
    // never a raw code.
    if (!r.error.empty()) return api::failure_text(r);
    return std::string(fallback);
}

}  // namespace MapDocs
}  // namespace tw
