#pragma once
// The timeline of a battle replay: the armies march in, the rounds land one
// after another at even intervals, then an outro; 10 to 15 seconds in all
// whatever the number of rounds. Also which phase a moment falls in, how many
// rounds have landed by then and the troops each side has left after a round.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/json.hpp"

namespace tw::ReplaySchedule {

inline constexpr double DEFAULT_MIN = 10.0;
inline constexpr double DEFAULT_MAX = 15.0;
inline constexpr double INTRO = 2.0;
inline constexpr double OUTRO = 2.5;
inline constexpr double SECONDS_PER_ROUND = 0.9;

inline constexpr std::string_view PHASE_INTRO = "intro";
inline constexpr std::string_view PHASE_CLASH = "clash";
inline constexpr std::string_view PHASE_OUTRO = "outro";

// Seconds from the start of the replay.
struct Schedule {
    double total = 0;
    double intro_end = INTRO;
    double clash_start = INTRO;
    double clash_end = INTRO;
    double per_round = 0;
    std::vector<double> round_times;  // rising; when each round lands
};

// A report without rounds is scheduled as one round.
Schedule build(int64_t round_count, double min_s = DEFAULT_MIN, double max_s = DEFAULT_MAX);
std::string_view phase_at(double t, const Schedule& s);
// Index of the last round landed by t, or -1 before the first.
int64_t rounds_landed(double t, const Schedule& s);
// Troops left to `side` ("attacker", anything else is the defender) after the
// round at `landed` (clamped to the list) of a report's rounds list;
// initial_total before the first round or when the round lacks the count.
int64_t remaining_after(const Json& rounds, int64_t landed, std::string_view side,
                        int64_t initial_total);
// Sum of the whole-number values of every field, whatever their names.
int64_t army_size(const Json& troops);

}  // namespace tw::ReplaySchedule
