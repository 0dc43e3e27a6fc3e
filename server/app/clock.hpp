#pragma once
// The game's clock in Unix milliseconds. The real server runs it from the
// system clock, optionally faster (--time-scale) for play-testing; tests drive
// a manual one.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tw::server {

int64_t system_now_ms();

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now_ms() = 0;
    // Never run behind `floor_ms` (the last instant a previous run recorded),
    // so that stored instants never lie in the future of a restarted server.
    virtual void set_floor(int64_t floor_ms) = 0;
    // Real Unix milliseconds, whatever the game's pace: for what a person
    // waits on outside the game (a recovery code's day). The manual clock
    // moves both together.
    virtual int64_t real_ms() { return system_now_ms(); }
};

class ScaledClock : public Clock {
public:
    explicit ScaledClock(double scale);
    int64_t now_ms() override;
    void set_floor(int64_t floor_ms) override;

private:
    double scale_;
    std::atomic<int64_t> base_ms_;
    std::chrono::steady_clock::time_point start_;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t start_ms) : now_(start_ms) {}
    int64_t now_ms() override { return now_.load(); }
    void set_floor(int64_t floor_ms) override;
    int64_t real_ms() override { return now_.load(); }
    void advance_ms(int64_t ms) { now_ += ms; }
    void advance_s(double s) { now_ += static_cast<int64_t>(s * 1000.0); }

private:
    std::atomic<int64_t> now_;
};

}  // namespace tw::server
