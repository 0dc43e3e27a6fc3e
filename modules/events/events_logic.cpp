/*
 * Pure functions that turn numbers and JSON entries into the texts, colours and flags the events
 * cards show. format_leaderboard ties several of them together, giving each entry a rank by
 * position, a score label and its medal. Results depend on the arguments alone; the current time
 * and week come from the caller.
 */
#include "modules/events/events_logic.hpp"

#include <cinttypes>
#include <cstdio>

namespace tw::EventsLogic {

std::string format_score(int64_t score) {
    // The magnitude as unsigned, so that the most negative score has one too.
    uint64_t mag = score < 0 ? 0 - static_cast<uint64_t>(score) : static_cast<uint64_t>(score);
    std::string digits = std::to_string(mag);
    std::string out;
    // Room for digits, separators and sign: -1234567 needs 7 + 2 + 1 = 10 characters.
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (score < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567, before the 2
        // (6 left) and the 5 (3 left). The test on i stops 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ordinal(int64_t rank) {
    if (rank <= 0) return "-";
    const char* suffix = "th";
    int64_t tens = rank % 100;
    // 11 to 13 take "th" in every hundred: 111 leaves 11 and stays "111th", while 121 leaves 21
    // and becomes "121st".
    if (tens < 11 || tens > 13) {
        switch (rank % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(rank) + suffix;
}

// Must cover the same ranks as medal_color, or a row would draw a transparent star in place of its
// ordinal.
bool is_medal(int64_t rank) { return rank >= 1 && rank <= 3; }

Color medal_color(int64_t rank) {
    switch (rank) {
        case 1:
            return MEDAL_GOLD;
        case 2:
            return MEDAL_SILVER;
        case 3:
            return MEDAL_BRONZE;
        default:
            return TRANSPARENT;
    }
}

std::vector<LeaderboardRow> format_leaderboard(const Json& entries) {
    std::vector<LeaderboardRow> rows;
    if (!entries.is_array()) return rows;
    rows.reserve(entries.size());
    int64_t rank = 0;
    for (const auto& e : entries) {
        LeaderboardRow row;
        // Rank is the position alone: equal scores still get different ranks, and nothing is
        // sorted here.
        row.rank = ++rank;
        row.name = json::str(e, "name", "?");
        const Json* score = json::field(e, "score");
        auto value = score ? json::as_integer(*score) : std::nullopt;
        // "power" stands in when "score" is absent or is not readable as an integer; with neither,
        // the score is 0.
        if (!value) {
            const Json* power = json::field(e, "power");
            value = power ? json::as_integer(*power) : std::nullopt;
        }
        row.score = value.value_or(0);
        row.scoreLabel = format_score(row.score);
        row.medal = is_medal(rank);
        row.medalColor = medal_color(rank);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string format_wave(int64_t wave, int64_t total) {
    int64_t w = wave < 0 ? 0 : wave;
    // The total is raised after the wave is clamped: wave 5 of 3 reads "Wave 5 / 5", and two
    // negative values read "Wave 0 / 0".
    int64_t t = total < w ? w : total;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Wave %" PRId64 " / %" PRId64, w, t);
    return buf;
}

std::string format_countdown(int64_t ms_remaining) {
    int64_t s = ms_remaining / 1000;
    if (s < 0) s = 0;
    // 93,784,000 ms is 93,784 s: 1 day, then 7,384 s left for 2 hours, 3 minutes and 4 seconds,
    // shown as "1d 02:03:04".
    int64_t days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60,
            seconds = s % 60;
    char buf[64];
    if (days > 0) {
        std::snprintf(buf, sizeof buf, "%" PRId64 "d %02" PRId64 ":%02" PRId64 ":%02" PRId64, days,
                      hours, minutes, seconds);
    } else if (hours > 0) {
        std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, hours, minutes,
                      seconds);
    } else {
        std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64, minutes, seconds);
    }
    return buf;
}

std::string season_phase(int64_t week) {
    return std::string(week >= CITADEL_WEEK ? PHASE_CITADEL : PHASE_GROWTH);
}

std::vector<SeasonWeek> season_timeline(int64_t current_week) {
    std::vector<SeasonWeek> weeks;
    weeks.reserve(SEASON_WEEKS);
    for (int64_t w = 1; w <= SEASON_WEEKS; ++w) {
        // With week 9 current, weeks 1 to 8 are past, 9 is both active and citadel, and 10 is
        // citadel only.
        weeks.push_back({w, w >= CITADEL_WEEK, w == current_week, w < current_week});
    }
    return weeks;
}

}  // namespace tw::EventsLogic
