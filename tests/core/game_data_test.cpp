/*
 * Checks how GameData takes in a rules document and whether the shipped one is fit to play. The
 * first tests feed it short texts and look at what it logs, whether it announces the load and what
 * its accessors return for absent or malformed parts. The rest use a fixture that loads
 * data/game.json anew for each test and often put its numbers through Formulas. A change to the
 * balance of the game can therefore fail here without any code having changed.
 */
#include "core/game_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tw {
namespace {

// The three texts are valid JSON of the wrong type, no JSON at all, and nothing. They must end
// alike: one log line, no signal, and empty values that callers can read without asking is_ready
// first.
TEST(GameData, NotReadyAndSilentDefaultsWithoutADocument) {
    for (const auto& text : {std::string("[1, 2]"), std::string("not json"), std::string("")}) {
        GameData gd;
        int emitted = 0;
        auto c = gd.loaded.connect([&] { ++emitted; });
        // Capturing must start before the load and end right after it. The whole captured text is
        // compared, so a second message would fail the test too.
        testing::internal::CaptureStderr();
        gd.load_text(text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "GameData: game.json is not a JSON object\n");
        EXPECT_FALSE(gd.is_ready());
        EXPECT_EQ(emitted, 0);
        EXPECT_EQ(gd.data(), Json::object());
        EXPECT_EQ(gd.buildings(), Json::object());
        EXPECT_EQ(gd.building("townHall"), Json::object());
        EXPECT_EQ(gd.starting_resources(), ResourceAmounts{});
        EXPECT_EQ(gd.base_storage(), 0);
    }
}

TEST(GameData, MissingFileIsLoggedWithItsPath) {
    GameData gd;
    testing::internal::CaptureStderr();
    gd.load("/nonexistent/game.json");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GameData: cannot open /nonexistent/game.json\n");
    EXPECT_FALSE(gd.is_ready());
}

TEST(GameData, HandsOutSectionsDefensively) {
    GameData gd;
    int emitted = 0;
    auto c = gd.loaded.connect([&] { ++emitted; });
    // Holds one good building, one that is a bare number, and a storage value with a fraction, so
    // that a single load shows both the normal and the defensive paths.
    gd.load_text(R"({"buildings": {"quarry": {"maxLevel": 4}, "walls": 3},
                     "troops": {"archers": {"strongVs": "spearmen"}},
                     "economy": {"startingResources": {"wood": 50}, "baseStorageCapacity": 999.9}})");
    ASSERT_TRUE(gd.is_ready());
    // The signal comes during load_text, so the listener has to be connected before the call.
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(json::integer(gd.building("quarry"), "maxLevel"), 4);
    EXPECT_EQ(gd.building("walls"), Json::object());  // not an object: absent
    EXPECT_EQ(gd.building("nope"), Json::object());
    EXPECT_EQ(json::str(gd.troop("archers"), "strongVs"), "spearmen");
    EXPECT_EQ(gd.starting_resources(), (ResourceAmounts{50, 0, 0}));
    EXPECT_EQ(gd.base_storage(), 999);  // truncated
    // A section the document lacks reads as an empty object, just like an unknown building.
    EXPECT_EQ(gd.section("world"), Json::object());
}

// The shipped document: the facts the client and the server rely on.
class ShippedGameData : public testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can take a
    // loaded document for granted.
    void SetUp() override {
        gd.load(std::string(TW_SOURCE_DIR) + "/data/game.json");
        ASSERT_TRUE(gd.is_ready());
    }
    GameData gd;
};

TEST_F(ShippedGameData, HasExactlyTheSevenBuildingsAndThreeTroops) {
    std::set<std::string> buildings, troops;
    // Kept in locals because begin() and end() must come from the same object.
    const Json all_buildings = gd.buildings(), all_troops = gd.troops();
    for (auto it = all_buildings.begin(); it != all_buildings.end(); ++it)
        buildings.insert(it.key());
    for (auto it = all_troops.begin(); it != all_troops.end(); ++it) troops.insert(it.key());
    // Whole sets are compared, so an added building or troop fails as surely as a missing one.
    // Whoever adds one has to extend these lists.
    EXPECT_EQ(buildings, (std::set<std::string>{"townHall", "lumberMill", "quarry", "warehouse",
                                                "goldMine", "barracks", "walls"}));
    EXPECT_EQ(troops, (std::set<std::string>{"spearmen", "cavalry", "archers"}));
}

TEST_F(ShippedGameData, MetaSubscriptionAndCounterCycle) {
    const Json& d = gd.data();
    EXPECT_EQ(json::str(json::object(d, "meta"), "defaultLanguage"), "en");
    Json crown = json::object(json::object(d, "subscription"), "crown");
    // Stops the test when the entry is absent, before the lookup by operator[] below.
    ASSERT_TRUE(crown.contains("grantsPower"));
    EXPECT_EQ(crown["grantsPower"], false);
    EXPECT_FALSE(json::list(crown, "perks").empty());
    // The three lines close a circle: spearmen beat cavalry, cavalry beat archers, archers beat
    // spearmen.
    EXPECT_EQ(json::str(gd.troop("spearmen"), "strongVs"), "cavalry");
    EXPECT_EQ(json::str(gd.troop("cavalry"), "strongVs"), "archers");
    EXPECT_EQ(json::str(gd.troop("archers"), "strongVs"), "spearmen");
}

