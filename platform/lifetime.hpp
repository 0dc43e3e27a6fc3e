#pragma once
// Lifetime tokens: an object that hands out callbacks (timers, requests, signal
// slots) owns a Lifetime; callbacks wrapped with `guarded` do nothing once the
// owner is gone, so no continuation ever runs on a dangling `this`.

#include <memory>
#include <utility>

namespace tw {

class Lifetime {
public:
    Lifetime() = default;
    // A copied or moved-from owner gets a fresh token: callbacks stay tied to the
    // object they were made for.
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    std::weak_ptr<void> weak() const { return token_; }
    // Ends the token early: every guarded callback made so far goes quiet.
    void reset() { token_ = std::make_shared<char>(0); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// Wraps `fn` so that it runs only while `owner` lives.
template <class F>
auto guarded(const Lifetime& owner, F fn) {
    return [alive = owner.weak(), fn = std::move(fn)](auto&&... args) mutable {
        if (auto keep = alive.lock()) fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace tw
