#pragma once
// A number label that counts to each new value with a jump (see
// Tweens::jump_to_value). A new value while a jump runs starts another jump
// from the last value set; the newer one draws over the older until it ends.

#include "platform/label.hpp"

namespace tw {

class BouncyNumber : public Label {
public:
    BouncyNumber();

    // Shows the change from the last value to v.
    void set_value(double v);
    // The last value set (0 at first).
    double value() const { return value_; }

private:
    double value_ = 0;
};

}  // namespace tw
