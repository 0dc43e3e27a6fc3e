#pragma once
// Typed notifications. A listener connects a slot and keeps the Connection;
// the slot stops being called when either the Connection or the Signal dies.
// Emitting is re-entrancy safe: slots may connect, disconnect or destroy the
// emitter's owner's other listeners while the signal is being emitted.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lifetime.hpp"

namespace tw {

namespace detail {
struct SlotBase {
    bool connected = true;
};
}  // namespace detail

// Ends its slot's connection when destroyed or when disconnect() is called.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotBase> s) : slot_(std::move(s)) {}
    Connection(Connection&& o) noexcept : slot_(std::move(o.slot_)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            slot_ = std::move(o.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto s = slot_.lock()) s->connected = false;
        slot_.reset();
    }
    bool connected() const {
        auto s = slot_.lock();
        return s && s->connected;
    }
    // Leaves the slot connected for the life of the signal (for slots that are
    // guarded by a Lifetime instead).
    void release() { slot_.reset(); }

private:
    std::weak_ptr<detail::SlotBase> slot_;
};

// Holds many connections; all end together with it.
class Connections {
public:
    void add(Connection c) { list_.push_back(std::move(c)); }
    Connections& operator+=(Connection c) {
        add(std::move(c));
        return *this;
    }
    void clear() { list_.clear(); }

private:
    std::vector<Connection> list_;
};

template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() { *alive_ = false; }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Connects a slot; keep the Connection for as long as the slot may run.
    [[nodiscard]] Connection connect(Fn fn) {
        auto s = std::make_shared<Slot>();
        s->fn = std::move(fn);
        slots_.push_back(s);
        return Connection(s);
    }

    // Connects a slot that lives as long as `owner` (no Connection to keep).
    void connect(const Lifetime& owner, Fn fn) {
        auto s = std::make_shared<Slot>();
        s->fn = guarded(owner, std::move(fn));
        slots_.push_back(s);
    }

    void emit(Args... args) {
        // Copy so that slots may change the list; a slot disconnected during
        // this emission is skipped. A slot may even destroy the signal's owner:
        // the emission then stops and touches nothing of the dead signal.
        auto alive = alive_;
        auto snapshot = slots_;
        for (auto& s : snapshot) {
            if (!*alive) return;
            if (s->connected) s->fn(args...);
        }
        if (!*alive) return;
        std::erase_if(slots_, [](const auto& s) { return !s->connected; });
    }
    void operator()(Args... args) { emit(args...); }

    size_t listener_count() const {
        size_t n = 0;
        for (auto& s : slots_) n += s->connected ? 1 : 0;
        return n;
    }
    void disconnect_all() {
        for (auto& s : slots_) s->connected = false;
        slots_.clear();
    }

private:
    struct Slot : detail::SlotBase {
        Fn fn;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
