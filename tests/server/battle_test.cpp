// The battle rules on their own, without a server.

#include <gtest/gtest.h>

#include <memory>

#include "server/game/battle.hpp"
#include "server/game/marches.hpp"

namespace tw::server {
namespace {

// Every number at its default.
std::unique_ptr<Rules> plain_rules() {
    // Loading an empty object leaves nothing to override. Each call returns a separate Rules owned
    // by the caller, so a test may change its numbers without affecting another; the pointer must
    // outlive any reference taken from it.
    auto r = std::make_unique<Rules>();
    r->load_text("{}");
    return r;
}

TEST(Battle, TheStrongerArmyWinsAndTheRecordAddsUp) {
    auto rules = plain_rules();
    Rules& r = *rules;
    // Troop counts are in the order spearmen, cavalry, archers, the same order as rules.troops.
    // The last argument is the wall bonus, 0 for none.
    BattleResult b = fight(r, {300, 0, 0}, {20, 20, 20}, 0);
    ASSERT_TRUE(b.attacker_won);
    ASSERT_FALSE(b.rounds.empty());
    // Running totals start from the full armies, 300 and 60. Subtracting each round's losses must
    // give the remaining counts that round reports, so a loss counted twice or left out shows at
    // once.
    int64_t a_left = 300, d_left = 60;
    for (const BattleRound& round : b.rounds) {
        a_left -= round.attacker_losses;
        d_left -= round.defender_losses;
        EXPECT_EQ(round.attacker_remaining, a_left);
        EXPECT_EQ(round.defender_remaining, d_left);
    }
    EXPECT_EQ(d_left, 0);
    EXPECT_EQ(troops_total(b.attacker_left), a_left);
    EXPECT_LE(static_cast<int>(b.rounds.size()), r.battle_max_rounds);

    BattleResult lost = fight(r, {5, 0, 0}, {100, 100, 100}, 0);
    EXPECT_FALSE(lost.attacker_won);
    EXPECT_EQ(troops_total(lost.attacker_left), 0);
}

TEST(Battle, TheCounterCycleAndWallsMatter) {
    auto rules = plain_rules();
    Rules& r = *rules;
    // Spearmen beat cavalry: against cavalry they lose fewer than against archers.
    BattleResult vs_cav = fight(r, {100, 0, 0}, {0, 60, 0}, 0);
    // Same attackers and the same 60 defenders as above, so only the defenders' type can explain a
    // difference in survivors.
    BattleResult vs_arch = fight(r, {100, 0, 0}, {0, 0, 60}, 0);
    EXPECT_GT(troops_total(vs_cav.attacker_left), troops_total(vs_arch.attacker_left));
    // Walls make the same defenders cost the attacker more.
    BattleResult open = fight(r, {100, 100, 100}, {60, 60, 60}, 0);
    BattleResult walled = fight(r, {100, 100, 100}, {60, 60, 60}, 0.5);
    EXPECT_LT(troops_total(walled.attacker_left), troops_total(open.attacker_left));
}

TEST(Battle, NobodyToFightIsOneQuietRound) {
    BattleResult b = fight(*plain_rules(), {10, 0, 0}, {0, 0, 0}, 0);
    EXPECT_TRUE(b.attacker_won);
    // ASSERT rather than EXPECT, because the lines below index rounds[0] and must not run on an
    // empty list.
    ASSERT_EQ(b.rounds.size(), 1u);
    EXPECT_EQ(b.rounds[0].attacker_remaining, 10);
    EXPECT_EQ(b.rounds[0].defender_losses, 0);
}

TEST(Battle, LossesSpreadInProportionAndNeverBeyondTheArmy) {
    // Losses are shared by troop count: 4 losses on {10, 0, 30} give 10*4/40 = 1 and 30*4/40 = 3.
    // For {2, 1, 0} and one loss the shares are 2/3 and 1/3, and the single whole loss falls on
    // the larger group. Ten losses on three troops stop at three.
    struct Case {
        Troops army;
        int64_t losses;
        Troops expected;
    } cases[] = {
        {{10, 10, 10}, 3, {1, 1, 1}},
        {{10, 0, 30}, 4, {1, 0, 3}},
        {{1, 1, 1}, 10, {1, 1, 1}},
        {{0, 0, 0}, 5, {0, 0, 0}},
        {{2, 1, 0}, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(spread_losses(c.army, c.losses), c.expected);
}

TEST(Battle, LootIsBoundedByCarryAndByStock) {
    // An even split comes first: a carry of 300 over three full stocks takes 100 of each.
    struct Case {
        ResourceAmounts stock;
        double carry;
        ResourceAmounts expected;
    } cases[] = {
        {{1000, 1000, 1000}, 300, {100, 100, 100}},
        {{1000, 0, 0}, 300, {300, 0, 0}},          // what one lacks comes from the others
        {{50, 1000, 20.7}, 10000, {50, 1000, 20}},  // all there is, in whole units
        {{100, 100, 100}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(take_loot(c.stock, c.carry), c.expected) << c.carry;
}

TEST(Battle, MarchTimeFollowsDistanceAndTheSlowestTroop) {
    auto rules = plain_rules();
    Rules& r = *rules;
    r.troops[1].speed_tiles_per_minute = 4;  // cavalry: 15 s a tile
    r.march_seconds_per_tile = 30;
    r.march_min_seconds = 30;
    r.march_max_seconds = 600;
    // Ten tiles at 60/4 = 15 seconds each make 150. Adding one spearman on the next line doubles
    // it, since 30 seconds a tile is the slower pace and sets the time for the whole army.
    EXPECT_EQ(march_seconds(r, {0, 10, 0}, 10), 150);
    EXPECT_EQ(march_seconds(r, {1, 10, 0}, 10), 300);  // spearmen keep the default pace
    // One tile would take 15 seconds and is raised to the minimum of 30; below, 100 tiles at 30
    // seconds would be 3000 and are cut to the maximum of 600.
    EXPECT_EQ(march_seconds(r, {0, 10, 0}, 1), 30);
    EXPECT_EQ(march_seconds(r, {5, 0, 0}, 100), 600);
}

}  // namespace
}  // namespace tw::server
