#pragma once
// A token bucket per key (a player, a client's network): each key may send
// `burst` requests at once and `per_second` on average after that.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tw::server {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // per_second <= 0 turns limiting off.
    RateLimiter(double per_second, double burst)
        : rate_(per_second), burst_(std::max(1.0, burst)) {}
    bool enabled() const { return rate_ > 0; }

    // Takes one request from the key's bucket. Nothing when it may go ahead;
    // otherwise the whole seconds (at least 1) until the bucket holds one
    // again, for a Retry-After.
    std::optional<int> take(const std::string& key, Clock::time_point now);
    std::optional<int> take(const std::string& key) { return take(key, Clock::now()); }
    bool allow(const std::string& key, Clock::time_point now) { return !take(key, now); }
    bool allow(const std::string& key) { return allow(key, Clock::now()); }

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void refill(Bucket& b, Clock::time_point now) const;
    void prune(Clock::time_point now);

    double rate_, burst_;
    std::mutex mu_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point next_prune_{};
};

}  // namespace tw::server
