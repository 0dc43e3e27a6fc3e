#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/loop.hpp"
#include "platform/node.hpp"

namespace tw {

namespace detail {

// A step is reached when its time has run out; the tolerance absorbs the
// rounding of frame durations summed over many frames (1/60 * 6 != 0.1).
constexpr double TIME_EPSILON = 1e-6;

struct TweenContext {
    Node* target;
    const Tween* tween;
    // False once the tween was killed or its target or owner died (a callback
    // may do either); nothing may touch the target then.
    bool ok() const { return tween->running(); }
};

class TweenAction {
  public:
    virtual ~TweenAction() = default;
    // Called when the step is reached: captures start values, resets time.
    virtual void start(TweenContext& ctx) = 0;
    // Advances by dt. Gives the time left over (>= 0) when the step ended
    // within dt, or a negative number while it runs on.
    virtual double update(TweenContext& ctx, double dt) = 0;
    virtual double duration() const = 0;
};

namespace {

inline float lerp(float a, float b, float t) { return a * (1 - t) + b * t; }  // exact at 0 and 1
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Time keeping shared by every step that takes a duration.
class IntervalAction : public TweenAction {
  public:
    IntervalAction(double seconds, Ease e)
        : seconds_(std::max(0.0, seconds)), ease_(e ? e : ease::linear) {}
    void start(TweenContext& ctx) override {
        elapsed_ = 0;
        begin(ctx);
    }
    double update(TweenContext& ctx, double dt) override {
        elapsed_ += dt;
        if (elapsed_ + TIME_EPSILON >= seconds_) {
            apply(ctx, 1.f);
            return std::max(0.0, elapsed_ - seconds_);
        }
        apply(ctx, ease_(static_cast<float>(elapsed_ / seconds_)));
        return -1;
    }
    double duration() const override { return seconds_; }

  protected:
    virtual void begin(TweenContext& ctx) = 0;
    virtual void apply(TweenContext& ctx, float progress) = 0;

  private:
    double seconds_;
    Ease ease_;
    double elapsed_ = 0;
};

// A member of Node (position, scale, opacity, modulate...), to an absolute
// value or by an offset from its value when the step starts.
template <class T>
class MemberAction final : public IntervalAction {
  public:
    MemberAction(T Node::*member, T value, bool relative, double seconds, Ease e)
        : IntervalAction(seconds, e), member_(member), value_(value), relative_(relative) {}

  protected:
    void begin(TweenContext& ctx) override {
        if (!ctx.target) return;
        from_ = ctx.target->*member_;
        if constexpr (std::is_same_v<T, Color>) {
            to_ = value_;
        } else {
            to_ = relative_ ? from_ + value_ : value_;
        }
    }
    void apply(TweenContext& ctx, float p) override {
        if (ctx.target) ctx.target->*member_ = lerp(from_, to_, p);
    }

  private:
    T Node::*member_;
    T value_;
    bool relative_;
    T from_{}, to_{};
};

// One axis of a Vec2 member (the horizontal scale of a waving pennant, a
// horizontal shake beside a vertical slide).
class AxisAction final : public IntervalAction {
  public:
    AxisAction(Vec2 Node::*member, bool y_axis, float to, double seconds, Ease e)
        : IntervalAction(seconds, e), member_(member), y_(y_axis), to_(to) {}

  protected:
    void begin(TweenContext& ctx) override {
        if (ctx.target) from_ = y_ ? (ctx.target->*member_).y : (ctx.target->*member_).x;
    }
    void apply(TweenContext& ctx, float p) override {
        if (!ctx.target) return;
        Vec2& v = ctx.target->*member_;
        (y_ ? v.y : v.x) = lerp(from_, to_, p);
    }

  private:
    Vec2 Node::*member_;
    bool y_;
    float to_;
    float from_ = 0;
};

class ValueAction final : public IntervalAction {
  public:
    ValueAction(std::function<float()> get, float from, float to, std::function<void(float)> set,
                double seconds, Ease e)
        : IntervalAction(seconds, e),
          get_(std::move(get)),
          set_(std::move(set)),
          from_(from),
          to_(to) {}

  protected:
    void begin(TweenContext&) override {
        if (get_) from_ = get_();
    }
    void apply(TweenContext&, float p) override {
        if (set_) set_(lerp(from_, to_, p));
    }

