/*
 * Checks how a battle replay is timed and what it shows at a given moment. build turns a number of
 * rounds into an intro, a clash and an outro in seconds, with a landing time for each round.
 * phase_at and rounds_landed read a moment against that schedule, and the index of the landed
 * round is what remaining_after takes to find a side's troops. army_size gives a side's size from
 * its troop counts.
 */
#include "modules/battle/replay_schedule.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace ReplaySchedule;

TEST(ReplaySchedule, EveryLengthFitsTheBounds) {
    struct Case {
        int64_t rounds;
        double clash, total;
    };
    // The intro takes 2 s and the outro 2.5 s, and a round gets 0.9 s of clash within limits. Six
    // rounds would need 5.4 s and are raised to 5.5, eight get 7.2, and twelve would need 10.8 and
    // are held at 10.5.
    for (auto c : {Case{0, 5.5, 10.0}, Case{1, 5.5, 10.0}, Case{3, 5.5, 10.0}, Case{6, 5.5, 10.0},
                   Case{7, 6.3, 10.8}, Case{8, 7.2, 11.7}, Case{11, 9.9, 14.4},
                   Case{12, 10.5, 15.0}, Case{30, 10.5, 15.0}}) {
        SCOPED_TRACE(c.rounds);
        Schedule s = build(c.rounds);
        EXPECT_NEAR(s.total, c.total, 1e-9);
        EXPECT_EQ(s.intro_end, 2.0);
        EXPECT_EQ(s.clash_start, 2.0);
        EXPECT_NEAR(s.clash_end, 2.0 + c.clash, 1e-9);
        // A battle without rounds still gets one landing time, so back() below has an element to
        // read.
        ASSERT_EQ(s.round_times.size(), static_cast<size_t>(std::max<int64_t>(1, c.rounds)));
        double prev = s.clash_start;
        for (double t : s.round_times) {
            EXPECT_GT(t, prev);
            prev = t;
        }
        EXPECT_NEAR(s.round_times.back(), s.clash_end, 1e-9);
    }
}

TEST(ReplaySchedule, RoundTimesOfShortAndLongBattles) {
    Schedule one = build(1);
    EXPECT_EQ(one.per_round, 5.5);
    EXPECT_EQ(one.round_times, std::vector<double>{7.5});

    Schedule three = build(3);
    EXPECT_NEAR(three.round_times[0], 2 + 5.5 / 3, 1e-9);
    EXPECT_NEAR(three.round_times[1], 2 + 11.0 / 3, 1e-9);
    EXPECT_NEAR(three.round_times[2], 7.5, 1e-9);

    Schedule eight = build(8);
    EXPECT_NEAR(eight.round_times.front(), 2.9, 1e-9);
    EXPECT_NEAR(eight.round_times[1], 3.8, 1e-9);
    EXPECT_NEAR(eight.round_times.back(), 9.2, 1e-9);

    // Thirty rounds share the longest clash: 10.5 / 30 = 0.35 s each.
    EXPECT_NEAR(build(30).per_round, 0.35, 1e-9);
    // Other bounds: 20 to 30 s leaves a clash of 15.5 to 25.5 s.
    EXPECT_NEAR(build(3, 20, 30).total, 20.0, 1e-9);
}

TEST(ReplaySchedule, PhasesAndLandedRounds) {
    Schedule s = build(3);
    EXPECT_EQ(phase_at(0, s), PHASE_INTRO);
    EXPECT_EQ(phase_at(1.99, s), PHASE_INTRO);
    // A boundary belongs to the phase it opens: clash_start is already clash, and clash_end
    // already outro.
    EXPECT_EQ(phase_at(s.clash_start, s), PHASE_CLASH);
    EXPECT_EQ(phase_at(s.clash_start + 0.1, s), PHASE_CLASH);
    EXPECT_EQ(phase_at(s.clash_end, s), PHASE_OUTRO);
    EXPECT_EQ(phase_at(s.total, s), PHASE_OUTRO);

    // The result is the index of the last landed round, so -1 means that none has landed.
    EXPECT_EQ(rounds_landed(0, s), -1);
    EXPECT_EQ(rounds_landed(s.round_times[0] - 1e-6, s), -1);
    // A round counts from its exact landing time on; a microsecond earlier it does not.
    EXPECT_EQ(rounds_landed(s.round_times[0], s), 0);
    EXPECT_EQ(rounds_landed(s.round_times[1] + 0.01, s), 1);
    EXPECT_EQ(rounds_landed(s.total, s), 2);
}

TEST(ReplaySchedule, RemainingTroopsAfterARound) {
    Json rounds = *json::decode(R"([
        {"attackerLosses": 2, "defenderLosses": 5, "attackerRemaining": 8, "defenderRemaining": 5},
        {"attackerLosses": 1, "defenderLosses": 5, "attackerRemaining": 7, "defenderRemaining": 0},
        {"attackerLosses": 0}
    ])");
    Json two = Json::array({rounds[0], rounds[1]});
    struct Case {
        const Json* rounds;
        int64_t landed;
        const char* side;
        int64_t initial, out;
    };
    // Index -1 gives the initial size back. Index 0 gives the attacker's 8 after the first round,
    // and index 7 is past the end of two rounds and reads the second.
    for (auto c : {Case{&two, -1, "attacker", 10, 10}, Case{&two, 0, "attacker", 10, 8},
                   Case{&two, 1, "defender", 5, 0}, Case{&two, 0, "defender", 10, 5},
                   Case{&two, 7, "attacker", 10, 7},      // clamped to the last round
                   Case{&rounds, 2, "attacker", 10, 10},  // the round lacks the count
                   Case{&rounds, 2, "side", 4, 4}}) {
        EXPECT_EQ(remaining_after(*c.rounds, c.landed, c.side, c.initial), c.out)
            << c.landed << " " << c.side;
    }
    // With no round to read, the initial size stands.
    EXPECT_EQ(remaining_after(Json::array(), 0, "attacker", 12), 12);
    EXPECT_EQ(remaining_after(Json::object(), 0, "attacker", 12), 12);
}

TEST(ReplaySchedule, ArmySizeSumsEveryField) {
    EXPECT_EQ(army_size(*json::decode(R"({"spearmen": 3, "cavalry": 2, "archers": 5})")), 10);
    // 3.9 and 1 come to 4: the fraction is dropped, an unfamiliar troop name counts, and text adds
    // nothing.
    EXPECT_EQ(army_size(*json::decode(R"({"spearmen": 3.9, "golems": 1, "note": "x"})")), 4);
    EXPECT_EQ(army_size(Json::object()), 0);
    EXPECT_EQ(army_size(Json::array({1, 2})), 0);
}

}  // namespace
}  // namespace tw
