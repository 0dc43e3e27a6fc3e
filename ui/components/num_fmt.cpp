#include "ui/components/num_fmt.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tw::NumFmt {

std::string compact(double v) {
    // Adding 0.0 turns a rounded -0 into 0 so that -0.4 prints as "0".
    double n = std::round(v) + 0.0;
    double a = std::fabs(n);
    // Room for the largest double printed in full.
    char buf[400];
    if (a >= 1000000.0)
        std::snprintf(buf, sizeof buf, "%.1fM", n / 1000000.0);
    else if (a >= 10000.0)
        std::snprintf(buf, sizeof buf, "%.0fk", n / 1000.0);
    else if (a >= 1000.0)
        std::snprintf(buf, sizeof buf, "%.1fk", n / 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
}

std::string duration(int64_t total_seconds) {
    int64_t t = total_seconds < 0 ? 0 : total_seconds;
    int64_t h = t / 3600, m = (t % 3600) / 60, s = t % 60;
    char buf[64];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%" PRId64 "h %02" PRId64 "m", h, m);
    else if (m > 0)
        std::snprintf(buf, sizeof buf, "%" PRId64 "m %02" PRId64 "s", m, s);
    else
        std::snprintf(buf, sizeof buf, "%" PRId64 "s", s);
    return buf;
}

std::string countdown(int64_t end_ms, int64_t now_ms) {
    int64_t left_ms;
    if (__builtin_sub_overflow(end_ms, now_ms, &left_ms)) {
        left_ms = end_ms > now_ms ? std::numeric_limits<int64_t>::max() : 0;
    }
    // Whole-number ceiling of left_ms / 1000; any part of a second counts.
    int64_t secs = left_ms / 1000;
    if (left_ms % 1000 > 0) ++secs;
    return duration(secs);
}

}  // namespace tw::NumFmt