  private:
    std::function<float()> get_;  // empty: `from_` was given
    std::function<void(float)> set_;
    float from_, to_;
};

class WaitAction final : public IntervalAction {
  public:
    explicit WaitAction(double seconds) : IntervalAction(seconds, ease::linear) {}

  protected:
    void begin(TweenContext&) override {}
    void apply(TweenContext&, float) override {}
};

class CallAction final : public TweenAction {
  public:
    explicit CallAction(std::function<void()> fn) : fn_(std::move(fn)) {}
    void start(TweenContext&) override {}
    double update(TweenContext&, double dt) override {
        if (fn_) fn_();
        return dt;
    }
    double duration() const override { return 0; }

  private:
    std::function<void()> fn_;
};

}  // namespace

class SequenceAction final : public TweenAction {
  public:
    std::vector<std::unique_ptr<TweenAction>> steps;

    void start(TweenContext&) override {
        index_ = 0;
        child_started_ = false;
    }
    double update(TweenContext& ctx, double dt) override {
        while (index_ < steps.size()) {
            // Each step starts only when it is reached, from the values then.
            if (!child_started_) {
                steps[index_]->start(ctx);
                child_started_ = true;
            }
            double left = steps[index_]->update(ctx, dt);
            if (!ctx.ok() || left < 0) return -1;
            dt = left;
            ++index_;
            child_started_ = false;
        }
        return dt;
    }
    double duration() const override {
        double d = 0;
        for (auto& s : steps) d += s->duration();
        return d;
    }

  private:
    size_t index_ = 0;
    bool child_started_ = false;
};

class ParallelAction final : public TweenAction {
  public:
    std::vector<std::unique_ptr<TweenAction>> steps;

    void start(TweenContext& ctx) override {
        done_.assign(steps.size(), false);
        remaining_ = steps.size();
        for (auto& s : steps) {
            s->start(ctx);
            if (!ctx.ok()) return;
        }
    }
    double update(TweenContext& ctx, double dt) override {
        if (remaining_ == 0) return dt;
        // The group ends with its longest member: the time left over is the
        // least left over by the members that ended in this step.
        double least_left = dt;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (done_[i]) continue;
            double left = steps[i]->update(ctx, dt);
            if (!ctx.ok()) return -1;
            if (left >= 0) {
                done_[i] = true;
                --remaining_;
                least_left = std::min(least_left, left);
            }
        }
        return remaining_ == 0 ? least_left : -1;
    }
    double duration() const override {
        double d = 0;
        for (auto& s : steps) d = std::max(d, s->duration());
        return d;
    }

  private:
    std::vector<bool> done_;
    size_t remaining_ = 0;
};

namespace {

class RepeatAction final : public TweenAction {
  public:
    RepeatAction(std::unique_ptr<TweenAction> step, int times)
        : step_(std::move(step)), times_(times) {}

    void start(TweenContext& ctx) override {
        runs_ = 0;
        step_->start(ctx);
    }
    double update(TweenContext& ctx, double dt) override {
        while (true) {
            double left = step_->update(ctx, dt);
            if (!ctx.ok() || left < 0) return -1;
            ++runs_;
            if (times_ > 0 && runs_ >= times_) return left;
            bool consumed_nothing = left >= dt;
            step_->start(ctx);
            if (!ctx.ok()) return -1;
            // An endless run that takes no time would spin within one frame:
            // let its next run wait for the next frame.
            if (times_ <= 0 && consumed_nothing) return -1;
            dt = left;
        }
    }
    double duration() const override {
        if (times_ <= 0) return std::numeric_limits<double>::infinity();
        return step_->duration() * times_;
    }

  private:
    std::unique_ptr<TweenAction> step_;
    int times_;
    int runs_ = 0;
};

}  // namespace
}  // namespace detail

// --- Step --------------------------------------------------------------------

using namespace detail;

Step::Step(std::unique_ptr<TweenAction> a) : action_(std::move(a)) {}
Step::Step(Step&&) noexcept = default;
Step& Step::operator=(Step&&) noexcept = default;
Step::~Step() = default;

double Step::duration() const { return action_ ? action_->duration() : 0; }

