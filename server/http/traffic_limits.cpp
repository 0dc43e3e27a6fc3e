/*
 * Turns the configured rates into seven limiters and charges each kind of request to the right
 * ones, keyed by client network or player id.
 */
#include "server/http/traffic_limits.hpp"

namespace tw::server {

// Each limiter takes a rate per second and a burst, so hourly and per-minute settings are divided:
// 10 new players an hour become 10/3600 a second with a burst of 10. At the default 100 a second
// per network, the anonymous allowance is 10 a second with bursts of 20.
TrafficLimits::TrafficLimits(const TrafficSettings& s)
    : player_(s.player_per_second, 2 * s.player_per_second),
      network_(s.network_per_second, 2 * s.network_per_second),
      anonymous_(s.network_per_second / 10, s.network_per_second / 5),
      new_per_network_(s.new_players_per_network_hour / 3600, s.new_players_per_network_hour),
      new_overall_(s.new_players_per_second, 10 * s.new_players_per_second),
      recovery_per_network_(s.recoveries_per_network_minute / 60, 5),
      recovery_overall_(s.recoveries_per_second, 10 * s.recoveries_per_second) {}

std::optional<int> TrafficLimits::network(const std::string& client, Clock::time_point now) {
    return network_.take(client, now);
}

std::optional<int> TrafficLimits::anonymous(const std::string& client, Clock::time_point now) {
    return anonymous_.take(client, now);
}

std::optional<int> TrafficLimits::player(int64_t player_id, Clock::time_point now) {
    return player_.take(std::to_string(player_id), now);
}

std::optional<int> TrafficLimits::new_player(const std::string& client, Clock::time_point now) {
    // The network first: a network over its own allowance must not use up
    // the whole server's.
    if (auto wait = new_per_network_.take(client, now)) return wait;
    // One fixed key, so all clients draw on the same allowance.
    return new_overall_.take("", now);
}

std::optional<int> TrafficLimits::recovery(const std::string& client, Clock::time_point now) {
    // As for new players: one network cannot spend the whole server's.
    if (auto wait = recovery_per_network_.take(client, now)) return wait;
    return recovery_overall_.take("", now);
}

}  // namespace tw::server
