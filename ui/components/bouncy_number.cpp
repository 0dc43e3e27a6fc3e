/*
 * Remembers the last value set, so each counting jump starts from it.
 */
#include "ui/components/bouncy_number.hpp"

#include "anim/tweens.hpp"

namespace tw {

BouncyNumber::BouncyNumber() : Label("0") {}

void BouncyNumber::set_value(double v) {
    double previous = value_;
    value_ = v;
    Tweens::jump_to_value(*this, previous, v);
}

}  // namespace tw
