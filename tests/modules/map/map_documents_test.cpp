// The map's readers of the server's documents: defaults for what is missing
// or of the wrong kind, numbers kept to their range, entities off the world
// and overlong lists left out; the entity cache's order and removals; the
// order in which a failed attack's message is chosen.

#include "modules/map/map_documents.hpp"

#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

Json parse(const char* text) { return json::decode(text).value(); }

TEST(MapDocuments, EntitiesTakeTheirDefaultsAndStayOnTheWorld) {
    const Json doc = parse(R"({"tiles": [
        {"x": 3, "y": 4, "kind": "camp", "id": "camp-1", "name": "Barbarian Camp", "level": 3},
        {"x": 5, "y": 6},
        {"x": -1, "y": 2, "kind": "city"},
        {"x": 2, "y": 50, "kind": "city"},
        {"x": 7, "y": 8, "kind": 12, "name": 5, "level": "high", "bot": "yes", "locked": 1},
        {"x": 9, "y": 9, "kind": "city", "level": 1e300, "power": "much"},
        {"x": 10, "y": 10, "kind": "citadel", "level": -4, "power": 2e18, "locked": false},
        "not an entity", null, 42
    ]})");
    const std::vector<MapEntity> e = MapDocs::read_map_tiles(doc);
    ASSERT_EQ(e.size(), 5u);  // the two off the world and the three non-objects are left out

    EXPECT_EQ(e[0].key(), "3,4");
    EXPECT_EQ(e[0].kind, "camp");
    EXPECT_EQ(e[0].id, "camp-1");
    EXPECT_TRUE(e[0].has_name);
    EXPECT_EQ(e[0].level, 3);

    EXPECT_EQ(e[1].kind, "empty");  // absent kind: the tile is empty
    EXPECT_TRUE(e[1].is_empty());
    EXPECT_FALSE(e[1].has_name);
    EXPECT_EQ(e[1].level, 1);

    EXPECT_EQ(e[2].kind, "empty");  // a kind that is not text counts as absent
    EXPECT_FALSE(e[2].has_name);
    EXPECT_EQ(e[2].level, 1);
    EXPECT_FALSE(e[2].bot);
    EXPECT_FALSE(e[2].locked.has_value());

    EXPECT_EQ(e[3].level, MapDocs::MAX_LEVEL);  // an absurd level is kept within range
    ASSERT_TRUE(e[3].power.has_value());        // present at all, a power counts
    EXPECT_EQ(*e[3].power, 0);

    EXPECT_EQ(e[4].level, 1);
    EXPECT_EQ(*e[4].power, MapDocs::MAX_POWER);
    ASSERT_TRUE(e[4].locked.has_value());
    EXPECT_FALSE(*e[4].locked);

    // A document without a list of tiles (or not an object at all) has none.
    EXPECT_TRUE(MapDocs::read_map_tiles(parse(R"({"tiles": {"x": 1}})")).empty());
    EXPECT_TRUE(MapDocs::read_map_tiles(parse(R"("tiles")")).empty());
}

TEST(MapDocuments, TextsAreCleanedAndCapped) {
    Json doc = Json{{"tiles", Json::array({{{"x", 1},
                                            {"y", 1},
                                            {"kind", "city"},
                                            {"name", std::string(5000, 'n')},
                                            {"owner", "Mira\n\u202ethe\u200b Wise"}}})}};
    const auto e = MapDocs::read_map_tiles(doc);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_LE(utf8::length(e[0].name), MapDocs::MAX_NAME_CHARS);
    EXPECT_TRUE(e[0].name.ends_with("…"));
    EXPECT_EQ(e[0].owner, "Mira the Wise");  // no line break, nothing that reorders or hides
}

TEST(MapDocuments, ThousandsOfEntitiesFitTheWorld) {
    Json tiles = Json::array();
    for (int i = 0; i < 4000; ++i)
        tiles.push_back({{"x", i % 60}, {"y", (i / 60) % 60}, {"kind", "camp"}, {"id", "c"}});
    const auto e = MapDocs::read_map_tiles(Json{{"tiles", tiles}});
    EntityCache cache;
    for (const MapEntity& m : e) cache.apply(m);
    EXPECT_EQ(cache.size(), 2500u);  // one per tile of the world, whatever came
}

