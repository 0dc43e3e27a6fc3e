// Attacks: from the order through the march and the battle to the report
// and the troops' return.

#include <cstdint>

#include "modules/map/map_math.hpp"
#include "server/game/marches.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Plays through the HTTP routes as a client would: finds a target on the map, sends troops at it
// and reads the city's state. Battles come due by moving the clock to a march's arrival.
class AttackTest : public ServerFixture {
protected:
    void SetUp() override { start(); }

    // The nearest entity of a kind around the player's city.
    Json nearest(const Player& p, const std::string& kind) {
        // Reads the map around the city with a radius of 50 and keeps the closest match. The
        // result is a null Json when there is none in range, so a caller should check before using
        // its id.
        Json city = json::object(state(p), "city");
        int x = static_cast<int>(json::integer(city, "x")), y = static_cast<int>(json::integer(city, "y"));
        ClientResponse r = get("/map?x=" + std::to_string(x) + "&y=" + std::to_string(y) + "&r=50", p);
        Json best;
        int64_t best_d = 1 << 30;
        for (const Json& e : json::list(r.json, "tiles")) {
            if (json::str(e, "kind") != kind) continue;
            int64_t d = MapMath::tile_distance(x, y, static_cast<int>(json::integer(e, "x")),
                                               static_cast<int>(json::integer(e, "y")));
            // Distance 0 is the player's own tile and is skipped, so a search for cities never
            // returns the player's own. The strict comparison keeps the first of several equally
            // near.
            if (d > 0 && d < best_d) best = e, best_d = d;
        }
        return best;
    }
    // Takes only the kind and id from the target, so a test can pass a map tile or an object
    // written by hand.
    ClientResponse attack(const Player& p, const Json& target, Json troops) {
        return post("/attack",
                    {{"targetType", json::str(target, "kind")}, {"targetId", json::str(target, "id")}, {"troops", troops}},
                    p);
    }
    // Counts the troops in the city only; those on a march are not in it.
    Json home_troops(const Player& p) { return json::object(json::object(state(p), "city"), "troops"); }
};

