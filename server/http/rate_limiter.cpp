#include "server/http/rate_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace tw::server {
namespace {

// Past this many keys, buckets that have refilled are dropped (a full bucket
// is the same as no bucket), at most once a second so that a crowd of keys
// does not make every request walk them all.
constexpr size_t PRUNE_AT = 10'000;
// A hard bound on the memory of the limiter. Keys beyond it (a crowd of
// networks that all sent within the last moments) are let through unstored:
// the limits behind the per-network ones (per player, the whole server's
// new players) still hold.
constexpr size_t MAX_KEYS = 200'000;

}  // namespace

void RateLimiter::refill(Bucket& b, Clock::time_point now) const {
    double secs = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, secs) * rate_);
    b.at = std::max(b.at, now);
}

void RateLimiter::prune(Clock::time_point now) {
    if (buckets_.size() <= PRUNE_AT || now < next_prune_) return;
    next_prune_ = now + std::chrono::seconds(1);
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, now);
        it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
}

std::optional<int> RateLimiter::take(const std::string& key, Clock::time_point now) {
    if (rate_ <= 0) return std::nullopt;
    std::lock_guard lock(mu_);
    prune(now);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= MAX_KEYS) return std::nullopt;
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    } else {
        refill(it->second, now);
    }
    Bucket& b = it->second;
    if (b.tokens < 1.0) return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / rate_)));
    b.tokens -= 1.0;
    return std::nullopt;
}

}  // namespace tw::server
