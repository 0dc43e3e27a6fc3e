/*
 * Turns the two instants of a march into a phase, a share of the way, a map point and a countdown
 * text. Everything is a pure function of the times passed in, with no stored state. The phase
 * chooses which leg march_position interpolates, and the start of the outward leg is worked out
 * from the length of the return.
 */
#include "modules/map/march_util.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace tw::MarchUtil {
namespace {

// Times come from the server; odd values wrap instead of being undefined.
int64_t wrap_sub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// (now - from) / (to - from), clamped to 0..1; 1 for an empty span.
double progress(int64_t now, int64_t from, int64_t to) {
    // Each time becomes a double before the subtraction, so extreme values cannot overflow. A
    // reversed span counts as finished too.
    double span = static_cast<double>(to) - static_cast<double>(from);
    if (span <= 0) return 1.0;
    double p = (static_cast<double>(now) - static_cast<double>(from)) / span;
    return std::clamp(p, 0.0, 1.0);
}

MapMath::WorldPoint lerp(MapMath::WorldPoint a, MapMath::WorldPoint b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

int64_t depart_at(int64_t arrives, int64_t returns) {
    // Arrival minus the length of the way back: arrives 10000 and returns 16000 give 10000 * 2 -
    // 16000 = 4000.
    return wrap_sub(static_cast<int64_t>(static_cast<uint64_t>(arrives) * 2u), returns);
}

std::string_view phase(int64_t now, int64_t arrives, int64_t returns) {
    // Arrival is tested first, so if returns is not after arrives the march goes from OUTBOUND
    // straight to DONE.
    if (now < arrives) return OUTBOUND;
    if (now >= returns) return DONE;
    return RETURNING;
}

double outbound_progress(int64_t now, int64_t arrives, int64_t returns) {
    return progress(now, depart_at(arrives, returns), arrives);
}

double return_progress(int64_t now, int64_t arrives, int64_t returns) {
    return progress(now, arrives, returns);
}

MapMath::WorldPoint march_position(int64_t now, int64_t arrives, int64_t returns,
                                   MapMath::WorldPoint home, MapMath::WorldPoint target) {
    std::string_view p = phase(now, arrives, returns);
    if (p == OUTBOUND) return lerp(home, target, outbound_progress(now, arrives, returns));
    if (p == RETURNING) return lerp(target, home, return_progress(now, arrives, returns));
    return home;
}

int64_t seconds_until(int64_t now, int64_t t) {
    int64_t left;
    // When the difference does not fit, only its sign matters: far ahead becomes the largest
    // value, far past becomes 0.
    if (__builtin_sub_overflow(t, now, &left)) {
        left = t > now ? std::numeric_limits<int64_t>::max() : 0;
    }
    if (left <= 0) return 0;
    // Rounds up without adding 999 first, which could overflow near the maximum: 61500 ms gives 61
    // + 1 = 62, shown as "1:02".
    return left / 1000 + (left % 1000 > 0 ? 1 : 0);
}

std::string countdown_label(int64_t now, int64_t arrives, int64_t returns) {
    int64_t s = seconds_until(now, now < arrives ? arrives : returns);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%" PRId64 ":%02" PRId64, s / 60, s % 60);
    return buf;
}

}  // namespace tw::MarchUtil
