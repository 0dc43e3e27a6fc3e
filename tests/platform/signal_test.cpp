// Signals: connections end with either side, and emission is re-entrancy safe.

#include "platform/signal.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tw {
namespace {

TEST(SignalTest, AConnectionEndsWithEitherSide) {
    int calls = 0;
    Connection kept;
    {
        Signal<int> s;
        kept = s.connect([&](int v) { calls += v; });
        {
            Connection gone = s.connect([&](int) { calls += 100; });
        }
        s.emit(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(s.listener_count(), 1u);
    }
    EXPECT_FALSE(kept.connected());  // the signal died first: disconnecting is harmless
    kept.disconnect();
}

TEST(SignalTest, SlotsGuardedByALifetimeGoQuietWithTheirOwner) {
    Signal<> s;
    int calls = 0;
    auto owner = std::make_unique<Lifetime>();
    s.connect(*owner, [&] { ++calls; });
    s.emit();
    owner.reset();
    s.emit();
    EXPECT_EQ(calls, 1);
}

TEST(SignalTest, ASlotMayDisconnectAnotherOrDestroyTheEmitter) {
    struct Owner {
        Signal<> fired;
    };
    auto owner = std::make_unique<Owner>();
    int later = 0;
    Connection second;
    Connection first = owner->fired.connect([&] { second.disconnect(); });
    second = owner->fired.connect([&] { ++later; });
    owner->fired.emit();
    EXPECT_EQ(later, 0);  // disconnected during the same emission

    Connection killer = owner->fired.connect([&] { owner.reset(); });
    Connection after = owner->fired.connect([&] { ++later; });
    owner->fired.emit();  // must not touch the destroyed signal
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace tw
