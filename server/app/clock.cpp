#include "server/app/clock.hpp"

namespace tw::server {

int64_t system_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ScaledClock::ScaledClock(double scale)
    : scale_(scale > 0 ? scale : 1.0), base_ms_(system_now_ms()), start_(std::chrono::steady_clock::now()) {}

int64_t ScaledClock::now_ms() {
    // The steady clock drives the elapsed part so that a change of the
    // system's time never makes the game clock jump back.
    auto elapsed = std::chrono::steady_clock::now() - start_;
    double ms = std::chrono::duration<double, std::milli>(elapsed).count() * scale_;
    return base_ms_.load() + static_cast<int64_t>(ms);
}

void ScaledClock::set_floor(int64_t floor_ms) {
    int64_t now = now_ms();
    if (now < floor_ms) base_ms_ += floor_ms - now;
}

void ManualClock::set_floor(int64_t floor_ms) {
    int64_t cur = now_.load();
    while (cur < floor_ms && !now_.compare_exchange_weak(cur, floor_ms)) {
    }
}

}  // namespace tw::server
