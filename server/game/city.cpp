/*
 * Keeps a city's stock, troops and buildings in step with time, and derives its production,
 * storage and power from them. settle_city loads the stored city, replays what fell due since
 * resources_at in order of time, and adds production for each stretch between. It saves only if
 * something finished or the garrison returned, so a caller that changes the stock passes the
 * settled city to save_city_stock. Power is computed from the database, so it is refreshed after
 * the rows are written.
 */
#include "server/game/city.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::server {

// Power of one building level; troops add their attack plus defence each.
constexpr int64_t POWER_PER_BUILDING_LEVEL = 100;

int building_index(std::string_view id) {
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i)
        if (id == BUILDING_IDS[i]) return static_cast<int>(i);
    return -1;
}

Json levels_json(const Levels& levels) {
    Json out = Json::object();
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i) out[BUILDING_IDS[i]] = levels[i];
    return out;
}

int64_t troops_total(const Troops& t) { return t[0] + t[1] + t[2]; }

Json troops_json(const Troops& t) {
    Json out = Json::object();
    for (int i = 0; i < TROOP_TYPES; ++i)
        out[TROOP_IDS[static_cast<size_t>(i)]] = t[static_cast<size_t>(i)];
    return out;
}

ResourceAmounts production_per_hour(const Rules& rules, const Levels& levels) {
    double per[3] = {0, 0, 0};
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i) {
        // A negative entry marks a building that produces nothing. Several buildings of one
        // resource add up.
        int res = rules.produces[i];
        if (res >= 0 && levels[i] > 0)
            per[res] += Formulas::production_per_hour(rules.building_at(i), levels[i]);
    }
    return {per[0], per[1], per[2]};
}

double storage_capacity(const Rules& rules, const Levels& levels) {
    // Without a warehouse the city keeps the base capacity; a warehouse's
    // capacity replaces it once it holds more.
    int64_t best = rules.base_storage;
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i) {
        const Json& def = rules.building_at(i);
        // Capacities do not add up: the largest one counts. With a base of 5000, a building that
        // holds 4000 changes nothing and one that holds 8000 gives 8000.
        if (levels[i] > 0 && json::has(def, "capacity"))
            best = std::max(best, Formulas::storage_capacity(def, levels[i]));
    }
    return static_cast<double>(best);
}

int64_t create_city(Ctx& ctx, int64_t player_id, int x, int y, const ResourceAmounts& resources,
                    const Levels& levels_in, const Troops& troops) {
    Levels levels = levels_in;
    int th = building_index("townHall");
    // Callers may pass all levels as zero, as a guest login does; the town hall still starts at
    // level 1.
    if (levels[static_cast<size_t>(th)] < 1) levels[static_cast<size_t>(th)] = 1;
    ctx.db.run(
        "INSERT INTO cities(player_id, x, y, wood, stone, gold, resources_at, spearmen, cavalry, "
        "archers) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        player_id, x, y, resources.wood, resources.stone, resources.gold, ctx.now, troops[0],
        troops[1], troops[2]);
    int64_t city = ctx.db.last_id();
    // Level 0 gets a row too, because settle_city finishes a construction with an UPDATE, which
    // needs the row to exist.
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i)
        ctx.db.run("INSERT INTO buildings(city_id, type, level) VALUES(?, ?, ?)", city,
                   BUILDING_IDS[i], levels[i]);
    return city;
}

int64_t city_of_player(Ctx& ctx, int64_t player_id) {
    return ctx.db.scalar("SELECT id FROM cities WHERE player_id = ?", 0, player_id);
}

