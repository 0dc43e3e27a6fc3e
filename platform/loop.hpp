#pragma once
// The one event loop's clock and scheduler: timers, per-frame callbacks and
// deferred actions. The application window (App) drives it once per frame;
// tests drive it by hand with step(dt) on a manual clock. Services outside the
// scene tree (GameState, Net) use it too.
//
// The loop steps every display frame only while some motion asks for it. A
// motion callback (on_frame with a demand) says each time whether it runs at
// all (Motion::None: it sleeps, as the motion of a hidden screen does), needs
// the display's rate, or is slow ambient motion that the loop may step at
// AMBIENT_FPS; with no motion at all the window sleeps until an event or the
// next timer. Redraw requests are collected here too: the App draws a frame
// only when one was made since the last.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/lifetime.hpp"
#include "platform/signal.hpp"

namespace tw {

class Timer;

// What a per-frame callback needs of the loop right now.
enum class Motion {
    None,     // asleep (hidden, or at rest): not called, does not keep the loop stepping
    Ambient,  // slow motion: stepped AMBIENT_FPS times a second (or with display motion)
    Display,  // stepped at the display's rate
};

class Loop {
  public:
    static constexpr double DISPLAY_FPS = 60;
    // Slow ambient motion (drifting clouds, walking figures, a waving flag)
    // moves a pixel or less a display frame, so fewer frames look the same,
    // and each frame drawn costs a whole window.
    static constexpr double AMBIENT_FPS = 20;

    // The loop of this process; created on first use with a real clock.
    static Loop& get();

    // --- Clock -------------------------------------------------------------
    // Monotonic seconds since the loop started; with a manual clock only step() moves it.
    double now() const { return now_; }
    // Unix time in milliseconds (real clock), or the manual wall clock in tests.
    int64_t unix_ms() const;
    // Switches to a manual clock: now() and unix_ms() move only by step().
    void use_manual_clock(int64_t unix_ms_at_start = 1'800'000'000'000);
    bool manual_clock() const { return manual_; }
    // Manual clock only: moves wall time without running anything (clock jumps).
    void set_unix_ms(int64_t ms);

    // --- One frame ----------------------------------------------------------
    // Advances the clock by dt (manual) or to the real time (real clock; dt is
    // then the measured frame time, at most half a second), polls the hooks
    // (HTTP), fires due timers in order of due time, runs frame callbacks with
    // dt, then runs the deferred actions. Returns the dt used.
    double step(double dt = 0);
    // Advances a manual clock by `seconds` in steps of at most `frame` seconds.
    void advance(double seconds, double frame = 1.0 / 60);

    // --- Scheduling ---------------------------------------------------------
    // A one-shot callback `seconds` from now that runs only while `owner` lives.
    // Callbacks due in the same step run in order of due time, then of scheduling.
    void after(double seconds, const Lifetime& owner, std::function<void()> fn);
    // A callback every frame with the frame's duration, for as long as `owner`
    // lives (like Signal::connect with an owner, there is no handle to keep).
    void on_frame(const Lifetime& owner, std::function<void(double)> fn);
    // A callback every frame until the returned Connection ends (keep it!).
    [[nodiscard]] Connection on_frame(std::function<void(double)> fn);
    // Motion that can sleep: before each step (and whenever the loop plans its
    // next wake-up) `demand` says whether `fn` runs and how often the loop must
    // step for it. A sleeping callback is not called; when it wakes, its first
    // dt is that frame's, not the time it slept, so the motion goes on where it
    // stopped. Frame callbacks without a demand count as Motion::Display.
    [[nodiscard]] Connection on_frame(std::function<void(double)> fn,
                                      std::function<Motion()> demand);
    // Runs fn at the end of the current step (after timers and frame callbacks).
    // Actions deferred while the deferred actions run wait for the next step.
    void defer(std::function<void()> fn);
    // Hooks polled at the start of every step (the HTTP client registers one),
    // until the returned Connection ends. The hook returns true while it has
    // work in flight (the loop then does not block waiting for events).
    [[nodiscard]] Connection add_poll_hook(std::function<bool()> fn);
    bool has_work_in_flight() const;
    // The strongest demand of the live frame callbacks.
    Motion motion() const;
    // Whether anything asked to be stepped at the display's rate (display
    // motion, deferred actions, a timer due within a frame).
    bool wants_frames() const;
    // Seconds until the loop must step again: 0 for display motion or pending
    // deferred actions, else the next ambient frame or the next timer.
    double seconds_to_next_frame() const;
    // Seconds until the next timer is due (a large number when none).
    double seconds_to_next_timer() const;

    // --- Redraw requests ------------------------------------------------------
    // Something visible changed; the App draws the next frame. Nodes ask
    // through Node::queue_redraw, which ignores requests of hidden nodes.
    void request_redraw() { redraw_ = true; }
    bool redraw_requested() const { return redraw_; }
    // Gives whether a redraw was asked for since the last call, and clears it.
    bool take_redraw_request() {
        bool r = redraw_;
        redraw_ = false;
        return r;
    }

    // Called by the platform's idle wait to let an external waiter (curl) sleep.
    std::function<void(double max_seconds)> idle_wait;

    // Tests: forgets every timer (they stop), frame callback and deferred
    // action, returns to a real clock at 0 s with a redraw pending. Poll hooks stay (they belong to
    // long-lived services and end with their Connection).
    void reset();

  private:
    friend class Timer;
    double run_step(double dt, double exact_now);
    void register_timer(Timer* t);
    void unregister_timer(Timer* t);

    struct Impl;  // timers, frame callbacks, deferred actions, hooks
    std::unique_ptr<Impl> impl_;
    double now_ = 0;
    bool manual_ = false;
    bool redraw_ = true;

  public:
    Loop();
    ~Loop();
};

// A repeating or one-shot timer, owned by value by the object it serves (so it
// dies with it). `timeout` is emitted on the loop's clock, during Loop::step.
// A step that jumps over several expiries of a repeating timer emits it once
// per expiry (so a 1 s timer fires ten times in step(10)); a timer that fell
// more than 100 intervals behind (a suspended machine) skips the backlog and
// continues one interval from now. An interval of 0 or less fires once a step.
class Timer {
  public:
    explicit Timer(double interval = 1.0, bool repeat = true)
        : interval_(interval), repeat_(repeat) {}
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void set_interval(double s) { interval_ = s; }
    double interval() const { return interval_; }
    void set_repeat(bool r) { repeat_ = r; }
    // (Re)starts: the next expiry is one interval from now.
    void start();
    void start(double interval) {
        interval_ = interval;
        start();
    }
    void stop();
    bool running() const { return running_; }
    double time_left() const;

    Signal<> timeout;

  private:
    friend class Loop;
    double interval_;
    bool repeat_;
    bool running_ = false;
    double due_ = 0;
    uint64_t seq_ = 0;
};

}  // namespace tw
