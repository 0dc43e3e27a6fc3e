/*
 * Checks the functions that turn event numbers and documents into labels, ranks, colours and week
 * flags. They need no window, clock or server: each test feeds in values and compares the results.
 * Most tables concentrate on the edges, such as negative numbers, the smallest int64, entries of
 * the wrong kind and weeks outside the season.
 */
#include "modules/events/events_logic.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tw {
namespace {

using namespace EventsLogic;

TEST(EventsLogic, ScoresGetThousandsSeparators) {
    struct Case {
        int64_t in;
        const char* out;
    };
    // The minus sign must not count as a digit: -999 gets no comma. The smallest int64 has no
    // positive counterpart, so a version that simply negated it would overflow.
    for (auto c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"},
                   Case{100000, "100,000"}, Case{1234567, "1,234,567"}, Case{-1234, "-1,234"},
                   Case{-999, "-999"},
                   Case{std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}}) {
        EXPECT_EQ(format_score(c.in), c.out) << c.in;
    }
}

TEST(EventsLogic, Ordinals) {
    struct Case {
        int64_t in;
        const char* out;
    };
    // The last two digits decide before the last one does: 1013 ends in 3 but also in 13, so it
    // takes "th", while 23 takes "rd". Zero and below are no rank and give a dash.
    for (auto c : {Case{1, "1st"}, Case{2, "2nd"}, Case{3, "3rd"}, Case{4, "4th"}, Case{11, "11th"},
                   Case{12, "12th"}, Case{13, "13th"}, Case{21, "21st"}, Case{22, "22nd"},
                   Case{23, "23rd"}, Case{101, "101st"}, Case{111, "111th"}, Case{112, "112th"},
                   Case{1013, "1013th"}, Case{0, "-"}, Case{-5, "-"}}) {
        EXPECT_EQ(ordinal(c.in), c.out) << c.in;
    }
}

TEST(EventsLogic, LeaderboardKeepsServerOrderAndMedalsTopThree) {
    Json entries = *json::decode(R"([{"name": "A", "score": 1234567}, {"name": "B", "score": 5000},
                                     {"name": "C", "power": 42}, {"name": "D", "score": 7}, 3,
                                     {"score": "lots", "power": 9.7}])");
    auto rows = format_leaderboard(entries);
    ASSERT_EQ(rows.size(), 6u);
    // Ranks come from the position in the list, not from the scores, so D with 7 stays fourth
    // although C above it was ranked by power.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rank, static_cast<int64_t>(i + 1));
    EXPECT_EQ(rows[0].scoreLabel, "1,234,567");
    EXPECT_EQ(rows[2].name, "C");
    EXPECT_EQ(rows[2].score, 42);
    // Medals go by rank as well.
    EXPECT_TRUE(rows[0].medal && rows[1].medal && rows[2].medal);
    EXPECT_FALSE(rows[3].medal);
    EXPECT_EQ(rows[0].medalColor, Color::hex("#f2c14e"));
    EXPECT_EQ(rows[1].medalColor, Color::hex("#c9d4ea"));
    EXPECT_EQ(rows[2].medalColor, Color::hex("#cd7f32"));
    EXPECT_EQ(rows[3].medalColor, TRANSPARENT);
    EXPECT_EQ(rows[4].name, "?");  // not an object, still ranked
    EXPECT_EQ(rows[4].score, 0);
    EXPECT_EQ(rows[5].score, 9);  // a score of the wrong kind falls back to the power
    EXPECT_TRUE(format_leaderboard(Json::object()).empty());
}

TEST(EventsLogic, WavesAndCountdowns) {
    EXPECT_EQ(format_wave(3, 10), "Wave 3 / 10");
    // The total is raised to the wave when the wave is beyond it, so 12 of 10 reads 12 / 12.
    // Negative numbers become 0.
    EXPECT_EQ(format_wave(12, 10), "Wave 12 / 12");
    EXPECT_EQ(format_wave(-2, 10), "Wave 0 / 10");
    EXPECT_EQ(format_wave(-2, -4), "Wave 0 / 0");

    struct Case {
        int64_t ms;
        const char* out;
    };
    constexpr int64_t S = 1000, M = 60 * S, H = 60 * M, D = 24 * H;
    // Parts of a second are cut off: 1500 ms is 00:01 and a day less 1 ms is 23:59:59. Hours
    // appear from one hour on and days from one day on. Time already past shows as 00:00.
    for (auto c : {Case{2 * D + 3 * H + 4 * M + 5 * S, "2d 03:04:05"},
                   Case{3 * H + 4 * M + 5 * S, "03:04:05"}, Case{4 * M + 5 * S, "04:05"},
                   Case{-500, "00:00"}, Case{-5 * D, "00:00"}, Case{999, "00:00"},
                   Case{1500, "00:01"}, Case{D, "1d 00:00:00"}, Case{D - 1, "23:59:59"}}) {
        EXPECT_EQ(format_countdown(c.ms), c.out) << c.ms;
    }
}

TEST(EventsLogic, SeasonPhasesAndTimeline) {
    EXPECT_EQ(season_phase(1), "Growth & War");
    EXPECT_EQ(season_phase(8), "Growth & War");
    EXPECT_EQ(season_phase(9), "Central Citadel");
    EXPECT_EQ(season_phase(10), "Central Citadel");

    auto weeks = season_timeline(9);
    ASSERT_EQ(weeks.size(), 10u);
    for (size_t i = 0; i < weeks.size(); ++i) EXPECT_EQ(weeks[i].week, static_cast<int64_t>(i + 1));
    // After the week number come the flag that is true for weeks 9 and 10, then whether the week
    // is the current one, then whether it is past.
    EXPECT_EQ(weeks[8], (SeasonWeek{9, true, true, false}));
    EXPECT_EQ(weeks[9], (SeasonWeek{10, true, false, false}));
    EXPECT_EQ(weeks[7], (SeasonWeek{8, false, false, true}));
    EXPECT_TRUE(weeks[0].past);

    // Counts the weeks for which the given flag is set. The flag is passed as a pointer to member.
    auto count = [](const std::vector<SeasonWeek>& ws, bool SeasonWeek::*f) {
        int n = 0;
        for (const auto& w : ws) n += (w.*f) ? 1 : 0;
        return n;
    };
    // Week 11 lies after the season, so all ten weeks are past and none is active. Week 0 lies
    // before it, so neither flag is set.
    EXPECT_EQ(count(season_timeline(11), &SeasonWeek::past), 10);
    EXPECT_EQ(count(season_timeline(11), &SeasonWeek::active), 0);
    EXPECT_EQ(count(season_timeline(0), &SeasonWeek::past), 0);
    EXPECT_EQ(count(season_timeline(0), &SeasonWeek::active), 0);
}

}  // namespace
}  // namespace tw
