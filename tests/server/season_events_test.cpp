// The season's weeks, the citadel, the invasion event, leaderboards and the shop.

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

constexpr int64_t WEEK = 100;  // seconds

// Every test here starts with a running server and one player logged in. The options are copied
// and changed before start(), so the short week holds from the first moment of the season.
class SeasonTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerOptions o = options_;
        o.week_seconds = WEEK;
        start(o);
        p = login("season");
    }
    Player p;
};

TEST_F(SeasonTest, WeeksRunThroughTheSeasonAndTheNextBegins) {
    // Each advance is counted from the step before, so the checks fall at 0, 99, 100, 800, 900 and
    // 1000 seconds. With 100-second weeks, second 99 is still week 1 and second 100 is week 2.
    // Second 1000 closes ten weeks and gives week 1 of season 2.
    struct Step {
        double advance;
        int64_t week, number;
    } steps[] = {{0, 1, 1}, {WEEK - 1, 1, 1}, {1, 2, 1}, {7 * WEEK, 9, 1}, {WEEK, 10, 1}, {WEEK, 1, 2}};
    for (const Step& s : steps) {
        advance(s.advance);
        ClientResponse r = get("/season", p);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(json::integer(r.json, "week"), s.week);
        EXPECT_EQ(json::integer(r.json, "number"), s.number);
        // This holds on an exact week boundary too: at second 100 the end shown must be that of
        // week 2, not the moment just reached.
        EXPECT_GT(json::integer(r.json, "weekEndsAt"), now_ms());
    }
}

TEST_F(SeasonTest, TheCitadelOpensInWeekNine) {
    give_troops(p, 10, 0, 0);
    // The map is asked for again at each call, so the tile shows its state at the current clock.
    // With no citadel tile the result is null.
    auto citadel = [&] {
        for (const Json& e : json::list(get("/map?x=25&y=25&r=0", p).json, "tiles"))
            if (json::str(e, "kind") == "citadel") return e;
        return Json();
    };
    Json attack = {{"targetType", "citadel"}, {"targetId", "citadel"}, {"troops", {{"spearmen", 10}}}};
    ASSERT_TRUE(json::boolean(citadel(), "locked"));
    ClientResponse closed = post("/attack", attack, p);
    EXPECT_EQ(closed.status, 409);
    EXPECT_NE(json::str(closed.json, "error").find("week 9"), std::string::npos);
    // Eight weeks are 800 seconds, which lands on the very start of week 9.
    advance(8 * WEEK);
    // The fallback of true makes a missing tile or field fail the check instead of passing as
    // unlocked.
    EXPECT_FALSE(json::boolean(citadel(), "locked", true));
    EXPECT_EQ(post("/attack", attack, p).status, 200);
}

TEST_F(SeasonTest, InvasionRunsInWavesThenAnnouncesTheNext) {
    const Rules& r = app_->game().rules();
    Json ev = get("/events", p).json;
    ASSERT_TRUE(ev["active"].is_object());
    EXPECT_EQ(json::integer(ev["active"], "wave"), 1);
    EXPECT_EQ(json::integer(ev["active"], "totalWaves"), r.invasion_waves);
    int64_t ends = json::integer(ev["active"], "endsAt");
    // The manual clock has not moved since the server started, so the end can be checked to the
    // millisecond: the first invasion begins with the world itself.
    EXPECT_EQ(ends, now_ms() + r.invasion_waves * r.invasion_wave_seconds * 1000);
    EXPECT_EQ(json::integer(ev["active"], "allianceScore"), 0);

    // Waves count from 1, so exactly two wave lengths after the start the third one is running.
    advance(static_cast<double>(r.invasion_wave_seconds * 2));
    EXPECT_EQ(json::integer(get("/events", p).json["active"], "wave"), 3);

    // This puts the clock exactly on endsAt, where the event must already count as over.
    advance(static_cast<double>(ends - now_ms()) / 1000.0);
    ev = get("/events", p).json;
    EXPECT_TRUE(ev["active"].is_null());
    ASSERT_TRUE(ev["next"].is_object());
    EXPECT_EQ(json::str(ev["next"], "kind"), "barbarian_invasion");
    // The gap is measured from the end of the last invasion, not from the request that noticed it.
    EXPECT_EQ(json::integer(ev["next"], "startsAt"), ends + r.invasion_gap_seconds * 1000);
    advance(static_cast<double>(r.invasion_gap_seconds));
    ev = get("/events", p).json;
    ASSERT_TRUE(ev["active"].is_object());
    EXPECT_NE(json::str(ev["active"], "id"), "");
}

