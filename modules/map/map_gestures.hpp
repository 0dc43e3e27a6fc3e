#pragma once
// The map's gestures: touches and the mouse turned into pans, zooms about a
// focus point and taps. One finger (or the left button held) pans; two
// fingers pinch about their midpoint; the wheel zooms about the pointer. A
// press that ends within TAP_MOVE_THRESHOLD pixels of where it began, with
// no motion of more than MOVE_MIN pixels in one step on the way and no
// second finger, is a tap. Touches and the mouse are separate sources.
//
// Positions are the map screen's own (its top-left corner is 0, 0).

#include <functional>
#include <utility>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/input.hpp"

namespace tw {

class MapGestures {
  public:
    static constexpr float TAP_MOVE_THRESHOLD = 16;
    // A single motion longer than this marks the press as a drag.
    static constexpr float MOVE_MIN = 2;
    static constexpr float WHEEL_FACTOR = 1.12f;

    std::function<void(Vec2 motion)> on_pan;
    std::function<void(float factor, Vec2 focus)> on_zoom;
    std::function<void(Vec2 point)> on_tap;

    // Takes one input event (its `local` position in the screen's coordinates);
    // true when it was a pointer event the map uses.
    bool handle(const InputEvent& e);

    // --- State (tests) ----------------------------------------------------------
    size_t touches_down() const { return touches_.size(); }
    bool moved() const { return moved_; }
    Vec2 press_point() const { return press_; }
    float pinch_distance() const { return pinch_; }

  private:
    void touch_down(int index, Vec2 p);
    void touch_up(int index, Vec2 p, bool cancelled);
    void touch_move(int index, Vec2 p);
    void begin_press(Vec2 p);
    void end_press(Vec2 p);
    void pan(Vec2 motion);
    float first_two_distance() const;

    std::vector<std::pair<int, Vec2>> touches_;  // in order of first contact
    Vec2 press_;
    bool pressing_ = false;
    bool moved_ = false;
    bool multi_ = false;  // a second finger came down during this press
    float pinch_ = 0;
    bool mouse_down_ = false;
    Vec2 mouse_last_;
};

}  // namespace tw
