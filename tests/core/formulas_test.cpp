/*
 * Pins the formulas for costs, times, production, storage, level caps, unlocks and marches to
 * numbers worked out by hand. Most tests decode a small JSON definition with def_of and pass it to
 * the functions together with a level. Expected values are exact where the result is rounded and
 * compared as doubles where fractions remain.
 */
#include "core/formulas.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace Formulas;

// Takes the decoded value without a check, so the text must be valid JSON.
Json def_of(const char* text) { return *json::decode(text); }

const Json GROWING = def_of(R"({
    "cost": {"base": {"wood": 10, "stone": 4, "gold": 0}, "factor": 1.5},
    "buildTime": {"baseSeconds": 10, "factor": 1.5},
    "production": {"basePerHour": 100, "factor": 1.2},
    "capacity": {"basePerResource": 10, "factor": 1.5},
    "maxLevel": 20
})");

// The negative halves matter: adding 0.5 and rounding down would turn -22.5 into -22, not -23.
TEST(Formulas, RoundsHalvesAwayFromZero) {
    struct Case {
        double in, out;
    };
    for (auto c : {Case{22.5, 23}, Case{-22.5, -23}, Case{0.5, 1}, Case{-0.5, -1}, Case{2.4999, 2},
                   Case{0, 0}}) {
        EXPECT_EQ(round_half_away(c.in), c.out) << c.in;
    }
}

TEST(Formulas, GrowthStartsAtLevelOneAndRoundsEachLevel) {
    // Level 0 and 1 both give the base; 22.5 rounds up to 23.
    struct Case {
        int64_t level;
        double wood;
        int64_t seconds, capacity;
    };
    // The factor is raised to level - 1: level 2 gives 10 x 1.5 = 15 and level 3 gives 10 x 2.25 =
    // 22.5, rounded to 23. Capacity differs at level 0, where there is no building to store
    // anything.
    for (auto c :
         {Case{0, 10, 10, 0}, Case{1, 10, 10, 10}, Case{2, 15, 15, 15}, Case{3, 23, 23, 23}}) {
        EXPECT_EQ(building_cost(GROWING, c.level).wood, c.wood) << c.level;
        EXPECT_EQ(build_time_seconds(GROWING, c.level), c.seconds) << c.level;
        EXPECT_EQ(storage_capacity(GROWING, c.level), c.capacity) << c.level;
    }
    // 4 x 1.5^2 = 9: every resource grows with the same factor.
    EXPECT_EQ(building_cost(GROWING, 3), (ResourceAmounts{23, 9, 0}));
    // Levels below one cost the same as level 1.
    EXPECT_EQ(building_cost(GROWING, -4), building_cost(GROWING, 1));
}

TEST(Formulas, ProductionIsNotRoundedAndZeroBelowLevelOne) {
    EXPECT_EQ(production_per_hour(GROWING, 0), 0.0);
    EXPECT_EQ(production_per_hour(GROWING, -1), 0.0);
    EXPECT_EQ(production_per_hour(GROWING, 1), 100.0);
    // 100 x 1.2^2 = 144, and one level on 172.8, which keeps its fraction.
    EXPECT_DOUBLE_EQ(production_per_hour(GROWING, 3), 144.0);
    EXPECT_DOUBLE_EQ(production_per_hour(GROWING, 4), 172.8);
    EXPECT_DOUBLE_EQ(production_per_second(GROWING, 4), 172.8 / 3600.0);
}

TEST(Formulas, EffectsAbsentFromTheDefinitionGiveZero) {
    Json plain = def_of(R"({"cost": {"base": {"wood": 5}, "factor": 2}, "maxLevel": 3})");
    EXPECT_EQ(production_per_hour(plain, 5), 0.0);
    EXPECT_EQ(storage_capacity(plain, 5), 0);
    // 5 x 2^2 = 20; resources missing from the base stay zero.
    EXPECT_EQ(building_cost(plain, 3), (ResourceAmounts{20, 0, 0}));
}

