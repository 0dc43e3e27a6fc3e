/*
 * Creates and renames players, stores their tutorial progress, and builds the JSON documents for a
 * player's state and for the shop. The state document settles the city before it reads the player
 * row, then adds the city, the marches and the unread report count around it. Renaming checks the
 * text first and writes only a name that passed. Handlers act on the player in ctx and turn bad
 * input into a 400 reply before touching the database.
 */
#include "server/game/player.hpp"

#include <array>
#include <cmath>

#include "server/game/city.hpp"
#include "server/game/input.hpp"
#include "server/game/marches.hpp"
#include "server/game/text.hpp"

namespace tw::server {

constexpr int64_t TUTORIAL_STEPS = 7;

// Length is counted in code points of the trimmed text, so 24 accented letters pass even though
// they take more than 24 bytes. `out` is written only on success; after a refusal it keeps what it
// held.
std::string check_player_name(std::string_view name, std::string& out) {
    std::string_view t = trim(name);
    size_t n = code_points(t);
    if (n < 1 || n > MAX_NAME) return "name must be 1 to 24 characters";
    if (!is_plain_line(t)) return PLAIN_LINE_REFUSAL;
    out = std::string(t);
    return {};
}

int64_t create_player(Ctx& ctx, const std::string& name, const std::string& device_hash) {
    // Hours may be fractional: 1.5 becomes 5,400,000 ms, rounded to the nearest millisecond.
    auto shield = static_cast<int64_t>(std::llround(ctx.rules.shield_hours * 3'600'000.0));
    ctx.db.run(
        "INSERT INTO players(device_hash, name, created_at, shield_until, last_seen_at) VALUES(?, "
        "?, ?, ?, ?)",
        device_hash, name.empty() ? std::string("Settler") : name, ctx.now, ctx.now + shield,
        ctx.now);
    int64_t id = ctx.db.last_id();
    // The default name contains the row's id, which exists only after the insert, so a plain
    // "Settler" goes in first and is then replaced, for example by "Settler 42".
    if (name.empty())
        ctx.db.run("UPDATE players SET name = ? WHERE id = ?", "Settler " + std::to_string(id), id);
    return id;
}

Json dynasty_json(int64_t town_hall_level) {
    static const std::array<const char*, 7> TITLES{"Squire", "Knight", "Baron", "Viscount",
                                                   "Count",  "Duke",   "King"};
    // A new title every three town hall levels.
    int64_t level = std::max<int64_t>(1, town_hall_level);
    // Levels 1 to 3 give index 0, level 4 gives 1, and 19 or more stays at 6, the last title.
    // Raising the level to at least 1 beforehand keeps a negative number out of the unsigned cast.
    size_t title = std::min<size_t>(TITLES.size() - 1, static_cast<size_t>((level - 1) / 3));
    return {{"level", level}, {"title", TITLES[title]}};
}

Reply state_document(Ctx& ctx) {
    // The city first: settling it may change the player's power.
    City city = settle_city(ctx, city_of_player(ctx, ctx.player_id), ctx.now);
    Json player;
    {
        Stmt p = ctx.db.query(
            "SELECT p.name, p.shield_until, p.tutorial_step, p.alliance_id, a.tag, p.power, "
            "p.alliance_role "
            "FROM players p LEFT JOIN alliances a ON a.id = p.alliance_id WHERE p.id = ?",
            ctx.player_id);
        if (!p.next()) return fail(401, "unknown player");
        // The left join keeps players without an alliance, whose tag is then null, so this flag
        // decides whether the three alliance fields are sent as values or as null.
        bool member = !p.is_null(3);
        player = {{"id", std::to_string(ctx.player_id)},
                  {"name", p.text(0)},
                  {"shieldUntil", p.i64(1)},
                  {"tutorialStep", p.i64(2)},
                  {"allianceId", member ? Json(std::to_string(p.i64(3))) : Json(nullptr)},
                  {"allianceTag", member ? Json(p.text(4)) : Json(nullptr)},
                  {"allianceRole", member ? Json(p.text(6)) : Json(nullptr)},
                  {"power", p.i64(5)},
                  {"dynasty",
                   dynasty_json(city.levels[static_cast<size_t>(building_index("townHall"))])}};
    }
    int64_t unread = ctx.db.scalar(
        "SELECT COUNT(*) FROM reports WHERE player_id = ? AND is_read = 0", 0, ctx.player_id);
    return ok({{"serverTime", ctx.now},
               {"player", std::move(player)},
               {"city", city_json(ctx, city)},
               {"marches", marches_json(ctx, ctx.player_id)},
               {"unreadReports", unread}});
}

Reply set_name(Ctx& ctx, const Json& body) {
    Input in(body);
    auto name = in.text("name");
    if (in.failed()) return in.error();
    std::string checked;
    if (std::string why = check_player_name(*name, checked); !why.empty()) return fail(400, why);
    ctx.db.run("UPDATE players SET name = ? WHERE id = ?", checked, ctx.player_id);
    // Replies with the trimmed name as stored, which may differ from what was sent.
    return ok({{"name", checked}});
}

Reply set_tutorial(Ctx& ctx, const Json& body) {
    Input in(body);
    auto step = in.whole("step");
    if (in.failed()) return in.error();
    // Both ends are accepted, and the stored step isn't consulted, so a player may also go back.
    // The message spells out the limit and must change along with TUTORIAL_STEPS.
    if (*step < 0 || *step > TUTORIAL_STEPS) return fail(400, "step must be 0 to 7");
    ctx.db.run("UPDATE players SET tutorial_step = ? WHERE id = ?", *step, ctx.player_id);
    return ok({{"tutorialStep", *step}});
}

Reply shop_document(Ctx& ctx) {
    Json perks = ctx.rules.crown_perks;
    // An empty perk list in the rules means the built-in one, so the reply never carries an empty
    // list.
    if (perks.empty())
        perks = Json::array(
            {"scheduledQueue", "detailedReports", "notifications", "cosmetics", "allianceTools"});
    return ok({{"crown",
                // "" lets the client show its own translated default price.
                {{"priceLabel", ctx.rules.crown_price_label},
                 {"perks", perks},
                 {"grantsPower", false},
                 {"available", false}}}});
}

}  // namespace tw::server
