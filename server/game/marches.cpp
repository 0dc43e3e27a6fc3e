/*
 * Carries an attack from its sending to the troops' return. attack takes the troops out of the
 * home city and stores a marches row with its arrival and return times; settle_world later plays
 * what has come due in order of time, first the arrival, which fights and sets fought, then the
 * return, which delivers survivors and loot and deletes the row. The row is the only state between
 * these steps. world_due and marches_due_for ask, without writing, whether such work is waiting,
 * so that a read knows if it must become a write.
 */
#include "server/game/marches.hpp"

#include <algorithm>
#include <cmath>

#include "core/formulas.hpp"
#include "modules/map/map_math.hpp"
#include "server/game/battle.hpp"
#include "server/game/city.hpp"
#include "server/game/input.hpp"
#include "server/game/reports.hpp"
#include "server/game/season.hpp"
#include "server/game/world.hpp"

namespace tw::server {
namespace {

// Position and name are copied into the march when it is sent, so the list and the reports can
// still show a target that has since gone. level and owner are not stored there: read_march leaves
// them 0, and resolve_arrival fills in the level of a camp.
struct Target {
    std::string type;
    int64_t id = 0;
    int x = 0, y = 0;
    std::string name;
    int64_t level = 0;
    int64_t owner = 0;  // player of a city
};

// One row of marches. While fought is false the troops are those sent and arrives_at is the next
// event; once it is true they are the survivors, loot is what they carry, and returns_at is next.
struct March {
    int64_t id = 0, player_id = 0;
    Target target;
    Troops troops{};
    int64_t departs_at = 0, arrives_at = 0, returns_at = 0;
    bool fought = false;
    ResourceAmounts loot;
};

// Reads columns by position, so the SELECT lists in load_march and marches_json must keep exactly
// this order. A column added in the middle would shift everything after it.
March read_march(const Stmt& s) {
    March m;
    m.id = s.i64(0);
    m.player_id = s.i64(1);
    m.target.type = s.text(2);
    m.target.id = s.i64(3);
    m.target.x = static_cast<int>(s.i64(4));
    m.target.y = static_cast<int>(s.i64(5));
    m.target.name = s.text(6);
    m.troops = {s.i64(7), s.i64(8), s.i64(9)};
    m.departs_at = s.i64(10);
    m.arrives_at = s.i64(11);
    m.returns_at = s.i64(12);
    m.fought = s.i64(13) != 0;
    m.loot = {s.real(14), s.real(15), s.real(16)};
    return m;
}

std::optional<March> load_march(Ctx& ctx, int64_t id) {
    Stmt s = ctx.db.query(
        "SELECT id, player_id, target_type, target_id, target_x, target_y, target_name, spearmen, "
        "cavalry, archers, "
        "departs_at, arrives_at, returns_at, fought, loot_wood, loot_stone, loot_gold FROM marches "
        "WHERE id = ?",
        id);
    if (!s.next()) return std::nullopt;
    return read_march(s);
}

std::string player_name(Ctx& ctx, int64_t player) {
    Stmt s = ctx.db.query("SELECT name FROM players WHERE id = ?", player);
    return s.next() ? s.text(0) : std::string("?");
}

// Callers take 0 to mean that the player has no alliance.
int64_t alliance_of(Ctx& ctx, int64_t player) {
    return ctx.db.scalar("SELECT alliance_id FROM players WHERE id = ?", 0, player);
}

// Finds what an attack aims at; the reply is set when it cannot be found or
// may not be attacked.
std::optional<Target> find_target(Ctx& ctx, const std::string& type, const std::string& id,
                                  Reply& refusal) {
    if (type != "camp" && type != "city" && type != "citadel") {
        refusal = fail(400, "targetType must be camp, city or citadel");
        return std::nullopt;
    }
    // An id that does not fit the type and an id with no row get the same answer, 404.
    auto num = parse_entity_id(type, id);
    if (!num) {
        refusal = fail(404, "unknown target");
        return std::nullopt;
    }
    Target t;
    t.type = type;
    t.id = *num;
    if (type == "camp") {
        Stmt s = ctx.db.query("SELECT x, y, level, respawn_at FROM camps WHERE id = ?", *num);
        if (!s.next()) {
            refusal = fail(404, "unknown target");
            return std::nullopt;
        }
        // A respawn time is set only while the camp lies destroyed, so its mere presence refuses
        // the attack, even if the time has already come.
        if (!s.is_null(3)) {
            refusal = fail(409, "this camp has been destroyed");
            return std::nullopt;
        }
        t.x = static_cast<int>(s.i64(0));
        t.y = static_cast<int>(s.i64(1));
        t.level = s.i64(2);
        t.name = "Barbarian Camp";
        return t;
    }
    if (type == "city") {
        // The join leaves out a city whose player does not exist; it counts as unknown.
        Stmt s = ctx.db.query(
            "SELECT c.x, c.y, p.id, p.name, p.shield_until, p.alliance_id FROM cities c JOIN "
            "players p ON "
            "p.id = c.player_id WHERE c.id = ?",
            *num);
        if (!s.next()) {
            refusal = fail(404, "unknown target");
            return std::nullopt;
        }
        t.x = static_cast<int>(s.i64(0));
        t.y = static_cast<int>(s.i64(1));
        t.owner = s.i64(2);
        t.name = s.text(3);
        if (t.owner == ctx.player_id) {
            refusal = fail(409, "you cannot attack your own city");
            return std::nullopt;
        }
        int64_t mine = alliance_of(ctx, ctx.player_id);
        // mine must not be 0, or two players without an alliance could pass for allies.
        if (mine && !s.is_null(5) && s.i64(5) == mine) {
            refusal = fail(409, "you cannot attack a member of your alliance");
            return std::nullopt;
        }
        // A shield that ends exactly now protects no longer. This is only the state at sending;
        // resolve_arrival tests the shield again at the arrival.
        if (s.i64(4) > ctx.now) {
            refusal = fail(409, "this city is under a protection shield");
            return std::nullopt;
        }
        return t;
    }
    if (type == "citadel") {
        Stmt s = ctx.db.query("SELECT x, y FROM citadel WHERE id = 1");
        if (!s.next()) {
            refusal = fail(404, "unknown target");
            return std::nullopt;
        }
        // Tested for the present here and for the instant of arrival in resolve_arrival.
        if (!citadel_open(ctx)) {
            refusal = fail(
                409, "the citadel opens in week " + std::to_string(ctx.rules.citadel_open_week));
            return std::nullopt;
        }
        t.x = static_cast<int>(s.i64(0));
        t.y = static_cast<int>(s.i64(1));
        t.name = "Central Citadel";
        return t;
    }
    // The type was checked at the top, so no accepted type gets here; the line only gives the
    // function a return on every path.
    return std::nullopt;
}

// One side of a report. Losses are derived from the two counts: 100 at the start and 70 left give
// 30 lost. Passing the same troops twice, as no_battle does, reports no losses.
Json troops_side(const std::string& name, const Troops& start, const Troops& left) {
    Troops lost{};
    for (size_t i = 0; i < TROOP_TYPES; ++i) lost[i] = start[i] - left[i];
    return {{"name", name},
            {"troops", troops_json(start)},
            {"remaining", troops_json(left)},
            {"losses", troops_json(lost)}};
}

Json rounds_json(const BattleResult& r) {
    Json out = Json::array();
    // Rounds are numbered from 1, since n is raised before it is used.
    int n = 0;
    for (const BattleRound& b : r.rounds)
        out.push_back({{"round", ++n},
                       {"attackerLosses", b.attacker_losses},
                       {"defenderLosses", b.defender_losses},
                       {"attackerRemaining", b.attacker_remaining},
                       {"defenderRemaining", b.defender_remaining}});
    return out;
}

// The kind of the attacker's report, which names it in the player's list:
// a raid on a camp, an assault on the citadel, or an attack on a city.
const char* report_kind(const std::string& target_type) {
    if (target_type == "camp") return "camp";
    if (target_type == "citadel") return "citadel";
    return "attack";
}

// Brings the arriving troops home without a fight (the target was gone).
void no_battle(Ctx& ctx, March& m, const std::string& why) {
    // Only fought changes: the troops stay complete, the loot stays as it was stored at sending,
    // and the return time set then still holds. settle_world then brings the march home like any
    // other.
    ctx.db.run("UPDATE marches SET fought = 1 WHERE id = ?", m.id);
    Json doc = {{"kind", report_kind(m.target.type)},
                {"createdAt", m.arrives_at},
                {"win", false},
                {"outcome", why},
                {"targetType", m.target.type},
                {"targetId", entity_id(m.target.type, m.target.id)},
                {"targetName", m.target.name},
                {"x", m.target.x},
                {"y", m.target.y},
                {"attacker", troops_side(player_name(ctx, m.player_id), m.troops, m.troops)},
                {"defender", troops_side(m.target.name, {}, {})},
                {"rounds", Json::array()},
                {"loot", ResourceAmounts{}.to_json()}};
    add_report(ctx, m.player_id, doc);
}

// Plays one arrival in three steps: gather the defenders, the wall bonus and the stock to plunder;
// fight; then write the outcome to the target, the march and the reports. The early exits through
// no_battle all come before the fight, so they leave the target's troops and stock untouched by
// it. The march is taken by value because the camp's level is filled into it.
void resolve_arrival(Ctx& ctx, March m) {
    // Everything below is reckoned at the arrival, not at ctx.now. A march that arrived ten
    // minutes before anyone settled the world meets the target as it was then, and its report
    // bears that time.
    const int64_t at = m.arrives_at;
    Troops defenders{};
    double bonus = 0;
    ResourceAmounts stock;
    City defender_city;
    std::string defender_name = m.target.name;

    if (m.target.type == "camp") {
        // A camp due to come back by the arrival must stand again before it is read, or the march
        // would find it destroyed.
        respawn_camps(ctx, at);
        Stmt s = ctx.db.query(
            "SELECT level, spearmen, cavalry, archers, respawn_at FROM camps WHERE id = ?",
            m.target.id);
        // Another march may have destroyed the camp while this one was on its way.
        if (!s.next() || !s.is_null(4)) return no_battle(ctx, m, "targetGone");
        m.target.level = s.i64(0);
        defenders = {s.i64(1), s.i64(2), s.i64(3)};
        // A camp keeps no stock of its own; its loot follows from its level. At 200 wood per
        // level, a level 3 camp offers 600.
        for (const char* r : RESOURCES)
            stock.set(r,
                      ctx.rules.camp_loot_per_level.get(r) * static_cast<double>(m.target.level));
    } else if (m.target.type == "city") {
        // Brings the city to the instant of the arrival, so the fight and the loot use the troops
        // and the stock of that moment.
        defender_city = settle_city(ctx, m.target.id, at);
        if (!defender_city.id) return no_battle(ctx, m, "targetGone");
        Stmt p = ctx.db.query("SELECT name, shield_until FROM players WHERE id = ?",
                              defender_city.player_id);
        if (p.next()) {
            defender_name = p.text(0);
            // The city may have come under a shield after the march set out. One that ends exactly
            // at the arrival does not stop the fight.
            if (p.i64(1) > at) return no_battle(ctx, m, "shielded");
        }
        defenders = defender_city.troops;
        stock = defender_city.resources;
        const Json& walls = ctx.rules.building("walls");
        // The rules give percent for each level and fight takes a fraction: 5 percent at wall
        // level 4 makes 20, passed as 0.2. Without walls the level is 0 and so is the bonus.
        int64_t per_level = json::integer(json::object(walls, "defenseBonus"), "perLevel");
        bonus =
            static_cast<double>(
                per_level * defender_city.levels[static_cast<size_t>(building_index("walls"))]) /
            100.0;
    } else {
        respawn_camps(ctx, at);
        // Judged at the arrival; a march that finds the citadel closed turns back with all its
        // troops.
        if (!citadel_open(ctx, at)) return no_battle(ctx, m, "citadelClosed");
        Stmt s = ctx.db.query("SELECT spearmen, cavalry, archers FROM citadel WHERE id = 1");
        if (!s.next()) return no_battle(ctx, m, "targetGone");
        defenders = {s.i64(0), s.i64(1), s.i64(2)};
    }

    BattleResult r = fight(ctx.rules, m.troops, defenders, bonus);
    ResourceAmounts loot;
    // Only a winner plunders, and only as much as the survivors can carry, so heavy losses shrink
    // the loot. For the citadel no stock was filled in.
    if (r.attacker_won) loot = take_loot(stock, carry_capacity(ctx.rules, r.attacker_left));
    int64_t killed = troops_total(defenders) - troops_total(r.defender_left);
    int64_t attacker_alliance = alliance_of(ctx, m.player_id);

    if (m.target.type == "camp") {
        // A win empties the camp and sets its respawn, counted from the arrival. After a loss the
        // defenders left are stored, so the next attacker meets a weakened camp.
        if (r.attacker_won)
            ctx.db.run(
                "UPDATE camps SET spearmen = 0, cavalry = 0, archers = 0, respawn_at = ? WHERE id "
                "= ?",
                at + ctx.rules.camp_respawn_seconds * 1000, m.target.id);
        else
            ctx.db.run("UPDATE camps SET spearmen = ?, cavalry = ?, archers = ? WHERE id = ?",
                       r.defender_left[0], r.defender_left[1], r.defender_left[2], m.target.id);
        // Counted after a lost attack as well: the defenders killed matter here, not the victory.
        add_invasion_score(ctx, attacker_alliance, killed, at);
    } else if (m.target.type == "city") {
        // The loot taken from the city here is the same amount written to the march below, so
        // resources move and are not doubled. Survivors and stock go into the settled copy and are
        // saved together.
        defender_city.troops = r.defender_left;
        for (const char* res : RESOURCES)
            defender_city.resources.set(res, defender_city.resources.get(res) - loot.get(res));
        save_city_stock(ctx, defender_city);
        // COALESCE keeps a time that is already set: the first attack that kills defenders starts
        // the wait, and later ones do not put it off. Cities without a garrison are left alone.
        if (killed > 0)
            ctx.db.run(
                "UPDATE cities SET garrison_at = COALESCE(garrison_at, ?) WHERE id = ? AND "
                "garrison > 0",
                at + ctx.rules.camp_respawn_seconds * 1000, defender_city.id);
        refresh_power(ctx, defender_city.player_id);
    } else {
        // The winner's alliance becomes the holder. A winner without an alliance stores NULL,
        // which also removes the former holder. After a loss the holder stays and only the
        // defenders shrink.
        if (r.attacker_won)
            ctx.db.run(
                "UPDATE citadel SET spearmen = 0, cavalry = 0, archers = 0, respawn_at = ?, "
                "holder_alliance_id = ? "
                "WHERE id = 1",
                at + ctx.rules.camp_respawn_seconds * 1000,
                attacker_alliance ? std::optional<int64_t>(attacker_alliance) : std::nullopt);
        else
            ctx.db.run("UPDATE citadel SET spearmen = ?, cavalry = ?, archers = ? WHERE id = 1",
                       r.defender_left[0], r.defender_left[1], r.defender_left[2]);
        add_invasion_score(ctx, attacker_alliance, killed, at);
    }

    // With no survivors there is nothing to bring home, so the march ends here. Otherwise the row
    // turns into a return with the survivors and their loot, which resolve_return reads later.
    if (troops_total(r.attacker_left) == 0) {
        ctx.db.run("DELETE FROM marches WHERE id = ?", m.id);
    } else {
        ctx.db.run(
            "UPDATE marches SET fought = 1, spearmen = ?, cavalry = ?, archers = ?, loot_wood = ?, "
            "loot_stone = ?, "
            "loot_gold = ? WHERE id = ?",
            r.attacker_left[0], r.attacker_left[1], r.attacker_left[2], loot.wood, loot.stone,
            loot.gold, m.id);
    }
    refresh_power(ctx, m.player_id);

    Json doc = {{"kind", report_kind(m.target.type)},
                {"createdAt", at},
                {"win", r.attacker_won},
                {"targetType", m.target.type},
                {"targetId", entity_id(m.target.type, m.target.id)},
                {"targetName", m.target.name},
                {"x", m.target.x},
                {"y", m.target.y},
                {"attacker", troops_side(player_name(ctx, m.player_id), m.troops, r.attacker_left)},
                {"defender", troops_side(defender_name, defenders, r.defender_left)},
                {"rounds", rounds_json(r)},
                {"loot", loot.to_json()}};
    // Only camps have their level filled in; for the other targets it would be a meaningless 0.
    if (m.target.type == "camp") doc["targetLevel"] = m.target.level;
    add_report(ctx, m.player_id, doc);
    // A player who was attacked hears of it too, seen from the walls.
    if (m.target.type == "city") {
        // A bot's city gets no report of its own.
        bool bot = ctx.db.scalar("SELECT is_bot FROM players WHERE id = ?", 0,
                                 defender_city.player_id) != 0;
        if (!bot) {
            // The attacker's report has already been added, so the same document can be turned
            // round for the defender: a win for one is a defeat for the other.
            doc["kind"] = "defense";
            doc["win"] = !r.attacker_won;
            // The target is the defender's own city: the list names both
            // sides instead ("attacker vs defender").
            doc.erase("targetName");
            add_report(ctx, defender_city.player_id, doc);
        }
    }
}

// Settles the home city to the instant of the return, adds survivors and loot, and deletes the
// march. The deletion is what keeps the same troops from being delivered twice.
void resolve_return(Ctx& ctx, const March& m) {
    int64_t home = city_of_player(ctx, m.player_id);
    City c = settle_city(ctx, home, m.returns_at);
    for (size_t i = 0; i < TROOP_TYPES; ++i) c.troops[i] += m.troops[i];
    // Loot beyond the storage is lost: with room for 1000, a stock of 900 and 300 brought home,
    // the city ends at 1000. The capacity is read after settling, so it uses the levels of that
    // instant.
    double cap = storage_capacity(ctx.rules, c.levels);
    for (const char* r : RESOURCES)
        c.resources.set(r, std::min(cap, c.resources.get(r) + m.loot.get(r)));
    save_city_stock(ctx, c);
    ctx.db.run("DELETE FROM marches WHERE id = ?", m.id);
    refresh_power(ctx, m.player_id);
}

// A troop type that is left out counts as 0, while a value that is not a whole number makes the
// whole result empty. Negative counts pass through and are refused by attack.
std::optional<Troops> read_troops(const Json& obj) {
    Input in(obj);
    Troops out{};
    for (size_t i = 0; i < TROOP_TYPES; ++i) out[i] = in.whole(TROOP_IDS[i], false).value_or(0);
    if (in.failed()) return std::nullopt;
    return out;
}

}  // namespace

// Lines up the speed and the number sent for each troop type, index by index, and leaves the time
// to Formulas together with the limits from the rules. The result is in seconds and for one way.
int64_t march_seconds(const Rules& rules, const Troops& troops, int64_t distance) {
    std::array<double, TROOP_TYPES> per_tile{};
    std::array<int64_t, TROOP_TYPES> sent{};
    for (size_t i = 0; i < TROOP_TYPES; ++i) {
        per_tile[i] = Formulas::seconds_per_tile(rules.troops[i].speed_tiles_per_minute,
                                                 rules.march_seconds_per_tile);
        sent[i] = troops[i];
    }
    return Formulas::march_seconds(per_tile, sent, rules.march_seconds_per_tile, distance,
                                   rules.march_min_seconds, rules.march_max_seconds);
}

// Checks the request, the target and the troops at home before the attack's first changes, then
// takes the troops out and records the march. The caller's transaction holds these writes
// together, so troops do not leave without a march to carry them.
Reply attack(Ctx& ctx, const Json& body) {
    Input in(body);
    auto type = in.text("targetType");
    auto id = in.text("targetId");
    const Json* troops_obj = in.object("troops");
    if (in.failed()) return in.error();
    auto parsed = read_troops(*troops_obj);
    if (!parsed) return fail(400, "troop counts must be whole numbers");
    const Troops sent = *parsed;
    // A negative count would pass the test against the troops at home, and subtracting it would
    // add troops to the city.
    for (int64_t n : sent)
        if (n < 0) return fail(400, "troop counts cannot be negative");
    // Tested one by one: any count may be as large as the body can say, so
    // the sum is taken only once each count is known to be at home.
    if (std::all_of(sent.begin(), sent.end(), [](int64_t n) { return n == 0; }))
        return fail(400, "send at least one troop");

    Reply refusal;
    auto target = find_target(ctx, *type, *id, refusal);
    if (!target) return refusal;

    // Settled first, so that the counts below are compared with the troops at home at this
    // instant.
    City home = settle_city(ctx, city_of_player(ctx, ctx.player_id), ctx.now);
    for (size_t i = 0; i < TROOP_TYPES; ++i)
        if (sent[i] > home.troops[i]) return fail(409, "not enough troops at home");
    // A second loop, so that nothing is taken until every type has passed the test.
    for (size_t i = 0; i < TROOP_TYPES; ++i) home.troops[i] -= sent[i];
    save_city_stock(ctx, home);

    // Attacking another player gives up one's own protection.
    if (target->type == "city" &&
        ctx.db.scalar("SELECT is_bot FROM players WHERE id = ?", 0, target->owner) == 0)
        ctx.db.run("UPDATE players SET shield_until = ? WHERE id = ? AND shield_until > ?", ctx.now,
                   ctx.player_id, ctx.now);

    int64_t distance = MapMath::tile_distance(home.x, home.y, target->x, target->y);
    // From here on in milliseconds. A way of 120 seconds started at 1000000 arrives at 1120000 and
    // returns at 1240000. The return time is fixed now, whatever happens at the target.
    int64_t travel = march_seconds(ctx.rules, sent, distance) * 1000;
    int64_t arrives = ctx.now + travel, returns = arrives + travel;
    // fought and the loot columns are left to their defaults; settle_world finds the march once
    // fought is 0 and the arrival has come.
    ctx.db.run(
        "INSERT INTO marches(player_id, target_type, target_id, target_x, target_y, target_name, "
        "spearmen, cavalry, "
        "archers, departs_at, arrives_at, returns_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ctx.player_id, target->type, target->id, target->x, target->y, target->name, sent[0],
        sent[1], sent[2], ctx.now, arrives, returns);
    int64_t march = ctx.db.last_id();
    return ok({{"id", std::to_string(march)},
               {"targetId", entity_id(target->type, target->id)},
               {"arrivesAt", arrives},
               {"returnsAt", returns}});
}

// Repeats until no march is due. Each pass makes progress, since an arrival sets fought or deletes
// the march and a return deletes it. An arrival whose return is also past due comes up again as a
// return in a later pass.
void settle_world(Ctx& ctx) {
    // One event at a time, earliest first (an arrival before a return at
    // the same instant), because each one may change what the next meets.
    for (;;) {
        std::optional<std::pair<int64_t, int64_t>> arrival_due, return_due;
        {
            // The inner block ends both statements before the resolving functions write to the
            // tables they read.
            Stmt a = ctx.db.query(
                "SELECT id, arrives_at FROM marches WHERE fought = 0 AND arrives_at <= ? "
                "ORDER BY arrives_at, id LIMIT 1",
                ctx.now);
            if (a.next()) arrival_due = {{a.i64(0), a.i64(1)}};
            Stmt b = ctx.db.query(
                "SELECT id, returns_at FROM marches WHERE fought = 1 AND returns_at <= ? "
                "ORDER BY returns_at, id LIMIT 1",
                ctx.now);
            if (b.next()) return_due = {{b.i64(0), b.i64(1)}};
        }
        if (!arrival_due && !return_due) break;
        // If an arrival is due at 5000 and a return at 4000, the return goes first; at the same
        // instant the arrival does. An attacker thus meets a city without the troops that come
        // home at that very moment.
        bool arrival = arrival_due && (!return_due || arrival_due->second <= return_due->second);
        int64_t id = arrival ? arrival_due->first : return_due->first;
        // Loaded afresh in each pass, because the event before it may have changed the row.
        auto m = load_march(ctx, id);
        if (!m) break;
        if (arrival)
            resolve_arrival(ctx, *m);
        else
            resolve_return(ctx, *m);
    }
    // Arrivals bring respawns up to their own instants only; this covers the time from the last of
    // them to the present.
    respawn_camps(ctx, ctx.now);
}

// Asks in one query whether settle_world would find anything, without writing. Its conditions on
// marches must match the two queries there: if they were narrower, the timer would leave due work
// lying.
bool world_due(Ctx& ctx) {
    return ctx.db.scalar(
               "SELECT EXISTS(SELECT 1 FROM marches WHERE fought = 0 AND arrives_at <= ?) "
               "OR EXISTS(SELECT 1 FROM marches WHERE fought = 1 AND returns_at <= ?) "
               "OR EXISTS(SELECT 1 FROM camps WHERE respawn_at IS NOT NULL AND respawn_at <= ?) "
               "OR EXISTS(SELECT 1 FROM citadel WHERE respawn_at IS NOT NULL AND respawn_at <= ?)",
               0, ctx.now, ctx.now, ctx.now, ctx.now) != 0;
}

// Covers the player's own marches in both phases and also attacks by others arriving at the
// player's city, because these change the troops and the stock the player is about to see. Other
// due work in the world does not count.
bool marches_due_for(Ctx& ctx, int64_t player_id) {
    return ctx.db.scalar(
               "SELECT EXISTS(SELECT 1 FROM marches WHERE player_id = ? AND "
               "((fought = 0 AND arrives_at <= ?) OR (fought = 1 AND returns_at <= ?))) "
               "OR EXISTS(SELECT 1 FROM marches m JOIN cities c ON c.id = m.target_id "
               "WHERE m.fought = 0 AND m.arrives_at <= ? AND m.target_type = 'city' AND "
               "c.player_id = ?)",
               0, player_id, ctx.now, ctx.now, ctx.now, player_id) != 0;
}

// Lists the player's marches by arrival. A march stays outbound until its arrival has been
// settled, whatever the time, because the phase comes from fought and not from the clock.
Json marches_json(Ctx& ctx, int64_t player_id) {
    Json out = Json::array();
    Stmt s = ctx.db.query(
        "SELECT id, player_id, target_type, target_id, target_x, target_y, target_name, spearmen, "
        "cavalry, archers, "
        "departs_at, arrives_at, returns_at, fought, loot_wood, loot_stone, loot_gold FROM marches "
        "WHERE player_id = ? ORDER BY arrives_at, id",
        player_id);
    while (s.next()) {
        March m = read_march(s);
        out.push_back({{"id", std::to_string(m.id)},
                       {"targetId", entity_id(m.target.type, m.target.id)},
                       {"targetType", m.target.type},
                       {"targetName", m.target.name},
                       {"x", m.target.x},
                       {"y", m.target.y},
                       {"troops", troops_json(m.troops)},
                       {"departsAt", m.departs_at},
                       {"arrivesAt", m.arrives_at},
                       {"returnsAt", m.returns_at},
                       {"phase", m.fought ? "returning" : "outbound"},
                       {"loot", m.loot.to_json()}});
    }
    return out;
}

}  // namespace tw::server
