/*
 * Places the citadel, the camps and the cities on the map, brings beaten camps and the citadel
 * back, and lists a part of the map for the client. make_world and free_city_tile first load the
 * occupied tiles into a Taken grid, from which pick_tile draws a random free one. Camps and the
 * citadel keep their rows when beaten: a respawn_at that is set means they are waiting, and
 * respawn_camps refills them and clears it. Clients know entities by text ids, which entity_id
 * builds and parse_entity_id reads back.
 */
#include "server/game/world.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "modules/map/map_math.hpp"
#include "server/game/season.hpp"

namespace tw::server {
namespace {

// The world as a grid, row by row: which tiles are land and which are
// already taken by a city or a camp. Placing the world's 80 entities looks
// at every tile each time, so this is kept flat and made once.
class Taken {
public:
    // The terrain is worked out once for each tile here, so later searches only look it up.
    // Nothing is taken yet; taken_tiles fills that in.
    explicit Taken(int n) : n_(n), land_(cells(n)), taken_(cells(n)) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) land_[at(x, y)] = is_land(x, y);
    }
    void insert(int x, int y) {
        if (inside(x, y)) taken_[at(x, y)] = 1;
    }
    // Outside the world nothing is taken and, below, nothing is land. pick_tile can thus look at
    // the neighbours of an edge tile without a check of its own.
    bool taken(int x, int y) const { return inside(x, y) && taken_[at(x, y)]; }
    bool land(int x, int y) const { return inside(x, y) && land_[at(x, y)]; }

private:
    static size_t cells(int n) { return static_cast<size_t>(n) * static_cast<size_t>(n); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < n_ && y < n_; }
    // Only valid for a tile that is inside. With n = 50, tile (3, 2) is cell 2 * 50 + 3 = 103.
    size_t at(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(n_) + static_cast<size_t>(x); }
    int n_;
    std::vector<unsigned char> land_, taken_;
};

// Beaten camps are included, because they come back on the same tile. The citadel is not in the
// grid; near_citadel keeps its surroundings free.
Taken taken_tiles(Ctx& ctx) {
    Taken t(ctx.rules.world_size);
    Stmt c = ctx.db.query("SELECT x, y FROM cities");
    while (c.next()) t.insert(static_cast<int>(c.i64(0)), static_cast<int>(c.i64(1)));
    Stmt k = ctx.db.query("SELECT x, y FROM camps");
    while (k.next()) t.insert(static_cast<int>(k.i64(0)), static_cast<int>(k.i64(1)));
    return t;
}

bool near_citadel(const Rules& r, int x, int y) {
    return MapMath::tile_distance(x, y, r.citadel_x, r.citadel_y) <= CITADEL_CLEARING;
}

// A random free land tile, optionally at least `min_gap` tiles from every
// taken one; nothing when none is left.
std::optional<TileXY> pick_tile(Ctx& ctx, const Taken& taken, int min_gap) {
    const int n = ctx.rules.world_size;
    // All fitting tiles are collected before one is drawn, so each has the same chance and a
    // nearly full world cannot cause endless retries. A gap of 1 looks at the eight neighbours, a
    // gap of 0 at none.
    std::vector<TileXY> free;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!taken.land(x, y) || near_citadel(ctx.rules, x, y) || taken.taken(x, y)) continue;
            bool crowded = false;
            for (int dy = -min_gap; dy <= min_gap && !crowded; ++dy)
                for (int dx = -min_gap; dx <= min_gap && !crowded; ++dx)
                    if ((dx || dy) && taken.taken(x + dx, y + dy)) crowded = true;
            if (!crowded) free.push_back({x, y});
        }
    // Has to come before the draw: with an empty list, size() - 1 would wrap round to a huge
    // number.
    if (free.empty()) return std::nullopt;
    std::uniform_int_distribution<size_t> pick(0, free.size() - 1);
    return free[pick(ctx.rng)];
}

// Both ends are included; `lo` may not be above `hi`.
int random_level(Ctx& ctx, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(ctx.rng); }

const std::array<const char*, 20> BOT_NAMES{
    "Warden Osric",   "Lady Morwen",   "Baron Grell",   "Thane Hadric",   "Count Vesper",
    "Dame Ysolde",    "Lord Branoc",   "Reeve Tamsin",  "Earl Corvin",    "Marshal Edda",
    "Sir Aldous",     "Prior Wendel",  "Jarl Skarde",   "Lady Rhosyn",    "Baron Ulfric",
    "Castellan Ivo",  "Dame Kestrel",  "Lord Fenwick",  "Thane Orla",     "Count Mardoc"};

}  // namespace

bool is_land(int x, int y) { return MapMath::terrain_at(x, y) != "water"; }

// Reads the taken tiles anew at each call, so it sees cities added since the last one. Gives
// nothing only when no free land is left even without the spare room.
std::optional<TileXY> free_city_tile(Ctx& ctx) {
    Taken taken = taken_tiles(ctx);
    // Keep a tile of room around each city while the world allows it.
    if (auto t = pick_tile(ctx, taken, 1)) return t;
    return pick_tile(ctx, taken, 0);
}