TEST(Formulas, TownHallCapsEveryOtherBuilding) {
    Json def = def_of(R"({"maxLevel": 10})");
    // The lower of the two limits wins: hall 3 allows 3, and hall 15 leaves the building's own 10.
    // The town hall is not held to its own level, or it could not grow.
    EXPECT_EQ(max_allowed_level(def, "lumberMill", 3), 3);
    EXPECT_EQ(max_allowed_level(def, "lumberMill", 15), 10);
    EXPECT_EQ(max_allowed_level(def, "townHall", 3), 10);
    EXPECT_EQ(max_allowed_level(def, "townHall", 0), 10);
}

TEST(Formulas, UnlockNeedsEveryRequirementUnlessStartsUnlocked) {
    Json needs = def_of(R"({"unlock": {"townHall": 3, "barracks": 1}})");
    Json starts = def_of(R"({"startsUnlocked": true, "unlock": {"townHall": 3}})");
    Json free = def_of(R"({})");
    struct Case {
        const Json* def;
        const char* levels;
        bool unlocked;
    };
    // Requirements are minimums, so a barracks at 2 meets a need of 1. startsUnlocked wins over an
    // unmet requirement.
    for (auto c : {Case{&needs, R"({"townHall": 2, "barracks": 1})", false},
                   Case{&needs, R"({"townHall": 3, "barracks": 1})", true},
                   Case{&needs, R"({"townHall": 9})", false},  // an absent building is level 0
                   Case{&needs, R"({"townHall": 3, "barracks": 2})", true},
                   Case{&starts, R"({})", true}, Case{&free, R"({})", true}}) {
        EXPECT_EQ(is_unlocked(*c.def, def_of(c.levels)), c.unlocked) << c.levels;
    }
}

// A value that is not a number reads as zero, like a missing one. Setting an unknown resource
// changes nothing.
TEST(ResourceAmountsJson, KeepsAllThreeKeysAndReadsMissingAsZero) {
    ResourceAmounts r = ResourceAmounts::from_json(def_of(R"({"wood": 1.5, "gold": "x"})"));
    EXPECT_EQ(r, (ResourceAmounts{1.5, 0, 0}));
    EXPECT_EQ(r.to_json(), def_of(R"({"wood": 1.5, "stone": 0, "gold": 0})"));
    r.set("stone", 7);
    r.set("mana", 9);
    EXPECT_EQ(r.get("stone"), 7);
    EXPECT_EQ(r.get("mana"), 0);
}

TEST(FormulasMarch, TheSlowestTypeSentSetsThePaceWithinTheBounds) {
    using Formulas::march_seconds;
    using Formulas::seconds_per_tile;
    // A minute divided by the speed: 60 / 2 = 30 and 60 / 4 = 15. Speed 0 takes the second
    // argument.
    EXPECT_DOUBLE_EQ(seconds_per_tile(2, 30), 30);
    EXPECT_DOUBLE_EQ(seconds_per_tile(4, 30), 15);
    EXPECT_DOUBLE_EQ(seconds_per_tile(0, 42), 42);  // no speed of its own
    const std::array<double, 3> pace{30, 15, 30};   // spearmen, cavalry, archers
    struct Case {
        std::array<int64_t, 3> sent;
        int64_t distance, want;
    };
    // Cavalry alone need 15 x 10 = 150; one spearman raises that to 30 x 10 = 300. With nobody
    // sent, 20 x 10 = 200. Then 15 x 1 is lifted to 60, and 30 x 200 = 6000 is held to 1800.
    for (const Case& c : {Case{{0, 5, 0}, 10, 150}, Case{{1, 5, 0}, 10, 300},
                          Case{{0, 0, 0}, 10, 200},       // nothing sent: the fallback pace
                          Case{{0, 5, 0}, 1, 60},         // never under the least
                          Case{{3, 0, 0}, 200, 1800}}) {  // nor over the most
        EXPECT_EQ(march_seconds(pace, c.sent, 20, c.distance, 60, 1800), c.want) << c.distance;
    }
}

}  // namespace
}  // namespace tw
