#include "server/http/rate_limiter.hpp"

#include <algorithm>

namespace tw::server {

// Past this many keys, buckets that have refilled are dropped: a full bucket
// is the same as no bucket.
constexpr size_t PRUNE_AT = 10000;

bool RateLimiter::allow(const std::string& key) { return allow(key, std::chrono::steady_clock::now()); }

bool RateLimiter::allow(const std::string& key, std::chrono::steady_clock::time_point now) {
    if (rate_ <= 0) return true;
    std::lock_guard lock(mu_);
    auto refill = [&](Bucket& b) {
        double secs = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, secs) * rate_);
        b.at = now;
    };
    if (buckets_.size() > PRUNE_AT) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second);
            it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) refill(b);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace tw::server