Step Step::move_to(Vec2 to, double s, Ease e) {
    return Step(std::make_unique<MemberAction<Vec2>>(&Node::position, to, false, s, e));
}
Step Step::move_by(Vec2 offset, double s, Ease e) {
    return Step(std::make_unique<MemberAction<Vec2>>(&Node::position, offset, true, s, e));
}
Step Step::move_x_to(float x, double s, Ease e) {
    return Step(std::make_unique<AxisAction>(&Node::position, false, x, s, e));
}
Step Step::move_y_to(float y, double s, Ease e) {
    return Step(std::make_unique<AxisAction>(&Node::position, true, y, s, e));
}
Step Step::scale_to(Vec2 to, double s, Ease e) {
    return Step(std::make_unique<MemberAction<Vec2>>(&Node::scale, to, false, s, e));
}
Step Step::scale_to(float to, double s, Ease e) { return scale_to(Vec2{to, to}, s, e); }
Step Step::scale_x_to(float to, double s, Ease e) {
    return Step(std::make_unique<AxisAction>(&Node::scale, false, to, s, e));
}
Step Step::scale_y_to(float to, double s, Ease e) {
    return Step(std::make_unique<AxisAction>(&Node::scale, true, to, s, e));
}
Step Step::rotate_to(float radians, double s, Ease e) {
    return Step(std::make_unique<MemberAction<float>>(&Node::rotation, radians, false, s, e));
}
Step Step::rotate_by(float radians, double s, Ease e) {
    return Step(std::make_unique<MemberAction<float>>(&Node::rotation, radians, true, s, e));
}
Step Step::skew_to(float radians, double s, Ease e) {
    return Step(std::make_unique<MemberAction<float>>(&Node::skew, radians, false, s, e));
}
Step Step::fade_to(float opacity, double s, Ease e) {
    return Step(std::make_unique<MemberAction<float>>(&Node::opacity, opacity, false, s, e));
}
Step Step::tint_to(Color modulate, double s, Ease e) {
    return Step(std::make_unique<MemberAction<Color>>(&Node::modulate, modulate, false, s, e));
}
Step Step::value(float from, float to, double s, std::function<void(float)> set, Ease e) {
    return Step(std::make_unique<ValueAction>(nullptr, from, to, std::move(set), s, e));
}
Step Step::property(std::function<float()> get, std::function<void(float)> set, float to, double s,
                    Ease e) {
    return Step(std::make_unique<ValueAction>(std::move(get), 0.f, to, std::move(set), s, e));
}
Step Step::wait(double s) { return Step(std::make_unique<WaitAction>(s)); }
Step Step::call(std::function<void()> fn) {
    return Step(std::make_unique<CallAction>(std::move(fn)));
}

Step Step::sequence(std::vector<Step> steps) {
    auto seq = std::make_unique<SequenceAction>();
    for (auto& s : steps)
        if (s.action_) seq->steps.push_back(std::move(s.action_));
    return Step(std::move(seq));
}
Step Step::parallel(std::vector<Step> steps) {
    auto par = std::make_unique<ParallelAction>();
    for (auto& s : steps)
        if (s.action_) par->steps.push_back(std::move(s.action_));
    return Step(std::move(par));
}
Step Step::repeat(Step step, int times) {
    if (!step.action_) step = wait(0);
    return Step(std::make_unique<RepeatAction>(std::move(step.action_), times));
}

// --- Registry ------------------------------------------------------------------

// What a tween asks of the loop: its target's demand (nothing while the target
// is hidden), or the display's rate for a tween without a target on screen
// (values and waits, or a target outside the App's tree, as in tests).
static Motion tween_motion(const Tween& t, Node* target) {
    if (!t.running()) return Motion::None;
    if (!target || !target->is_inside_tree()) return Motion::Display;
    return target->motion_demand();
}

// Steps every running tween once per frame. Tweens made during a frame join at
// the next one, so the list being stepped never changes under the loop. The
// frame callback is connected only while tweens exist, and it sleeps while all
// of them are on hidden nodes, so an idle window can sleep.
struct TweenRegistry {
    std::vector<TweenPtr> active;
    std::vector<TweenPtr> incoming;
    Connection frame;

    static TweenRegistry& get() {
        static TweenRegistry r;
        return r;
    }