namespace {

City load_city(Ctx& ctx, int64_t city_id) {
    City c;
    Stmt s = ctx.db.query(
        "SELECT id, player_id, x, y, wood, stone, gold, resources_at, spearmen, cavalry, archers "
        "FROM cities WHERE id = ?",
        city_id);
    // A missing city comes back with id 0, which settle_city tests for.
    if (!s.next()) return c;
    c.id = s.i64(0);
    c.player_id = s.i64(1);
    c.x = static_cast<int>(s.i64(2));
    c.y = static_cast<int>(s.i64(3));
    c.resources = {s.real(4), s.real(5), s.real(6)};
    c.resources_at = s.i64(7);
    c.troops = {s.i64(8), s.i64(9), s.i64(10)};
    Stmt b = ctx.db.query(
        "SELECT type, level, upgrade_ends_at, upgrade_seconds FROM buildings WHERE city_id = ?",
        city_id);
    while (b.next()) {
        int i = building_index(b.text(0));
        if (i < 0) continue;
        c.levels[static_cast<size_t>(i)] = b.i64(1);
        // A null end time means no upgrade is running. City has room for one construction, so a
        // second running one would replace the first here.
        if (!b.is_null(2)) c.construction = {i, b.i64(2), b.opt_i64(3).value_or(0)};
    }
    return c;
}

// Production from `from` to `to` at the city's current levels, capped.
void accrue(const Rules& rules, City& c, int64_t from, int64_t to) {
    // The levels must have been constant over the whole span, so settle_city calls this before it
    // raises one. An empty or reversed span changes nothing, not even a stock above the cap.
    if (to <= from) return;
    ResourceAmounts rate = production_per_hour(rules, c.levels);
    double cap = storage_capacity(rules, c.levels);
    // Milliseconds to hours: 1,800,000 ms is 0.5, so a rate of 200 per hour adds 100.
    double hours = static_cast<double>(to - from) / 3'600'000.0;
    for (const char* r : RESOURCES) {
        double v = c.resources.get(r) + rate.get(r) * hours;
        // The cap also lowers a stock that lies above it, as the client shows.
        c.resources.set(r, std::min(v, cap));
    }
}

// Something that finishes at a stored instant. A construction leaves the last three fields at 0,
// since its details are in City::construction.
struct Due {
    int64_t at;
    int kind;  // 0: construction, 1: training batch
    int64_t id;
    int troop;
    int64_t count;
};

}  // namespace

City settle_city(Ctx& ctx, int64_t city_id, int64_t to) {
    City c = load_city(ctx, city_id);
    if (!c.id) return c;
    // An instant before the stored one would count production twice later, so the target is moved
    // up to resources_at.
    to = std::max(to, c.resources_at);

    std::vector<Due> due;
    if (c.construction.building >= 0 && c.construction.ends_at <= to)
        due.push_back({c.construction.ends_at, 0, 0, 0, 0});
    {
        Stmt s = ctx.db.query(
            "SELECT id, troop, count, ends_at FROM training WHERE city_id = ? AND ends_at <= ?",
            city_id, to);
        while (s.next()) {
            int t = troop_index(s.text(1));
            due.push_back({s.i64(3), 1, s.i64(0), t, s.i64(2)});
        }
    }
    // Events replay in order of time. At the same instant a construction comes before a training
    // batch, and the id fixes the order of batches.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.at != b.at ? a.at < b.at : a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });

    int64_t t = c.resources_at;
    bool changed = false;
    for (const Due& d : due) {
        // Production up to the event uses the old levels. If a mill goes from 100 to 200 per hour
        // halfway through an hour, the city gains 50 + 100 = 150.
        accrue(ctx.rules, c, t, d.at);
        // An event dated before resources_at must not pull t back, or production already in the
        // stock would be added again.
        t = std::max(t, d.at);
        if (d.kind == 0) {
            size_t i = static_cast<size_t>(c.construction.building);
            c.levels[i] += 1;
            // Clearing the end time keeps the next settle from raising the level again.
            ctx.db.run(
                "UPDATE buildings SET level = ?, upgrade_ends_at = NULL, upgrade_seconds = NULL "
                "WHERE city_id = ? AND type = ?",
                c.levels[i], city_id, BUILDING_IDS[i]);
            // A help request and the helps given live only as long as their
            // construction.
            ctx.db.run("DELETE FROM help_requests WHERE city_id = ? AND building = ?", city_id,
                       BUILDING_IDS[i]);
            ctx.db.run("DELETE FROM construction_helps WHERE city_id = ? AND building = ?", city_id,
                       BUILDING_IDS[i]);
            c.construction = {};
        } else {
            if (d.troop >= 0) c.troops[static_cast<size_t>(d.troop)] += d.count;
            // The row goes now, but the troops reach the database only in save_city_stock below;
            // leaving the function in between would lose the batch.
            ctx.db.run("DELETE FROM training WHERE id = ?", d.id);
        }
        changed = true;
    }
    accrue(ctx.rules, c, t, to);
    c.resources_at = to;

    // A computer-run city's garrison returns to full strength some time after
    // it was beaten.
    {
        Stmt g = ctx.db.query("SELECT garrison, garrison_at FROM cities WHERE id = ?", city_id);
        if (g.next() && !g.is_null(1) && g.i64(1) <= to) {
            int64_t full = g.i64(0);
            // Each type is raised to the garrison size, never lowered: with 50, troops {20, 80,
            // 50} become {50, 80, 50}. Clearing garrison_at afterwards makes this happen once per
            // defeat.
            for (auto& n : c.troops) n = std::max(n, full);
            ctx.db.run("UPDATE cities SET garrison_at = NULL WHERE id = ?", city_id);
            changed = true;
        }
    }
    // Balances follow from the stored instant, so a settle that changed
    // nothing else need not be written: the next one computes the same.
    if (changed) {
        // Must come before refresh_power, which reads the troops from the database and not from c.
        save_city_stock(ctx, c);
        refresh_power(ctx, c.player_id);
    }
    return c;
}

