#include "platform/loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tw {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A timer that falls further behind than this many intervals drops its backlog.
constexpr int MAX_CATCH_UP = 100;
// The longest frame a real clock reports to frame callbacks.
constexpr double MAX_FRAME_SECONDS = 0.5;

struct FrameSlot : detail::SlotBase {
    std::function<void(double)> fn;
    std::function<Motion()> demand;  // empty: always Display
    std::weak_ptr<void> owner;
    bool owned = false;

    bool alive() const { return connected && (!owned || !owner.expired()); }
    Motion motion() const {
        if (!alive()) return Motion::None;
        return demand ? demand() : Motion::Display;
    }
};

struct HookSlot : detail::SlotBase {
    std::function<bool()> fn;
};

struct OneShot {
    double due;
    uint64_t seq;
    std::weak_ptr<void> owner;
    std::function<void()> fn;
};

}  // namespace

struct Loop::Impl {
    // Running timers; an entry becomes nullptr when its timer stops while the
    // list is being walked, and is compacted afterwards.
    std::vector<Timer*> timers;
    std::vector<OneShot> one_shots;
    std::vector<std::shared_ptr<FrameSlot>> frames;
    std::vector<std::shared_ptr<HookSlot>> hooks;
    std::vector<std::function<void()>> deferred;
    uint64_t next_seq = 1;
    bool in_flight = false;
    // No motion at the end of the last step: the loop may have slept since, so
    // the next step's frame time is one display frame, not the time asleep.
    bool idle = true;
    // Ambient motion is stepped once an ambient frame has passed (or at every
    // step while display motion runs), by the time since it last ran.
    double last_ambient = 0;
    bool ambient_live = false;  // some ambient motion at the end of the last step

    // The strongest demand, and whether any callback is ambient.
    std::pair<Motion, bool> demands() const {
        Motion best = Motion::None;
        bool ambient = false;
        for (auto& f : frames) {
            Motion m = f->motion();
            best = std::max(best, m);
            ambient = ambient || m == Motion::Ambient;
        }
        return {best, ambient};
    }
    int walking = 0;  // > 0 while timers are fired (no compaction then)

    SteadyClock::time_point start = SteadyClock::now();
    double last_real = 0;
    // Manual clock: unix_ms = manual_unix_base + now * 1000.
    double manual_unix_base = 0;

    double real_seconds() const {
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    }
};

Loop& Loop::get() {
    // Never destroyed: timers of services that outlive main() unregister
    // from it during static destruction.
    static Loop* loop = new Loop;
    return *loop;
}

Loop::Loop() : impl_(std::make_unique<Impl>()) {}

Loop::~Loop() {
    for (Timer* t : impl_->timers)
        if (t) t->running_ = false;
}