TEST_F(AttackTest, CampAttackMarchesFightsReportsAndComesHomeWithLoot) {
    Player p = login("raider", "Raider");
    give_troops(p, 400, 0, 0);
    Json camp = nearest(p, "camp");
    ASSERT_FALSE(camp.is_null());
    Json city = json::object(state(p), "city");
    int64_t dist = MapMath::tile_distance(static_cast<int>(json::integer(city, "x")),
                                          static_cast<int>(json::integer(city, "y")),
                                          static_cast<int>(json::integer(camp, "x")),
                                          static_cast<int>(json::integer(camp, "y")));
    // Worked out with the server's own function for the same troops and distance, so a change of
    // speed in the rules does not break the test. The result is in seconds, the march times in
    // milliseconds.
    int64_t travel_ms = march_seconds(app_->game().rules(), {400, 0, 0}, dist) * 1000;

    // The arrival is compared for equality, which relies on the clock standing still between here
    // and the order.
    int64_t sent_at = now_ms();
    ClientResponse r = attack(p, camp, {{"spearmen", 400}, {"cavalry", 0}, {"archers", 0}});
    ASSERT_EQ(r.status, 200) << r.body;
    Json s = state(p);
    // The troops leave the city with the order, not when the march arrives.
    EXPECT_EQ(json::integer(json::object(json::object(s, "city"), "troops"), "spearmen"), 0);
    Json marches = json::list(s, "marches");
    ASSERT_EQ(marches.size(), 1u);
    Json m = marches[0];
    EXPECT_EQ(json::str(m, "targetId"), json::str(camp, "id"));
    EXPECT_EQ(json::integer(m, "x"), json::integer(camp, "x"));
    EXPECT_EQ(json::integer(m, "arrivesAt"), sent_at + travel_ms);
    // The way back takes as long as the way out: with 60 s of travel, arrival is at 60 s and
    // return at 120 s after the order.
    EXPECT_EQ(json::integer(m, "returnsAt"), sent_at + 2 * travel_ms);

    // Moves exactly to the arrival, when the battle is due; advance takes seconds.
    advance(static_cast<double>(travel_ms) / 1000.0);
    s = state(p);
    EXPECT_EQ(json::integer(s, "unreadReports"), 1);
    // The same march goes on with a new phase; the battle does not add a second one.
    ASSERT_EQ(json::list(s, "marches").size(), 1u);
    EXPECT_EQ(json::str(json::list(s, "marches")[0], "phase"), "returning");

    ClientResponse list = get("/reports", p);
    ASSERT_EQ(list.status, 200);
    Json rows = json::list(list.json, "reports");
    ASSERT_EQ(rows.size(), 1u);
    Json row = rows[0];
    EXPECT_TRUE(json::boolean(row, "win"));
    EXPECT_FALSE(json::boolean(row, "read", true));
    EXPECT_EQ(json::str(row, "kind"), "camp");
    EXPECT_EQ(json::str(json::object(row, "attacker"), "name"), "Raider");
    EXPECT_EQ(json::str(row, "targetName"), "Barbarian Camp");

    ClientResponse rep = get("/reports/" + json::str(row, "id"), p);
    ASSERT_EQ(rep.status, 200);
    Json rounds = json::list(rep.json, "rounds");
    ASSERT_FALSE(rounds.empty());
    // Losses are summed over the rounds to tie them to the survivors: 30 and 20 lost in two
    // rounds, for example, would leave 350 of 400.
    int64_t lost = 0;
    for (const Json& round : rounds) {
        for (const char* key : {"attackerRemaining", "defenderRemaining", "attackerLosses", "defenderLosses"})
            EXPECT_TRUE(json::has(round, key)) << key;
        lost += json::integer(round, "attackerLosses");
    }
    EXPECT_EQ(json::integer(rounds.back(), "defenderRemaining"), 0);
    EXPECT_EQ(json::integer(rounds.back(), "attackerRemaining"), 400 - lost);
    // The report keeps the army as it was sent, not what was left of it.
    EXPECT_EQ(json::integer(json::object(json::object(rep.json, "attacker"), "troops"), "spearmen"), 400);
    int64_t camp_level = json::integer(camp, "level");
    // A camp has the same number of each troop type, growing with its level: 20 per level would
    // make 60 of each at level 3.
    int64_t per_type = app_->game().rules().camp_troops_per_level * camp_level;
    EXPECT_EQ(json::object(json::object(rep.json, "defender"), "troops"),
              Json({{"spearmen", per_type}, {"cavalry", per_type}, {"archers", per_type}}));
    Json loot = json::object(rep.json, "loot");
    const Rules& rules = app_->game().rules();
    // Only the survivors carry, so losses lower the limit for the loot.
    double carry = static_cast<double>(400 - lost) * rules.troops[0].carry;
    double total = json::real(loot, "wood") + json::real(loot, "stone") + json::real(loot, "gold");
    EXPECT_LE(total, carry);
    // The camp's own store is a second limit, whatever the army could carry.
    EXPECT_LE(json::real(loot, "gold"), rules.camp_loot_per_level.gold * static_cast<double>(camp_level));
    // Without this check an empty loot would pass both limits.
    EXPECT_GT(total, 0);

    // A beaten camp is listed as an empty tile until it respawns.
    Json around = get("/map?x=" + std::to_string(json::integer(camp, "x")) + "&y=" +
                          std::to_string(json::integer(camp, "y")) + "&r=0",
                      p).json;
    // A radius of 0 asks for the single tile, so the one row is the camp's place.
    ASSERT_EQ(json::list(around, "tiles").size(), 1u);
    EXPECT_EQ(json::str(json::list(around, "tiles")[0], "kind"), "empty");
    EXPECT_EQ(attack(p, camp, {{"spearmen", 1}}).status, 409);

    EXPECT_EQ(post("/reports/" + json::str(row, "id") + "/read", Json::object(), p).status, 200);
    EXPECT_EQ(json::integer(state(p), "unreadReports"), 0);

    // Read before the troops are home, since the loot is added to the city only on their return.
    double wood_before = json::real(json::object(json::object(state(p), "city"), "resources"), "wood");
    advance(static_cast<double>(travel_ms) / 1000.0);
    s = state(p);
    EXPECT_TRUE(json::list(s, "marches").empty());
    EXPECT_EQ(json::integer(json::object(json::object(s, "city"), "troops"), "spearmen"), 400 - lost);
    // The expected stock stops at 2000: with 1900 in store and 300 brought home it would be 2000,
    // not 2200.
    EXPECT_NEAR(json::real(json::object(json::object(s, "city"), "resources"), "wood"),
                std::min(2000.0, wood_before + json::real(loot, "wood")), 1e-6);

    // The camp fell one travel time ago, so this wait goes past its respawn by that much.
    advance(static_cast<double>(rules.camp_respawn_seconds));
    around = get("/map?x=" + std::to_string(json::integer(camp, "x")) + "&y=" +
                     std::to_string(json::integer(camp, "y")) + "&r=0",
                 p).json;
    EXPECT_EQ(json::str(json::list(around, "tiles")[0], "kind"), "camp");
}

