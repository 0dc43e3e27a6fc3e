/*
 * Turns a number of rounds into a timeline and answers questions about it, keeping no state of its
 * own. The times fixed by build feed phase_at and rounds_landed, and the index from rounds_landed,
 * -1 included, can go straight into remaining_after.
 */
#include "modules/battle/replay_schedule.hpp"

#include <algorithm>

namespace tw::ReplaySchedule {

Schedule build(int64_t round_count, double min_s, double max_s) {
    int64_t n = std::max<int64_t>(1, round_count);
    // Bounds for the clash alone, 5.5 and 10.5 seconds by default: 3 rounds (2.7 s) stretch to
    // 5.5, 20 rounds (18 s) shrink to 10.5.
    double lo = min_s - INTRO - OUTRO;
    double hi = max_s - INTRO - OUTRO;
    // Short battles are stretched, long ones compressed; `hi` wins should the
    // caller pass bounds the wrong way round.
    double clash = std::min(std::max(static_cast<double>(n) * SECONDS_PER_ROUND, lo), hi);

    Schedule s;
    s.total = INTRO + clash + OUTRO;
    s.intro_end = s.clash_start = INTRO;
    s.clash_end = INTRO + clash;
    s.per_round = clash / static_cast<double>(n);
    s.round_times.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        // Counting from i + 1 puts the first round one interval into the clash and the last at its
        // end.
        s.round_times.push_back(INTRO + s.per_round * static_cast<double>(i + 1));
    }
    return s;
}

std::string_view phase_at(double t, const Schedule& s) {
    if (t < s.clash_start) return PHASE_INTRO;
    if (t >= s.clash_end) return PHASE_OUTRO;
    return PHASE_CLASH;
}

int64_t rounds_landed(double t, const Schedule& s) {
    // Finds the first time later than t, so a round due exactly at t has landed.
    auto it = std::upper_bound(s.round_times.begin(), s.round_times.end(), t);
    return static_cast<int64_t>(it - s.round_times.begin()) - 1;
}

int64_t remaining_after(const Json& rounds, int64_t landed, std::string_view side,
                        int64_t initial_total) {
    if (landed < 0 || !rounds.is_array() || rounds.empty()) return initial_total;
    int64_t last = static_cast<int64_t>(rounds.size()) - 1;
    const Json& round = rounds[static_cast<size_t>(std::min(landed, last))];
    return json::integer(round, side == "attacker" ? "attackerRemaining" : "defenderRemaining",
                         initial_total);
}

int64_t army_size(const Json& troops) {
    if (!troops.is_object()) return 0;
    // Summed with wrap-around so that absurd counts cannot overflow.
    uint64_t sum = 0;
    // A value that does not read as an integer adds 0.
    for (const auto& v : troops) sum += static_cast<uint64_t>(json::as_integer(v).value_or(0));
    return static_cast<int64_t>(sum);
}

}  // namespace tw::ReplaySchedule