TEST_F(SeasonTest, BeatingBarbariansDuringTheInvasionScoresForTheAlliance) {
    ASSERT_EQ(post("/alliances", {{"name", "Slayers"}, {"tag", "SLY"}}, p).status, 200);
    give_troops(p, 2000, 0, 0);
    Json city = json::object(state(p), "city");
    Json camp;
    // The loop does not stop at a match, so with several camps in the area the last one listed
    // becomes the target.
    for (const Json& e : json::list(get("/map?x=" + std::to_string(json::integer(city, "x")) + "&y=" +
                                             std::to_string(json::integer(city, "y")) + "&r=8",
                                         p)
                                         .json,
                                     "tiles"))
        if (json::str(e, "kind") == "camp") camp = e;
    ASSERT_FALSE(camp.is_null());
    ASSERT_EQ(post("/attack", {{"targetType", "camp"}, {"targetId", json::str(camp, "id")}, {"troops", {{"spearmen", 2000}}}}, p)
                  .status,
              200);
    advance(300);  // eight tiles at thirty seconds is at most four minutes
    Json active = get("/events", p).json["active"];
    // The expected score grows with the camp's level: with 10 troops per level, a level 2 camp
    // would give 3 * 10 * 2 = 60.
    int64_t killed = 3 * app_->game().rules().camp_troops_per_level * json::integer(camp, "level");
    EXPECT_EQ(json::integer(active, "allianceScore"), killed);
    Json board = json::list(active, "leaderboard");
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(json::str(board[0], "name"), "Slayers");
    EXPECT_EQ(json::integer(board[0], "score"), killed);
}

TEST_F(SeasonTest, LeaderboardsRankPlayersAndAlliancesByPower) {
    Player strong = login("strong", "Strong"), mid = login("mid", "Mid");
    give_troops(strong, 100, 0, 0);
    give_troops(mid, 10, 0, 0);
    state(strong);
    state(mid);
    Json players = json::list(get("/leaderboard?kind=players", p).json, "players");
    // The three are the fixture's own player, Strong and Mid.
    ASSERT_EQ(players.size(), 3u);  // computer-run cities are not ranked
    EXPECT_EQ(json::str(players[0], "name"), "Strong");
    EXPECT_EQ(json::str(players[1], "name"), "Mid");
    EXPECT_EQ(json::integer(players[0], "rank"), 1);
    EXPECT_GE(json::integer(players[0], "power"), json::integer(players[1], "power"));

    // The weaker alliance is founded first, so an order by age would put Small on top and fail the
    // test.
    ASSERT_EQ(post("/alliances", {{"name", "Small"}, {"tag", "SM"}}, mid).status, 200);
    ASSERT_EQ(post("/alliances", {{"name", "Big"}, {"tag", "BG"}}, strong).status, 200);
    Json alliances = json::list(get("/leaderboard?kind=alliances", p).json, "alliances");
    ASSERT_EQ(alliances.size(), 2u);
    EXPECT_EQ(json::str(alliances[0], "name"), "Big");
    EXPECT_EQ(json::integer(alliances[1], "rank"), 2);
    EXPECT_EQ(get("/leaderboard?kind=dragons", p).status, 400);
}

TEST_F(SeasonTest, LeaderboardHoldsAtMostAHundredRows) {
    // With the fixture's own player that makes 106, six more than the board may show.
    for (int i = 0; i < 105; ++i) login("crowd-" + std::to_string(i));
    EXPECT_EQ(json::list(get("/leaderboard?kind=players", p).json, "players").size(), 100u);
}

TEST_F(SeasonTest, ShopShowsTheCrownOfTheRules) {
    Json crown = json::object(get("/shop", p).json, "crown");
    EXPECT_TRUE(crown.contains("priceLabel"));
    EXPECT_EQ(json::list(crown, "perks"), app_->game().rules().crown_perks);
    EXPECT_FALSE(json::boolean(crown, "grantsPower", true));
}

}  // namespace
}  // namespace tw::server::test