TEST(MapDocuments, TheCacheKeepsTheOrderOfFirstInsertion) {
    EntityCache cache;
    auto put = [&](int x, int y, const char* kind, const char* name = "") {
        MapEntity e;
        e.x = x;
        e.y = y;
        e.kind = kind;
        e.name = name;
        cache.apply(e);
    };
    put(5, 5, "camp", "a");
    put(1, 1, "city", "b");
    put(9, 2, "camp", "c");
    put(5, 5, "camp", "a2");  // replaced in its place
    put(1, 1, "empty");       // removed
    put(30, 30, "empty");     // nothing there: nothing happens
    put(1, 1, "city", "b2");  // back, at the end
    std::vector<std::string> names;
    for (const MapEntity* e : cache.in_order()) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"a2", "c", "b2"}));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.at(30, 30), nullptr);
    EXPECT_EQ(cache.at(-1, 0), nullptr);
    ASSERT_NE(cache.at(9, 2), nullptr);
    EXPECT_EQ(cache.at(9, 2)->name, "c");
}

TEST(MapDocuments, TheMapsPartOfTheState) {
    const Json doc = parse(R"({
        "player": {"allianceTag": "ABC"},
        "city": {"x": 80, "y": -3, "troops": {"spearmen": 5, "cavalry": -2, "archers": "many"}},
        "unreadReports": 1e12,
        "marches": [
            {"id": "m1", "targetId": "camp-1", "arrivesAt": 100000, "returnsAt": 120000},
            {"targetId": "camp-2", "x": 4},
            {"id": "m3", "x": 7, "y": 70, "arrivesAt": "soon"},
            "broken"
        ]})");
    const MapStateView s = MapDocs::read_state(doc);
    EXPECT_EQ(s.city, (MapMath::Tile{49, 0}));
    EXPECT_EQ(s.troops, (TroopArray{5, 0, 0}));
    EXPECT_EQ(s.alliance_tag, "ABC");
    EXPECT_EQ(s.unread_reports, MapDocs::MAX_UNREAD);
    ASSERT_EQ(s.marches.size(), 3u);
    EXPECT_EQ(s.marches[0].arrives_at, 100000);
    EXPECT_EQ(s.marches[0].returns_at, 120000);
    EXPECT_FALSE(s.marches[0].tile.has_value());
    EXPECT_EQ(s.marches[1].id, "#1");             // without an id it still gets a marker of its own
    EXPECT_FALSE(s.marches[1].tile.has_value());  // x alone is not a tile
    EXPECT_FALSE(s.marches[1].arrives_at.has_value());
    EXPECT_EQ(s.marches[2].tile, (MapMath::Tile{7, 49}));
    EXPECT_FALSE(s.marches[2].arrives_at.has_value());  // text is no time

    // An empty document: the city at the world's centre, nothing else.
    const MapStateView empty = MapDocs::read_state(Json::object());
    EXPECT_EQ(empty.city, (MapMath::Tile{25, 25}));
    EXPECT_EQ(empty.troops, (TroopArray{0, 0, 0}));
    EXPECT_TRUE(empty.marches.empty());

    Json many = Json{{"marches", Json::array()}};
    for (int i = 0; i < 5000; ++i) many["marches"].push_back({{"id", std::to_string(i)}});
    EXPECT_EQ(MapDocs::read_state(many).marches.size(), MapDocs::MAX_MARCHES);
}