// Overwrites the row with absolute values. Balances and resources_at belong together: a new
// balance saved with an old instant would earn the same production twice, so pass a city that was
// just settled.
void save_city_stock(Ctx& ctx, const City& c) {
    ctx.db.run(
        "UPDATE cities SET wood = ?, stone = ?, gold = ?, resources_at = ?, spearmen = ?, cavalry "
        "= ?, archers = ? "
        "WHERE id = ?",
        c.resources.wood, c.resources.stone, c.resources.gold, c.resources_at, c.troops[0],
        c.troops[1], c.troops[2], c.id);
}

Json city_json(Ctx& ctx, const City& c) {
    Json buildings = Json::array();
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i) {
        // upgradeEndsAt is present for each building, null when idle, while upgradeSeconds and
        // targetLevel appear only during an upgrade.
        Json b = {{"type", BUILDING_IDS[i]}, {"level", c.levels[i]}, {"upgradeEndsAt", nullptr}};
        if (c.construction.building == static_cast<int>(i)) {
            b["upgradeEndsAt"] = c.construction.ends_at;
            b["upgradeSeconds"] = c.construction.seconds;
            b["targetLevel"] = c.levels[i] + 1;
        }
        buildings.push_back(std::move(b));
    }
    Json queue = Json::array();
    Stmt s = ctx.db.query(
        "SELECT id, troop, count, starts_at, ends_at FROM training WHERE city_id = ? ORDER BY "
        "ends_at, id",
        c.id);
    while (s.next())
        queue.push_back({{"id", std::to_string(s.i64(0))},
                         {"troop", s.text(1)},
                         {"count", s.i64(2)},
                         {"startsAt", s.i64(3)},
                         {"endsAt", s.i64(4)}});
    return {{"id", std::to_string(c.id)},
            {"x", c.x},
            {"y", c.y},
            {"resources", c.resources.to_json()},
            {"resourcesAt", c.resources_at},
            {"production", production_per_hour(ctx.rules, c.levels).to_json()},
            {"capacity", storage_capacity(ctx.rules, c.levels)},
            {"buildings", std::move(buildings)},
            {"troops", troops_json(c.troops)},
            {"trainingQueue", std::move(queue)}};
}

// Batches in training do not count until settle_city has turned them into troops. Building levels
// adding up to 12 give 1200.
int64_t compute_power(Ctx& ctx, int64_t player_id) {
    int64_t power =
        POWER_PER_BUILDING_LEVEL *
        ctx.db.scalar(
            "SELECT COALESCE(SUM(b.level), 0) FROM buildings b JOIN cities c ON c.id = b.city_id "
            "WHERE c.player_id = ?",
            0, player_id);
    Troops t{};
    {
        Stmt s = ctx.db.query("SELECT spearmen, cavalry, archers FROM cities WHERE player_id = ?",
                              player_id);
        if (s.next()) t = {s.i64(0), s.i64(1), s.i64(2)};
    }
    {
        // Troops on the road still belong to the player.
        Stmt s = ctx.db.query(
            "SELECT COALESCE(SUM(spearmen), 0), COALESCE(SUM(cavalry), 0), COALESCE(SUM(archers), "
            "0) "
            "FROM marches WHERE player_id = ?",
            player_id);
        if (s.next())
            for (int i = 0; i < TROOP_TYPES; ++i) t[static_cast<size_t>(i)] += s.i64(i);
    }
    for (int i = 0; i < TROOP_TYPES; ++i) {
        const TroopStats& st = ctx.rules.troops[static_cast<size_t>(i)];
        // Attack and defense are added first and rounded once per troop: 5 and 3.4 make 8, so ten
        // such troops add 80.
        power +=
            t[static_cast<size_t>(i)] * static_cast<int64_t>(std::llround(st.attack + st.defense));
    }
    return power;
}

void refresh_power(Ctx& ctx, int64_t player_id) {
    ctx.db.run("UPDATE players SET power = ? WHERE id = ?", compute_power(ctx, player_id),
               player_id);
}

}  // namespace tw::server
