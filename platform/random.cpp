#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace tw::random {
namespace {

std::mt19937_64& engine() {
    // Seeded from the secure source so that runs differ; tests call seed().
    static std::mt19937_64 e = [] {
        uint64_t s = 0;
        std::string b = secure_bytes(sizeof s);
        std::memcpy(&s, b.data(), sizeof s);
        return std::mt19937_64(s);
    }();
    return e;
}

}  // namespace

std::string secure_bytes(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::getrandom(out.data() + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's source there is nothing safe to hand out:
            // weak bytes would silently make guessable identifiers.
            std::fprintf(stderr, "tarnwick: the system's secure random source failed\n");
            std::abort();
        }
        got += static_cast<size_t>(r);
    }
    return out;
}

std::string secure_hex(size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string bytes = secure_bytes(n);
    std::string out;
    out.reserve(2 * n);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

void seed(uint64_t s) { engine().seed(s); }

double uniform(double lo, double hi) {
    if (!(hi > lo)) return lo;
    double v = std::uniform_real_distribution<double>(lo, hi)(engine());
    // The distribution may round up to hi itself; keep the interval half-open.
    return v < hi ? v : lo;
}

int64_t integer(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int64_t>(lo, hi)(engine());
}

size_t index(size_t n) {
    if (n == 0) return 0;
    return std::uniform_int_distribution<size_t>(0, n - 1)(engine());
}

bool chance(double p) {
    if (p <= 0.0) return false;
    if (p >= 1.0) return true;
    return uniform(0.0, 1.0) < p;
}

}  // namespace tw::random