int64_t Loop::unix_ms() const {
    if (manual_) return static_cast<int64_t>(impl_->manual_unix_base + now_ * 1000.0);
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Loop::use_manual_clock(int64_t unix_ms_at_start) {
    manual_ = true;
    impl_->manual_unix_base = static_cast<double>(unix_ms_at_start) - now_ * 1000.0;
}

void Loop::set_unix_ms(int64_t ms) {
    if (manual_) impl_->manual_unix_base = static_cast<double>(ms) - now_ * 1000.0;
}

void Loop::reset() {
    for (Timer* t : impl_->timers)
        if (t) t->running_ = false;
    impl_->timers.clear();
    impl_->one_shots.clear();
    for (auto& f : impl_->frames) f->connected = false;
    impl_->frames.clear();
    impl_->deferred.clear();
    impl_->start = SteadyClock::now();
    impl_->last_real = 0;
    impl_->in_flight = false;
    impl_->idle = true;
    impl_->last_ambient = 0;
    impl_->ambient_live = false;
    now_ = 0;
    manual_ = false;
    redraw_ = true;
    idle_wait = nullptr;
}

double Loop::step(double dt) { return run_step(dt, -1); }

double Loop::run_step(double dt, double exact_now) {
    Impl& m = *impl_;
    if (manual_) {
        if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
        now_ = exact_now >= 0 ? exact_now : now_ + dt;
    } else {
        double t = m.real_seconds();
        // After a suspension (or a long stall) the frame callbacks get at most
        // MAX_FRAME_SECONDS, so that nothing steps hours at once; timers
        // still see the true time.
        dt = std::min(t - m.last_real, MAX_FRAME_SECONDS);
        // Motion that starts after the loop slept begins with one frame's
        // worth, so a tween started by a tap does not jump ahead.
        if (m.idle) dt = std::min(dt, 1.0 / DISPLAY_FPS);
        m.last_real = t;
        now_ = t;
    }

    // 1. Poll hooks (HTTP): completions run their continuations here.
    {
        bool in_flight = false;
        auto hooks = m.hooks;
        for (auto& h : hooks)
            if (h->connected && h->fn()) in_flight = true;
        std::erase_if(m.hooks, [](const auto& h) { return !h->connected; });
        m.in_flight = in_flight;
    }

    // 2. Timers and one-shots, in order of due time (ties: order of scheduling).
    // Each pass picks the earliest due entry, so a callback that starts or
    // stops other timers is seen at once.
    ++m.walking;
    for (;;) {
        Timer* best = nullptr;
        size_t best_shot = SIZE_MAX;
        bool found = false;
        double best_due = 0;
        uint64_t best_seq = 0;
        auto earlier = [&](double due, uint64_t seq) {
            if (!(due <= now_)) return false;  // not yet, or never (not a number)
            if (found && (due > best_due || (due == best_due && seq > best_seq))) return false;
            found = true, best_due = due, best_seq = seq;
            return true;
        };
        for (Timer* t : m.timers) {
            if (t && t->running_ && earlier(t->due_, t->seq_)) best = t, best_shot = SIZE_MAX;
        }
        for (size_t i = 0; i < m.one_shots.size(); ++i) {
            if (earlier(m.one_shots[i].due, m.one_shots[i].seq)) best = nullptr, best_shot = i;
        }
        if (best) {
            if (best->repeat_) {
                double iv = best->interval_;
                if (!(iv > 0)) {
                    // Fires once per step: due just after this step's time.
                    best->due_ = std::nextafter(now_, 1e300);
                } else {
                    best->due_ += iv;
                    if (best->due_ < now_ - iv * MAX_CATCH_UP) best->due_ = now_ + iv;
                }
                best->seq_ = m.next_seq++;
            } else {
                best->running_ = false;
                auto it = std::find(m.timers.begin(), m.timers.end(), best);
                if (it != m.timers.end()) *it = nullptr;
            }
            best->timeout.emit();
        } else if (best_shot != SIZE_MAX) {
            OneShot shot = std::move(m.one_shots[best_shot]);
            m.one_shots.erase(m.one_shots.begin() + static_cast<std::ptrdiff_t>(best_shot));
            if (auto keep = shot.owner.lock()) shot.fn();
        } else {
            break;
        }
    }
    --m.walking;
    std::erase(m.timers, nullptr);
    std::erase_if(m.one_shots, [](const OneShot& s) { return s.owner.expired(); });

    // 3. Frame callbacks, those registered during this walk start next frame;
    // sleeping motion is passed over, and ambient motion waits for its frame
    // unless the display's rate runs anyway.
    {
        const Motion strongest = m.demands().first;
        const double since = now_ - m.last_ambient;
        // Half a millisecond early counts: display frames do not divide evenly.
        const bool ambient_due =
            strongest == Motion::Display ||
            (strongest == Motion::Ambient && since + 5e-4 >= 1.0 / AMBIENT_FPS);
        // Ambient motion that just woke starts with this step's frame time.
        const double ambient_dt = m.ambient_live ? std::clamp(since, 0.0, MAX_FRAME_SECONDS) : dt;
        if (ambient_due) m.last_ambient = now_;
        auto frames = m.frames;
        for (auto& f : frames) {
            const Motion want = f->motion();
            if (want == Motion::Display)
                f->fn(dt);
            else if (want == Motion::Ambient && ambient_due)
                f->fn(ambient_dt);
        }
        std::erase_if(m.frames, [](const auto& f) { return !f->alive(); });
    }

    // 4. Deferred actions (tree changes among them).
    if (!m.deferred.empty()) {
        auto actions = std::move(m.deferred);
        m.deferred.clear();
        for (auto& a : actions) a();
    }
    const auto [after, ambient] = m.demands();
    m.idle = after == Motion::None;
    // Ambient motion that slept (or waited) meanwhile keeps its own clock only
    // while it runs without a break.
    if (!ambient) m.last_ambient = now_;
    m.ambient_live = ambient;
    return dt;
}

void Loop::advance(double seconds, double frame) {
    if (!(frame > 0) || !std::isfinite(frame)) frame = 1.0 / 60;
    if (!std::isfinite(seconds) || seconds <= 0) return;
    // Steps of `frame` while whole frames remain, then the rest; the last step
    // lands exactly on now() + seconds, so timers due then have fired.
    if (!manual_) {
        step();
        return;
    }
    double target = now_ + seconds;
    while (target - now_ > 1e-9) {
        double next = now_ + frame;
        if (next > target - 1e-9) next = target;
        run_step(next - now_, next);
    }
}

void Loop::after(double seconds, const Lifetime& owner, std::function<void()> fn) {
    impl_->one_shots.push_back(
        {now_ + std::max(0.0, seconds), impl_->next_seq++, owner.weak(), std::move(fn)});
}

void Loop::on_frame(const Lifetime& owner, std::function<void(double)> fn) {
    auto s = std::make_shared<FrameSlot>();
    s->fn = std::move(fn);
    s->owner = owner.weak();
    s->owned = true;
    impl_->frames.push_back(std::move(s));
}

Connection Loop::on_frame(std::function<void(double)> fn) { return on_frame(std::move(fn), {}); }

Connection Loop::on_frame(std::function<void(double)> fn, std::function<Motion()> demand) {
    auto s = std::make_shared<FrameSlot>();
    s->fn = std::move(fn);
    s->demand = std::move(demand);
    impl_->frames.push_back(s);
    return Connection(s);
}

void Loop::defer(std::function<void()> fn) { impl_->deferred.push_back(std::move(fn)); }

Connection Loop::add_poll_hook(std::function<bool()> fn) {
    auto s = std::make_shared<HookSlot>();
    s->fn = std::move(fn);
    impl_->hooks.push_back(s);
    return Connection(s);
}

bool Loop::has_work_in_flight() const { return impl_->in_flight; }

Motion Loop::motion() const { return impl_->demands().first; }

bool Loop::wants_frames() const {
    return !impl_->deferred.empty() || motion() == Motion::Display ||
           seconds_to_next_timer() <= 1.0 / DISPLAY_FPS;
}

double Loop::seconds_to_next_frame() const {
    if (!impl_->deferred.empty()) return 0;
    const Motion m = motion();
    if (m == Motion::Display) return 0;
    // Measured from now, not from the last step: the frame itself took time.
    const double clock = manual_ ? now_ : std::max(now_, impl_->real_seconds());
    double next = std::max(0.0, seconds_to_next_timer() - (clock - now_));
    if (m == Motion::Ambient)
        next = std::min(next, std::max(0.0, impl_->last_ambient + 1.0 / AMBIENT_FPS - clock));
    return next;
}

double Loop::seconds_to_next_timer() const {
    double best = 1e9;
    for (Timer* t : impl_->timers)
        if (t && t->running_) best = std::min(best, t->due_ - now_);
    for (auto& s : impl_->one_shots)
        if (!s.owner.expired()) best = std::min(best, s.due - now_);
    return std::max(0.0, best);
}

void Loop::register_timer(Timer* t) {
    auto& v = impl_->timers;
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
    t->seq_ = impl_->next_seq++;
}

void Loop::unregister_timer(Timer* t) {
    auto& v = impl_->timers;
    auto it = std::find(v.begin(), v.end(), t);
    if (it == v.end()) return;
    if (impl_->walking > 0)
        *it = nullptr;
    else
        v.erase(it);
}

// --- Timer -------------------------------------------------------------------

Timer::~Timer() {
    if (running_) Loop::get().unregister_timer(this);
}

void Timer::start() {
    Loop& loop = Loop::get();
    // Not a number: fires every step; infinite: never.
    if (std::isnan(interval_)) interval_ = 0;
    due_ = loop.now() + std::max(0.0, interval_);
    running_ = true;
    loop.register_timer(this);
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    Loop::get().unregister_timer(this);
}

double Timer::time_left() const { return running_ ? std::max(0.0, due_ - Loop::get().now()) : 0.0; }

}  // namespace tw