// The same number of each type: level 4 with 15 troops per level gives 60, 60 and 60.
Troops camp_troops(const Rules& rules, int64_t level) {
    int64_t n = rules.camp_troops_per_level * level;
    return {n, n, n};
}

// Meant for a new world. Only the citadel tolerates a row that is already there; a second call
// would add another set of camps and cities.
void make_world(Ctx& ctx) {
    const Rules& r = ctx.rules;
    int64_t d = r.citadel_troops_per_type;
    ctx.db.run(
        "INSERT INTO citadel(id, x, y, spearmen, cavalry, archers) VALUES(1, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO NOTHING",
        r.citadel_x, r.citadel_y, d, d, d);

    // Read once and then kept up to date by insert after each placing, so two entities of this run
    // never get the same tile.
    Taken taken = taken_tiles(ctx);
    for (int i = 0; i < r.camp_count; ++i) {
        auto t = pick_tile(ctx, taken, 0);
        // No free land is left, so the world simply gets fewer camps than the rules ask for.
        if (!t) break;
        taken.insert(t->x, t->y);
        int level = random_level(ctx, 1, r.camp_max_level);
        Troops tr = camp_troops(r, level);
        ctx.db.run("INSERT INTO camps(x, y, level, spearmen, cavalry, archers) VALUES(?, ?, ?, ?, ?, ?)", t->x, t->y,
                   level, tr[0], tr[1], tr[2]);
    }

    for (int i = 0; i < r.bot_city_count; ++i) {
        // Room around the city is preferred but given up when the map is too full, as in
        // free_city_tile.
        auto t = pick_tile(ctx, taken, 1);
        if (!t) t = pick_tile(ctx, taken, 0);
        if (!t) break;
        taken.insert(t->x, t->y);
        int level = random_level(ctx, 2, 8);
        std::string name = BOT_NAMES[static_cast<size_t>(i) % BOT_NAMES.size()];
        // From the second round through the names on, a number keeps them apart: i = 20 is "Warden
        // Osric 2", i = 45 is "Dame Ysolde 3".
        if (i >= static_cast<int>(BOT_NAMES.size())) {
            name.push_back(' ');
            name.append(std::to_string(static_cast<size_t>(i) / BOT_NAMES.size() + 1));
        }
        ctx.db.run("INSERT INTO players(name, is_bot, created_at) VALUES(?, 1, ?)", name, ctx.now);
        // Read straight after the insert, before another one changes it; the city below belongs to
        // this player.
        int64_t player = ctx.db.last_id();
        Levels levels{};
        for (size_t b = 0; b < BUILDING_IDS.size(); ++b) levels[b] = level;
        // Walls stay one level behind the rest. As the level is at least 2, they are at least 1.
        levels[static_cast<size_t>(building_index("walls"))] = level - 1;
        // The garrison grows with the square of the level: bigger keeps are
        // much harder, not just a little.
        int64_t garrison = 5 * static_cast<int64_t>(level) * level;
        // The starting stock times the level: 500 wood at level 4 becomes 2000.
        ResourceAmounts stock = r.starting_resources;
        for (const char* res : RESOURCES) stock.set(res, stock.get(res) * level);
        int64_t city = create_city(ctx, player, t->x, t->y, stock, levels, {garrison, garrison, garrison});
        // Also stores the number per troop type on the city row, which needs the id from
        // create_city.
        ctx.db.run("UPDATE cities SET garrison = ? WHERE id = ?", garrison, city);
        refresh_power(ctx, player);
    }
}

void respawn_camps(Ctx& ctx, int64_t at) {
    // The ids are collected first and the query is closed at the end of the block, so the updates
    // do not change the table while it is still being read.
    std::vector<int64_t> due;
    {
        Stmt s = ctx.db.query("SELECT id FROM camps WHERE respawn_at IS NOT NULL AND respawn_at <= ?", at);
        while (s.next()) due.push_back(s.i64(0));
    }
    for (int64_t id : due) {
        // A camp comes back on its old tile but with a new random level, and its troops follow
        // from that level.
        int level = random_level(ctx, 1, ctx.rules.camp_max_level);
        Troops tr = camp_troops(ctx.rules, level);
        ctx.db.run(
            "UPDATE camps SET level = ?, spearmen = ?, cavalry = ?, archers = ?, respawn_at = NULL WHERE id = ?",
            level, tr[0], tr[1], tr[2], id);
    }
    Stmt c = ctx.db.query("SELECT respawn_at FROM citadel WHERE id = 1");
    // A null respawn_at means that the citadel is not waiting to come back. The refill leaves its
    // holder as it is.
    if (c.next() && !c.is_null(0) && c.i64(0) <= at) {
        int64_t d = ctx.rules.citadel_troops_per_type;
        ctx.db.run("UPDATE citadel SET spearmen = ?, cavalry = ?, archers = ?, respawn_at = NULL WHERE id = 1", d, d,
                   d);
    }
}

// There is one citadel, so its id carries no number; parse_entity_id turns it back into row 1.
std::string entity_id(std::string_view kind, int64_t id) {
    if (kind == "citadel") return "citadel";
    return std::string(kind) + "-" + std::to_string(id);
}

