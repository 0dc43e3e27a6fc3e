/*
 * Feeds JSON battle documents to BattleReport::read and checks the typed report that comes back.
 * The inputs go from a well-formed battle, through wrong types and numbers out of range, to a
 * battle with more rounds than a report keeps. The tests share only round_of, which builds one
 * round; each makes its own document and judges the result alone.
 */
#include "modules/battle/battle_report.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The survivors come first and the losses default to 0. round_of(8, 8, 2, 2) means 8 left and 2
// lost on either side, so both began that round with 10.
Json round_of(int64_t att_left, int64_t def_left, int64_t att_lost = 0, int64_t def_lost = 0) {
    return {{"attackerLosses", att_lost},
            {"defenderLosses", def_lost},
            {"attackerRemaining", att_left},
            {"defenderRemaining", def_left}};
}

TEST(BattleReport, ReadsASidesTroopsOrSizesItFromTheFirstRound) {
    Json doc{{"attacker",
              {{"name", "Ana"}, {"troops", {{"spearmen", 3}, {"cavalry", 2}, {"archers", 5}}}}},
             {"defender", {{"name", "Camp"}}},
             {"rounds", {round_of(8, 8, 2, 2), round_of(7, 0, 1, 8)}},
             {"win", true},
             {"loot", {{"wood", 120.9}, {"gold", 35}}}};
    BattleReport r = BattleReport::read(doc);
    EXPECT_EQ(r.attacker.name, "Ana");
    EXPECT_EQ(r.attacker.reported_total, 10);
    EXPECT_EQ(r.attacker.initial_total, 10);
    // No troops: 8 left after the first round and 2 lost in it.
    EXPECT_EQ(r.defender.reported_total, 10);
    EXPECT_EQ(r.defender.initial_total, 10);
    EXPECT_TRUE(r.win);
    EXPECT_EQ(r.round_count(), 2);
    // The fraction is cut, not rounded: 120.9 gives 120. Stone is missing from the loot and reads
    // as 0.
    EXPECT_EQ(r.loot_wood, 120);
    EXPECT_EQ(r.loot_stone, 0);
    EXPECT_EQ(r.loot_gold, 35);
}

TEST(BattleReport, KeepsEveryNumberWithinWhatABattleHolds) {
    Json doc{
        {"attacker",
         {{"name", 7}, {"troops", {{"spearmen", -40}, {"cavalry", 1e300}, {"archers", "many"}}}}},
        {"defender", {{"troops", Json::object()}}},
        {"rounds",
         {Json{{"attackerRemaining", -3}, {"defenderRemaining", 1e40}, {"defenderLosses", true}},
          "not a round"}},
        {"win", "yes"},
        {"loot", {{"wood", -5}, {"stone", 1e30}, {"gold", nullptr}}}};
    BattleReport r = BattleReport::read(doc);
    EXPECT_EQ(r.attacker.name, "");
    // -40 is raised to 0 and 1e300 lowered to the limit, while the text entry is dropped instead
    // of being kept as 0.
    EXPECT_EQ(r.attacker.troops, (Json{{"spearmen", 0}, {"cavalry", BattleReport::MAX_TROOPS}}));
    EXPECT_EQ(r.attacker.initial_total, BattleReport::MAX_TROOPS);
    ASSERT_EQ(r.round_count(), 2);
    // A boolean is no number, so defenderLosses disappears instead of becoming 1.
    EXPECT_EQ(r.rounds[0],
              (Json{{"attackerRemaining", 0}, {"defenderRemaining", BattleReport::MAX_TROOPS}}));
    // A round that is no object still takes its place as an empty one, so the count stays 2.
    EXPECT_EQ(r.rounds[1], Json::object());
    // An empty side is sized from the first round, within bounds too.
    EXPECT_EQ(r.defender.reported_total, BattleReport::MAX_TROOPS);
    EXPECT_FALSE(r.win);
    EXPECT_EQ(r.loot_wood, 0);
    EXPECT_EQ(r.loot_stone, BattleReport::MAX_LOOT);
    EXPECT_EQ(r.loot_gold, 0);

    // Nothing at all: one troop a side to draw, none to count.
    for (const Json& empty : {Json(), Json("report"), Json::array(), Json::object()}) {
        BattleReport e = BattleReport::read(empty);
        EXPECT_EQ(e.round_count(), 0);
        // initial_total never drops below 1 here, while reported_total keeps the honest 0.
        EXPECT_EQ(e.attacker.initial_total, 1);
        EXPECT_EQ(e.attacker.reported_total, 0);
        EXPECT_EQ(e.defender.initial_total, 1);
    }
}

TEST(BattleReport, AnOverlongBattleKeepsItsFirstRoundsAndItsOutcome) {
    Json rounds = Json::array();
    for (int i = 0; i < 5000; ++i) rounds.push_back(round_of(5000 - i, 5000 - i));
    // The last round gets numbers no other round has, so the check of rounds.back() can tell it
    // apart.
    rounds.back() = round_of(42, 0);
    BattleReport r = BattleReport::read(Json{{"rounds", rounds}});
    ASSERT_EQ(r.rounds.size(), BattleReport::MAX_ROUNDS);
    EXPECT_EQ(r.rounds[0]["attackerRemaining"], 5000);
    // The last kept place holds the battle's final round, so the outcome survives the cut.
    EXPECT_EQ(r.rounds.back(), (Json{{"attackerLosses", 0},
                                     {"defenderLosses", 0},
                                     {"attackerRemaining", 42},
                                     {"defenderRemaining", 0}}));
}

}  // namespace
}  // namespace tw
