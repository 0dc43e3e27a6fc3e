#pragma once
// A token bucket per login: each login may send `burst` requests at once and
// `per_second` on average after that. Keyed by the hash of the token, never
// the token itself.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw::server {

class RateLimiter {
public:
    // per_second <= 0 turns limiting off.
    RateLimiter(double per_second, double burst) : rate_(per_second), burst_(burst) {}
    // True when the request may go ahead (and takes one from the bucket).
    bool allow(const std::string& key);
    bool allow(const std::string& key, std::chrono::steady_clock::time_point now);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    double rate_, burst_;
    std::mutex mu_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tw::server
