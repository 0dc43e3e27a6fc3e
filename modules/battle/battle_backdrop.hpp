#pragma once
// The stage behind the replay, drawn in code from the palette to the
// control's size: a dusk sky with a low sun and the first stars, two ranges
// of hills with pines on the near ridge, and the trampled ground the armies
// meet on, hazy far off and darker near, with the two sides' standards behind
// their ranks, tufts, pebbles, rocks and bushes. The horizon lies a fixed
// distance above the battlefield's origin. It changes only with its size and
// that origin, so the replay keeps it in a cached layer and blits it.

#include "platform/control.hpp"

namespace tw {

class BattleBackdrop : public Control {
  public:
    // The ground begins this far above the battlefield's origin.
    static constexpr float HORIZON_ABOVE_FIELD = 330;
    // The standards stand this far from the middle, behind the ranks.
    static constexpr float STANDARD_X = 500;

    BattleBackdrop();

    // The battlefield's origin in this control's coordinates; false when it
    // did not change.
    bool set_field_y(float y);
    float field_y() const { return field_y_; }
    float horizon_y() const { return field_y_ - HORIZON_ABOVE_FIELD; }

    void draw(Canvas& canvas) override;

  private:
    void draw_sky(Canvas& c, Vec2 s, float horizon) const;
    void draw_hills(Canvas& c, Vec2 s, float horizon) const;
    void draw_ground(Canvas& c, Vec2 s, float horizon) const;
    void draw_standards(Canvas& c, Vec2 s) const;
    void draw_scatter(Canvas& c, Vec2 s, float horizon) const;
    void draw_foreground(Canvas& c, Vec2 s) const;

    float field_y_ = 900;
};

}  // namespace tw