    void add(TweenPtr t) {
        incoming.push_back(std::move(t));
        if (!frame.connected())
            frame =
                Loop::get().on_frame([this](double dt) { step(dt); }, [this] { return demand(); });
    }

    Motion demand() const {
        Motion best = Motion::None;
        for (const auto* list : {&active, &incoming}) {
            for (const auto& t : *list) {
                best = std::max(best, tween_motion(*t, t->target_));
                if (best == Motion::Display) return best;
            }
        }
        return best;
    }

    void step(double dt) {
        if (active.empty()) {
            active.swap(incoming);
        } else {
            for (auto& t : incoming) active.push_back(std::move(t));
            incoming.clear();
        }
        // Indexing, not iterators: a tween's callbacks may start new tweens
        // (they go to `incoming`), never touching `active`.
        for (size_t i = 0, n = active.size(); i < n; ++i) {
            Tween* t = active[i].get();
            if (t->state_ != Tween::State::Running) continue;
            // A tween on a hidden node waits where it is.
            if (tween_motion(*t, t->target_) == Motion::None) continue;
            t->advance(dt);
            // Its target changed on screen, also in the step that ended the
            // tween (unless that step freed the target).
            if (t->target_ && t->owner_alive()) t->target_->queue_redraw();
        }
        std::erase_if(active, [](const TweenPtr& t) { return !t->running(); });
        if (active.empty() && incoming.empty()) frame.disconnect();
    }
};

// --- Tween ---------------------------------------------------------------------

Tween::Tween(Node* target, std::weak_ptr<void> alive)
    : target_(target), alive_(std::move(alive)), root_(std::make_unique<SequenceAction>()) {}
Tween::~Tween() = default;

TweenPtr Tween::start(Node* target, std::weak_ptr<void> alive) {
    TweenPtr t(new Tween(target, std::move(alive)));
    TweenRegistry::get().add(t);
    return t;
}
TweenPtr Tween::on(Node& target) { return start(&target, target.lifetime().weak()); }
TweenPtr Tween::owned_by(const Lifetime& owner) { return start(nullptr, owner.weak()); }

Tween& Tween::then(Step s) {
    if (s.action_) static_cast<SequenceAction&>(*root_).steps.push_back(std::move(s.action_));
    return *this;
}

Tween& Tween::with(Step s) {
    if (!s.action_) return *this;
    auto& steps = static_cast<SequenceAction&>(*root_).steps;
    if (steps.empty()) {
        steps.push_back(std::move(s.action_));
        return *this;
    }
    auto* group = dynamic_cast<ParallelAction*>(steps.back().get());
    if (!group) {
        auto made = std::make_unique<ParallelAction>();
        made->steps.push_back(std::move(steps.back()));
        group = made.get();
        steps.back() = std::move(made);
    }
    group->steps.push_back(std::move(s.action_));
    return *this;
}

Tween& Tween::loops(int times) {
    loops_ = times;
    return *this;
}

void Tween::kill() {
    if (state_ == State::Running) state_ = State::Killed;
}

bool Tween::running() const { return state_ == State::Running && owner_alive(); }

double Tween::duration() const { return root_->duration(); }

size_t Tween::active_count() {
    auto& r = TweenRegistry::get();
    size_t n = 0;
    for (auto& t : r.active) n += t->running() ? 1 : 0;
    for (auto& t : r.incoming) n += t->running() ? 1 : 0;
    return n;
}

void Tween::advance(double dt) {
    if (!owner_alive()) {
        state_ = State::Orphaned;
        return;
    }
    elapsed_ += dt;
    TweenContext ctx{target_, this};
    while (true) {
        if (!run_started_) {
            root_->start(ctx);
            run_started_ = true;
        }
        double left = root_->update(ctx, dt);
        if (!ctx.ok()) {
            if (state_ == State::Running) state_ = State::Orphaned;
            return;
        }
        if (left < 0) return;
        ++runs_done_;
        run_started_ = false;
        if (loops_ > 0 && runs_done_ >= loops_) {
            state_ = State::Finished;
            finished.emit();
            return;
        }
        // An endless pass that took no time waits for the next frame rather
        // than spinning here.
        if (left >= dt) return;
        dt = left;
    }
}

}  // namespace tw