TEST(MapDocuments, ReportRowsBareOrUnderReports) {
    const Json rows = parse(R"([
        {"id": "7", "win": true, "kind": "camp", "targetName": "Barbarian Camp", "read": true,
         "loot": {"wood": 120.9, "stone": -5, "gold": 35}},
        {"id": 8, "attacker": {"name": "Mira"}, "defender": {}},
        3
    ])");
    const auto bare = MapDocs::read_report_rows(rows);
    ASSERT_TRUE(bare.has_value());
    ASSERT_EQ(bare->size(), 2u);
    const ReportRow& a = (*bare)[0];
    EXPECT_EQ(a.id, "7");
    EXPECT_TRUE(a.win);
    EXPECT_EQ(a.kind, "camp");
    EXPECT_TRUE(a.read);
    EXPECT_EQ(a.wood, 120);
    EXPECT_EQ(a.stone, 0);
    EXPECT_EQ(a.gold, 35);
    const ReportRow& b = (*bare)[1];
    EXPECT_EQ(b.id, "");  // a number is no id
    EXPECT_FALSE(b.win);
    EXPECT_EQ(b.kind, "attack");
    EXPECT_EQ(b.attacker, "Mira");
    EXPECT_EQ(b.defender, "?");
    EXPECT_FALSE(b.read);

    const auto wrapped = MapDocs::read_report_rows(Json{{"reports", rows}});
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ(wrapped->size(), 2u);
    // Anything else is no list at all (not an empty one).
    EXPECT_FALSE(MapDocs::read_report_rows(Json{{"reports", "none"}}).has_value());
    EXPECT_FALSE(MapDocs::read_report_rows(Json("oops")).has_value());
    EXPECT_FALSE(MapDocs::read_report_rows(Json()).has_value());
}

TEST(MapDocuments, MarchTimesFollowTheRules) {
    const MarchRules rules = MapDocs::read_march_rules(parse(R"({
        "march": {"secondsPerTile": 30, "minSeconds": 30, "maxSeconds": 1800},
        "troops": {"spearmen": {"speedTilesPerMinute": 2}, "cavalry": {"speedTilesPerMinute": 4},
                   "archers": {}}})"));
    EXPECT_TRUE(rules.known);
    struct Case {
        int64_t distance;
        TroopArray troops;
        int64_t seconds;
    };
    const Case cases[] = {
        {1, {5, 0, 0}, 30},      // at least the rules' minimum
        {10, {0, 3, 0}, 150},    // cavalry: 15 s a tile
        {10, {0, 3, 1}, 300},    // archers without a speed: 30 s a tile, the slowest
        {100, {5, 0, 0}, 1800},  // at most the maximum
        {3, {0, 0, 0}, 90},      // none chosen: as if all were sent
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.travel_seconds(c.distance, c.troops), c.seconds) << c.distance;
    EXPECT_FALSE(MapDocs::read_march_rules(Json::object()).known);
}

TEST(MapDocuments, SeasonWeek) {
    EXPECT_EQ(MapDocs::read_season_week(parse(R"({"week": 9})")), 9);
    EXPECT_EQ(MapDocs::read_season_week(parse(R"({"week": "nine"})")), 1);
    EXPECT_EQ(MapDocs::read_season_week(parse(R"({"week": -3})")), 1);
    EXPECT_EQ(MapDocs::read_season_week(parse(R"([9])")), std::nullopt);
}

TEST(MapDocuments, AFailedAttackNamesTheServersReasonFirst) {
    const I18n& i18n = I18n::instance();
    struct Case {
        int status;
        const char* data;   // the answer's body as decoded ("" for none)
        const char* error;  // the request's own error
        std::string shown;
    };
    const Case cases[] = {
        {409, R"({"message": "not enough troops", "error": "conflict"})", "conflict",
         "not enough troops"},
        {409, R"({"error": "you cannot attack your own city"})", "you cannot attack your own city",
         "you cannot attack your own city"},
        {409, R"({"message": "", "error": "e2"})", "e2", "e2"},
        {409, R"({"message": 5, "error": "e3"})", "e3", "e3"},
        {409, R"({"error": "line\none\u0007"})", "x", "line one"},
        // Without words of the server's own: the shared text for the failure, never a code.
        {0, "", "network:4", i18n.t("net.offline")},
        {500, "", "http_500", i18n.tf("net.serverError", "n", 500)},
        {0, "", "", "fallback"},
        {200, R"({})", "", "fallback"},
    };
    for (const Case& c : cases) {
        ApiResult r;
        r.ok = false;
        r.status = c.status;
        r.data = *c.data ? parse(c.data) : Json();
        r.error = c.error;
        EXPECT_EQ(MapDocs::attack_failure_text(r, "fallback"), c.shown) << c.data << c.error;
    }
}

}  // namespace
}  // namespace tw
