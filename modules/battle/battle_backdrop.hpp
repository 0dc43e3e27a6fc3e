#pragma once
// The stage behind the replay: a dusk sky darkening upward with a glow at the
// horizon, two ranges of hills, and the trampled ground the armies meet on,
// with tufts and pebbles. Drawn in code from the palette, to the control's
// size; the horizon lies a fixed distance above the battlefield's origin so
// every rank of soldiers stands on the ground. It changes only with its size.

#include "platform/control.hpp"

namespace tw {

class BattleBackdrop : public Control {
  public:
    // The ground begins this far above the battlefield's origin.
    static constexpr float HORIZON_ABOVE_FIELD = 120;

    BattleBackdrop();

    // The battlefield's origin in this control's coordinates.
    void set_field_y(float y);
    float horizon_y() const { return field_y_ - HORIZON_ABOVE_FIELD; }

    void draw(Canvas& canvas) override;

  private:
    float field_y_ = 900;
};

}  // namespace tw