TEST_F(AttackTest, AttacksThatMayNotGoAreRefused) {
    Player p = login("checker");
    Player other = login("other");
    give_troops(p, 10, 0, 0);
    Json camp = nearest(p, "camp");
    Json own = json::object(state(p), "city");
    // Targets are named by kind and number, so a city's id needs the prefix before it can be
    // attacked.
    Json own_entity = {{"kind", "city"}, {"id", "city-" + json::str(own, "id")}};
    Json other_entity = {{"kind", "city"}, {"id", "city-" + json::str(json::object(state(other), "city"), "id")}};
    // A malformed request or an empty army is 400, a target that does not exist 404, and an order
    // the present situation forbids 409. With ten spearmen at home, eleven spearmen or a single
    // rider fall under the last.
    struct Case {
        Json target;
        Json troops;
        int status;
    } cases[] = {
        {own_entity, {{"spearmen", 1}}, 409},                     // own city
        {other_entity, {{"spearmen", 1}}, 409},                   // under its new shield
        {{{"kind", "citadel"}, {"id", "citadel"}}, {{"spearmen", 1}}, 409},  // closed before week 9
        {camp, {{"spearmen", 11}}, 409},                          // more than at home
        {camp, {{"cavalry", 1}}, 409},
        {camp, Json::object(), 400},                              // nobody sent
        {camp, {{"spearmen", -1}}, 400},
        {camp, {{"spearmen", "3"}}, 400},
        // Counts whose sum does not fit in 64 bits are simply more than at home.
        {camp, {{"spearmen", INT64_MAX}, {"cavalry", INT64_MAX}, {"archers", INT64_MAX}}, 409},
        {{{"kind", "camp"}, {"id", "camp-99999"}}, {{"spearmen", 1}}, 404},
        {{{"kind", "camp"}, {"id", "city-1"}}, {{"spearmen", 1}}, 404},
        {{{"kind", "dragon"}, {"id", "x"}}, {{"spearmen", 1}}, 400},
    };
    for (const Case& c : cases) {
        ClientResponse r = attack(p, c.target, c.troops);
        EXPECT_EQ(r.status, c.status) << c.target.dump() << " " << c.troops.dump();
        // Each refusal has to carry a message, whatever its status.
        EXPECT_FALSE(json::str(r.json, "error").empty());
    }
    // Leaving the troops out altogether is malformed, just like sending nobody.
    EXPECT_EQ(post("/attack", {{"targetType", "camp"}, {"targetId", "camp-1"}}, p).status, 400);
    // None of the refused orders took troops from the city.
    EXPECT_EQ(json::integer(home_troops(p), "spearmen"), 10);
}