TEST_F(ShippedGameData, EarlyGameIsFastAndGrows) {
    Json th = gd.building("townHall");
    Json mill = gd.building("lumberMill");
    EXPECT_GT(Formulas::building_cost(th, 2).wood, Formulas::building_cost(th, 1).wood);
    // At level 1 the growth factor has not been applied yet, so the cost is the base as written in
    // the document.
    EXPECT_EQ(Formulas::building_cost(th, 1).wood,
              json::real(json::object(json::object(th, "cost"), "base"), "wood"));
    int64_t t1 = Formulas::build_time_seconds(mill, 1);
    EXPECT_GE(t1, 1);
    EXPECT_LE(t1, 60);
    EXPECT_GT(Formulas::build_time_seconds(mill, 2), t1);
    EXPECT_GE(json::integer(mill, "maxLevel"), 3);
    EXPECT_EQ(Formulas::production_per_hour(mill, 1),
              json::real(json::object(mill, "production"), "basePerHour"));
    // Expects 3 from a town hall at 3, which holds only because the mill's own maximum was just
    // found to be at least 3.
    EXPECT_EQ(Formulas::max_allowed_level(mill, "lumberMill", 3), 3);
}

TEST_F(ShippedGameData, EveryBuildingIsComplete) {
    const std::set<std::string> resources{"wood", "stone", "gold"};
    const Json all = gd.buildings();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const Json& b = it.value();
        // Adds the building's key to failure messages, which would otherwise not tell which turn
        // of the loop failed.
        SCOPED_TRACE(it.key());
        EXPECT_EQ(json::str(b, "nameKey"), "building." + it.key());
        EXPECT_TRUE(json::has(json::object(b, "cost"), "factor"));
        EXPECT_GT(json::real(json::object(b, "buildTime"), "baseSeconds"), 0);
        EXPECT_GE(json::integer(b, "maxLevel"), 3);
        // Only a building with a production entry has to name what it produces, and that must be
        // one of the three resources.
        if (json::has(b, "production")) {
            EXPECT_TRUE(resources.count(json::str(b, "produces")));
        }
        // Unlock requirements name real buildings.
        const Json unlock = json::object(b, "unlock");
        for (auto u = unlock.begin(); u != unlock.end(); ++u) {
            // An unknown name gives an empty object, so a misspelt requirement fails here instead
            // of leaving a building that cannot be unlocked.
            EXPECT_FALSE(gd.building(u.key()).empty()) << u.key();
        }
    }
    EXPECT_TRUE(json::boolean(gd.building("townHall"), "startsUnlocked"));
    EXPECT_TRUE(json::boolean(gd.building("lumberMill"), "startsUnlocked"));
    EXPECT_EQ(json::str(gd.building("goldMine"), "produces"), "gold");
    EXPECT_TRUE(json::has(gd.building("warehouse"), "capacity"));
    EXPECT_GT(json::integer(json::object(gd.building("walls"), "defenseBonus"), "perLevel"), 0);
}

// Storage is the larger of the base and the warehouse's capacity. Every
// upgrade must fit in the storage a player can have when ordering it (the
// warehouse one level below), or the climb stops at a level nobody can pay.
TEST_F(ShippedGameData, EveryUpgradeFitsInTheStorageOfItsTime) {
    const Json warehouse = gd.building("warehouse");
    const Json all = gd.buildings();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const int64_t max_level = json::integer(it.value(), "maxLevel");
        // Starts at 2 so that the warehouse level used below, level - 1, is at least 1.
        for (int64_t level = 2; level <= max_level; ++level) {
            const double storage = static_cast<double>(
                std::max(gd.base_storage(), Formulas::storage_capacity(warehouse, level - 1)));
            const ResourceAmounts cost = Formulas::building_cost(it.value(), level);
            // The limit holds for each resource by itself, so comparing the largest of the three
            // is enough.
            EXPECT_LE(std::max({cost.wood, cost.stone, cost.gold}), storage)
                << it.key() << " level " << level;
        }
    }
}

TEST_F(ShippedGameData, ServerSectionsArePresent) {
    // The citadel stands at 25, 25, halfway along a world of size 50, and opens in week 9 of 10,
    // so the season still has time for it. Moving one of these numbers means looking at the
    // others.
    EXPECT_EQ(json::integer(gd.section("world"), "size"), 50);
    Json citadel = json::object(gd.section("world"), "citadel");
    EXPECT_EQ(json::integer(citadel, "x"), 25);
    EXPECT_EQ(json::integer(citadel, "y"), 25);
    EXPECT_EQ(json::integer(citadel, "openWeek"), 9);
    EXPECT_EQ(json::integer(gd.section("season"), "weeks"), 10);
    EXPECT_EQ(json::integer(gd.section("alliance"), "maxMembers"), 20);
    EXPECT_GT(gd.base_storage(), 0);
    ResourceAmounts start = gd.starting_resources();
    EXPECT_GT(start.wood, 0);
    // A new player can afford the first lumber mill upgrade at once.
    ResourceAmounts first = Formulas::building_cost(gd.building("lumberMill"), 1);
    // Compared resource by resource, because a surplus of one cannot pay for another.
    EXPECT_LE(first.wood, start.wood);
    EXPECT_LE(first.stone, start.stone);
    EXPECT_LE(first.gold, start.gold);
    for (const char* t : {"spearmen", "cavalry", "archers"}) {
        Json troop = gd.troop(t);
        EXPECT_GT(json::real(troop, "trainSeconds"), 0) << t;
        // A speed of zero would make seconds_per_tile use its fallback pace instead of the troop's
        // own.
        EXPECT_GT(json::real(troop, "speedTilesPerMinute"), 0) << t;
    }
}

}  // namespace
}  // namespace tw
