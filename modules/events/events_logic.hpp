#pragma once
// What the player reads on the events screen: scores with thousands
// separators, ordinal ranks, medals of the first three places, leaderboard
// rows, invasion waves, countdowns and the phases and weeks of a season.
// Fixed English texts; no state, no screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/json.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

// One row of a leaderboard as shown.
struct LeaderboardRow {
    int64_t rank = 0;  // 1-based position in the list given
    std::string name = "?";
    int64_t score = 0;
    std::string scoreLabel;
    bool medal = false;
    Color medalColor = TRANSPARENT;
};

// One week of the season timeline.
struct SeasonWeek {
    int64_t week = 0;
    bool citadel = false;  // the central citadel is open
    bool active = false;   // the current week
    bool past = false;     // before the current week
    bool operator==(const SeasonWeek&) const = default;
};

namespace EventsLogic {

inline constexpr int64_t SEASON_WEEKS = 10;
inline constexpr int64_t CITADEL_WEEK = 9;
inline constexpr std::string_view PHASE_GROWTH = "Growth & War";
inline constexpr std::string_view PHASE_CITADEL = "Central Citadel";

inline constexpr Color MEDAL_GOLD = palette::events::MEDAL_GOLD;
inline constexpr Color MEDAL_SILVER = palette::events::MEDAL_SILVER;
inline constexpr Color MEDAL_BRONZE = palette::events::MEDAL_BRONZE;

// 1234567 -> "1,234,567", -1234 -> "-1,234".
std::string format_score(int64_t score);
// 1 -> "1st", 11 -> "11th", 22 -> "22nd"; 0 or less -> "-".
std::string ordinal(int64_t rank);
bool is_medal(int64_t rank);
// Gold, silver, bronze for 1 to 3; transparent black otherwise.
Color medal_color(int64_t rank);
// One row per entry, in the given order (the server's order is the ranking);
// an entry that is not an object still takes its rank, as "?" with score 0.
std::vector<LeaderboardRow> format_leaderboard(const Json& entries);
// "Wave %d / %d"; the total is never shown below the wave.
std::string format_wave(int64_t wave, int64_t total);
// "2d 03:04:05", "03:04:05" or "04:05"; seconds truncated, never negative.
std::string format_countdown(int64_t ms_remaining);
std::string season_phase(int64_t week);
// Weeks 1 to 10; a current week outside them makes none active.
std::vector<SeasonWeek> season_timeline(int64_t current_week);

}  // namespace EventsLogic
}  // namespace tw
