#pragma once
// How fast players and client networks may ask. Every request counts against
// its client's network; a player's requests count against the player,
// whichever of the player's tokens they carry; requests that carry no valid
// login (guest logins, missing, unknown or expired tokens, unknown paths)
// count against a much smaller allowance of the network, so that a flood of
// made-up tokens is refused long before it costs anything; and new players
// are limited per network and for the whole server, so that no one fills
// the world with cities.

#include <cstdint>
#include <optional>
#include <string>

#include "server/http/rate_limiter.hpp"

namespace tw::server {

// Every rate: 0 turns that limit off.
struct TrafficSettings {
    double player_per_second = 20;             // bursts of twice that
    double network_per_second = 100;           // bursts of twice that
    double new_players_per_network_hour = 10;  // bursts of as many
    double new_players_per_second = 1;         // bursts of ten times that
    // Attempts to redeem a recovery code: per network bursts of 5, then one
    // a minute; for the whole server bursts of ten times the rate.
    double recoveries_per_network_minute = 1;
    double recoveries_per_second = 2;
};

class TrafficLimits {
  public:
    using Clock = RateLimiter::Clock;

    explicit TrafficLimits(const TrafficSettings& s);

    // Each gives nothing when the request may go ahead, else the seconds
    // after which to try again.
    std::optional<int> network(const std::string& client, Clock::time_point now = Clock::now());
    // Without a valid login: a tenth of the network's rate, bursts of a fifth.
    std::optional<int> anonymous(const std::string& client, Clock::time_point now = Clock::now());
    std::optional<int> player(int64_t player_id, Clock::time_point now = Clock::now());
    std::optional<int> new_player(const std::string& client, Clock::time_point now = Clock::now());
    std::optional<int> recovery(const std::string& client, Clock::time_point now = Clock::now());

  private:
    RateLimiter player_, network_, anonymous_, new_per_network_, new_overall_;
    RateLimiter recovery_per_network_, recovery_overall_;
};

}  // namespace tw::server