// Takes only the exact form of the given kind: for "camp", "camp-12" gives 12, while "camp-",
// "city-12" and "camp-1a" give nothing.
std::optional<int64_t> parse_entity_id(std::string_view kind, std::string_view id) {
    if (kind == "citadel") return id == "citadel" ? std::optional<int64_t>(1) : std::nullopt;
    std::string prefix = std::string(kind) + "-";
    if (id.size() <= prefix.size() || id.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = id.substr(prefix.size());
    // Fifteen digits stay far below the limit of int64_t, so the sum below cannot overflow.
    if (digits.size() > 15) return std::nullopt;
    int64_t v = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    return v;
}

Reply map_document(Ctx& ctx, int64_t cx, int64_t cy, int64_t r) {
    r = std::clamp<int64_t>(r, 0, MAX_MAP_RADIUS);
    const int64_t last = ctx.rules.world_size - 1;
    // The square is cut at the edges: in a world of size 50, centre 48 with radius 5 gives 43 to
    // 49. A square wholly outside would be pulled onto the edge and list tiles nobody asked for,
    // which is why it is emptied below by x1 < x0; that also rules out the citadel.
    int64_t x0 = std::clamp<int64_t>(cx - r, 0, last), x1 = std::clamp<int64_t>(cx + r, 0, last);
    int64_t y0 = std::clamp<int64_t>(cy - r, 0, last), y1 = std::clamp<int64_t>(cy + r, 0, last);
    Json tiles = Json::array();
    // An empty square (a centre far outside the world) lists nothing.
    if (cx + r < 0 || cy + r < 0 || cx - r > last || cy - r > last) x1 = x0 - 1;

    int64_t my_city = city_of_player(ctx, ctx.player_id);
    // LEFT JOIN for alliance and town hall, so a city without either is still listed; its level is
    // then 1.
    Stmt c = ctx.db.query(
        "SELECT c.id, c.x, c.y, p.name, p.is_bot, p.power, p.shield_until, a.tag, b.level "
        "FROM cities c JOIN players p ON p.id = c.player_id LEFT JOIN alliances a ON a.id = p.alliance_id "
        "LEFT JOIN buildings b ON b.city_id = c.id AND b.type = 'townHall' "
        "WHERE c.x BETWEEN ? AND ? AND c.y BETWEEN ? AND ?",
        x0, x1, y0, y1);
    while (c.next()) {
        Json e = {{"x", c.i64(1)},       {"y", c.i64(2)},      {"kind", "city"}, {"id", entity_id("city", c.i64(0))},
                  {"name", c.text(3)},   {"owner", c.text(3)}, {"level", c.is_null(8) ? 1 : c.i64(8)},
                  {"bot", c.i64(4) != 0}};
        // Only computer-run cities show their power: the client draws a city
        // that carries one as a stranger's keep.
        if (c.i64(4) != 0) e["power"] = c.i64(5);
        if (!c.is_null(7)) e["allianceTag"] = c.text(7);
        // A shield that has run out is left out, not sent as a time in the past.
        if (c.i64(6) > ctx.now) e["shieldUntil"] = c.i64(6);
        if (c.i64(0) == my_city) e["own"] = true;
        tiles.push_back(std::move(e));
    }
    Stmt k = ctx.db.query(
        "SELECT id, x, y, level, respawn_at FROM camps WHERE x BETWEEN ? AND ? AND y BETWEEN ? AND ?", x0, x1, y0, y1);
    while (k.next()) {
        if (!k.is_null(4)) {
            // A beaten camp is gone until it respawns; saying so lets the
            // client drop the tile it may still hold.
            tiles.push_back({{"x", k.i64(1)}, {"y", k.i64(2)}, {"kind", "empty"}});
            continue;
        }
        tiles.push_back({{"x", k.i64(1)},
                         {"y", k.i64(2)},
                         {"kind", "camp"},
                         {"id", entity_id("camp", k.i64(0))},
                         {"name", "Barbarian Camp"},
                         {"level", k.i64(3)}});
    }
    Stmt z = ctx.db.query(
        "SELECT z.x, z.y, a.tag FROM citadel z LEFT JOIN alliances a ON a.id = z.holder_alliance_id WHERE z.id = 1");
    // The single citadel row is always read, so its place is compared with the square here and not
    // in the query.
    if (z.next() && z.i64(0) >= x0 && z.i64(0) <= x1 && z.i64(1) >= y0 && z.i64(1) <= y1) {
        Json e = {{"x", z.i64(0)},
                  {"y", z.i64(1)},
                  {"kind", "citadel"},
                  {"id", "citadel"},
                  {"name", "Central Citadel"},
                  {"locked", !citadel_open(ctx)}};
        if (!z.is_null(2)) e["holderTag"] = z.text(2);
        tiles.push_back(std::move(e));
    }
    // Sends back the centre as asked but the radius after its limit, so the client can tell how
    // much was covered.
    return ok({{"x", cx}, {"y", cy}, {"r", r}, {"serverTime", ctx.now}, {"tiles", std::move(tiles)}});
}

}  // namespace tw::server
