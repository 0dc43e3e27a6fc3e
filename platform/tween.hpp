#pragma once
// Property animation, composed from steps: a Tween runs its steps one after
// another; Step::parallel runs steps side by side; Step::repeat and
// Tween::loops repeat them; waits and callbacks sit between them.
//
//   auto t = Tween::on(panel);
//   t->then(Step::parallel(Step::move_by({0, -40}, 0.28, ease::back_out),
//                          Step::fade_to(1, 0.2)))
//    .then(Step::call([] { ... }));
//   t->finished.connect(panel.lifetime(), [&panel] { panel.queue_free(); });
//
// Every animated step starts from the property's value at the moment the step
// starts (not when the tween was built), so chained and looped steps follow on
// from each other, and a "by" step moves relative to wherever the target is
// then. A step always ends exactly on its target value; time left over in a
// frame flows into the next step, so a sequence's total is the sum of its parts.
//
// Tweens are stepped by one registry on the loop's frame callbacks: a tween
// built now starts at the next frame. A tween dies with its target node (its
// Lifetime): once the target is gone nothing of the tween runs again. Tweens
// never stop one another; two tweens on one property simply both write to it.
// Build a tween completely before the next frame; steps added later are not
// guaranteed to run.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/color.hpp"
#include "platform/easing.hpp"
#include "platform/geometry.hpp"
#include "platform/lifetime.hpp"
#include "platform/signal.hpp"

namespace tw {

class Node;

namespace detail {
class TweenAction;
}

// One step of a tween. Build it with the factories below and hand it to
// Tween::then / with, or nest it in sequence / parallel / repeat. Move-only.
class Step {
public:
    Step(Step&&) noexcept;
    Step& operator=(Step&&) noexcept;
    ~Step();

    // --- Properties of the target node, from their value when the step starts.
    static Step move_to(Vec2 to, double seconds, Ease e = ease::linear);
    static Step move_by(Vec2 offset, double seconds, Ease e = ease::linear);
    static Step move_x_to(float x, double seconds, Ease e = ease::linear);  // y left alone
    static Step move_y_to(float y, double seconds, Ease e = ease::linear);  // x left alone
    static Step scale_to(Vec2 to, double seconds, Ease e = ease::linear);
    static Step scale_to(float to, double seconds, Ease e = ease::linear);  // both axes
    static Step scale_x_to(float to, double seconds, Ease e = ease::linear);
    static Step scale_y_to(float to, double seconds, Ease e = ease::linear);
    static Step rotate_to(float radians, double seconds, Ease e = ease::linear);
    static Step rotate_by(float radians, double seconds, Ease e = ease::linear);
    static Step skew_to(float radians, double seconds, Ease e = ease::linear);
    static Step fade_to(float opacity, double seconds, Ease e = ease::linear);
    static Step tint_to(Color modulate, double seconds, Ease e = ease::linear);
    // A duration of 0 sets the value at once when the step is reached.

    // --- Any value through a setter (the setter must not outlive what it
    // touches: the tween's owner keeps it safe).
    // Drives `set` from `from` to `to`.
    static Step value(float from, float to, double seconds, std::function<void(float)> set,
                      Ease e = ease::linear);
    // Drives `set` from what `get` gives when the step starts, to `to`.
    static Step property(std::function<float()> get, std::function<void(float)> set, float to,
                         double seconds, Ease e = ease::linear);

    // --- Time and control.
    static Step wait(double seconds);
    static Step call(std::function<void()> fn);

    // --- Composition.
    static Step sequence(std::vector<Step> steps);
    static Step parallel(std::vector<Step> steps);  // ends when its longest step ends
    // Runs `step` `times` times; 0 (or less): for ever.
    static Step repeat(Step step, int times = 0);

    template <class... S>
        requires(sizeof...(S) > 1 && (std::same_as<std::remove_cvref_t<S>, Step> && ...))
    static Step sequence(S&&... steps) {
        return sequence(collect(std::forward<S>(steps)...));
    }
    template <class... S>
        requires(sizeof...(S) > 1 && (std::same_as<std::remove_cvref_t<S>, Step> && ...))
    static Step parallel(S&&... steps) {
        return parallel(collect(std::forward<S>(steps)...));
    }

    // Seconds one run of the step takes (infinity for an endless repeat).
    double duration() const;

private:
    friend class Tween;
    explicit Step(std::unique_ptr<detail::TweenAction> a);
    template <class... S>
    static std::vector<Step> collect(S&&... steps) {
        std::vector<Step> v;
        v.reserve(sizeof...(S));
        (v.push_back(std::move(steps)), ...);
        return v;
    }
    std::unique_ptr<detail::TweenAction> action_;
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween {
public:
    // A tween of `target`'s properties; it dies with the target.
    static TweenPtr on(Node& target);
    // A tween without a target node (values, waits and callbacks only) that
    // lives as long as `owner`.
    static TweenPtr owned_by(const Lifetime& owner);

    ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Appends a step to the sequence.
    Tween& then(Step s);
    // Runs `s` alongside the step appended last (the two become one parallel group).
    Tween& with(Step s);
    // Plays the whole sequence `times` times; 0 (or less): for ever.
    Tween& loops(int times = 0);

    // Stops at once; nothing of the tween runs again and `finished` is not emitted.
    void kill();
    // Neither ended, killed nor left without its target or owner.
    bool running() const;
    // Ended normally (after its last loop).
    bool is_finished() const { return state_ == State::Finished; }
    // Seconds the tween has been stepped.
    double elapsed() const { return elapsed_; }
    // Seconds one pass of the sequence takes.
    double duration() const;

    // Emitted once when the last step of the last loop has ended.
    Signal<> finished;

    // Tweens the registry steps at present (started or waiting for their first frame).
    static size_t active_count();

private:
    friend struct TweenRegistry;
    enum class State { Running, Finished, Killed, Orphaned };
    Tween(Node* target, std::weak_ptr<void> alive);
    static TweenPtr start(Node* target, std::weak_ptr<void> alive);
    void advance(double dt);
    bool owner_alive() const { return !alive_.expired(); }

    Node* target_;
    std::weak_ptr<void> alive_;
    std::unique_ptr<detail::TweenAction> root_;  // the sequence
    int loops_ = 1;
    int runs_done_ = 0;
    bool run_started_ = false;
    State state_ = State::Running;
    double elapsed_ = 0;
};

}  // namespace tw