TEST_F(AttackTest, PlayerBattleReportsToBothSidesAndLootIsBoundedByStock) {
    Player a = login("attacker", "Att");
    Player d = login("defender", "Def");
    // The shield of a new player would refuse the attack, as in the test above.
    drop_shield(d);
    give_troops(a, 0, 300, 0);
    give_troops(d, 5, 0, 0);
    // A store this small is far below what 300 riders carry, so the stock and not the army limits
    // the loot.
    give_resources(d, 30, 10, 0);
    Json target = {{"kind", "city"}, {"id", "city-" + json::str(json::object(state(d), "city"), "id")}};
    ASSERT_EQ(attack(a, target, {{"cavalry", 300}}).status, 200);
    // Attacking a player gives up the attacker's own shield.
    EXPECT_LE(json::integer(json::object(state(a), "player"), "shieldUntil"), now_ms());

    // The arrival is read from the march instead of being worked out from speed and distance.
    int64_t arrives = json::integer(json::list(state(a), "marches")[0], "arrivesAt");
    advance(static_cast<double>(arrives - now_ms()) / 1000.0);

    // One battle writes a report for each side, with its own kind and its own view of who won.
    Json mine = json::list(get("/reports", a).json, "reports")[0];
    Json theirs = json::list(get("/reports", d).json, "reports")[0];
    EXPECT_TRUE(json::boolean(mine, "win"));
    EXPECT_EQ(json::str(mine, "kind"), "attack");
    EXPECT_EQ(json::str(mine, "targetName"), "Def");
    EXPECT_EQ(json::str(theirs, "kind"), "defense");
    // The defender's list names both sides rather than its own city.
    EXPECT_FALSE(json::has(theirs, "targetName"));
    EXPECT_FALSE(json::boolean(theirs, "win", true));
    EXPECT_EQ(json::str(json::object(theirs, "defender"), "name"), "Def");
    // The defender's production since the last settle is tiny; the loot is
    // what was in store.
    Json loot = json::object(mine, "loot");
    EXPECT_DOUBLE_EQ(json::real(loot, "wood"), 30);
    EXPECT_DOUBLE_EQ(json::real(loot, "stone"), 10);
    EXPECT_DOUBLE_EQ(json::real(loot, "gold"), 0);
    Json dcity = json::object(state(d), "city");
    EXPECT_NEAR(json::real(json::object(dcity, "resources"), "wood"), 0, 1e-6);
    EXPECT_EQ(json::integer(json::object(dcity, "troops"), "spearmen"), 0);
    EXPECT_EQ(json::integer(state(d), "unreadReports"), 1);

    // Reports are private.
    std::string id = json::str(mine, "id");
    // The defender took part in the battle but may not read the attacker's copy; a report belongs
    // to one player.
    EXPECT_EQ(get("/reports/" + id, d).status, 403);
    EXPECT_EQ(post("/reports/" + id + "/read", Json::object(), d).status, 403);
    EXPECT_EQ(get("/reports/999999", a).status, 404);
    // An id that is not a number is treated as unknown, 404, rather than as a bad request.
    EXPECT_EQ(get("/reports/abc", a).status, 404);
}

TEST_F(AttackTest, ALostBattleSendsNobodyHome) {
    Player p = login("loser");
    give_troops(p, 3, 0, 0);
    Json camp = nearest(p, "camp");
    ASSERT_EQ(attack(p, camp, {{"spearmen", 3}}).status, 200);
    int64_t arrives = json::integer(json::list(state(p), "marches")[0], "arrivesAt");
    advance(static_cast<double>(arrives - now_ms()) / 1000.0);
    Json s = state(p);
    // With no survivors the march ends at the battle; there is no returning phase.
    EXPECT_TRUE(json::list(s, "marches").empty());
    Json rep = get("/reports/" + json::str(json::list(get("/reports", p).json, "reports")[0], "id"), p).json;
    // The fallback of true makes a missing result fail the check.
    EXPECT_FALSE(json::boolean(rep, "win", true));
    EXPECT_EQ(json::integer(json::list(rep, "rounds").back(), "attackerRemaining"), 0);
    // A defeat still reports all three resources, each at zero, so readers of the report need no
    // special case.
    EXPECT_EQ(json::object(rep, "loot"), Json({{"wood", 0.0}, {"stone", 0.0}, {"gold", 0.0}}));
    // The camp keeps what it has left and is still there.
    Json again = nearest(p, "camp");
    // A beaten camp would be listed as empty, and the search would then return another id or none.
    EXPECT_EQ(json::str(again, "id"), json::str(camp, "id"));
}

}  // namespace
}  // namespace tw::server::test
