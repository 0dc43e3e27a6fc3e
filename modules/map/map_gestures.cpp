/*
 * Turns touch, mouse and wheel input into pan, zoom and tap callbacks, each of them optional.
 * Finger and mouse share one press: begin_press resets its flags, movement or a second finger
 * marks it as no tap, and end_press decides at release. The fingers down are kept in order of
 * landing, and the first two make the pinch.
 */
#include "modules/map/map_gestures.hpp"

#include <algorithm>
#include <cmath>

namespace tw {

bool MapGestures::handle(const InputEvent& e) {
    switch (e.type) {
        case InputType::TouchDown:
            touch_down(e.index, e.local);
            return true;
        case InputType::TouchUp:
            touch_up(e.index, e.local, e.cancelled);
            return true;
        case InputType::TouchMove:
            touch_move(e.index, e.local);
            return true;
        case InputType::MouseDown:
            // Refused while a finger is down, since begin_press would restart the press the
            // fingers are in.
            if (e.button != 1 || !touches_.empty()) return false;
            mouse_down_ = true;
            mouse_last_ = e.local;
            begin_press(e.local);
            return true;
        case InputType::MouseUp:
            if (e.button != 1 || !mouse_down_) return false;
            mouse_down_ = false;
            // Counting a cancel as movement ends the press without a tap.
            if (e.cancelled) moved_ = true;
            end_press(e.local);
            return true;
        case InputType::MouseMove:
            if (!mouse_down_ || !e.left_held()) return false;
            pan(e.local - mouse_last_);
            mouse_last_ = e.local;
            return true;
        case InputType::Wheel:
            if (e.wheel == 0) return false;
            // A power, so a turn of 2 applies the factor twice and a turn of -2 undoes it.
            if (on_zoom) on_zoom(std::pow(WHEEL_FACTOR, e.wheel), e.local);
            return true;
        default:
            return false;
    }
}

void MapGestures::touch_down(int index, Vec2 p) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it != touches_.end())
        it->second = p;
    else
        touches_.emplace_back(index, p);
    if (touches_.size() == 1) {
        begin_press(p);
    } else if (touches_.size() == 2) {
        pinch_ = first_two_distance();
        // Two fingers are a pinch: however the gesture ends, it is no tap.
        multi_ = true;
    }
}

void MapGestures::touch_up(int index, Vec2 p, bool cancelled) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it == touches_.end()) return;
    touches_.erase(it);
    if (cancelled) moved_ = true;
    // The next pinch step measures the fingers that are left, without a jump.
    pinch_ = first_two_distance();
    // After a pinch loses one finger the other goes on panning; multi_ stays set, so the last
    // release is still no tap.
    if (touches_.empty()) end_press(p);
}

void MapGestures::touch_move(int index, Vec2 p) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it == touches_.end()) return;
    const Vec2 motion = p - it->second;
    it->second = p;
    if (touches_.size() >= 2) {
        const float d = first_two_distance();
        // Each step is relative to the last: going from 100 to 120 apart zooms by 1.2 about the
        // midpoint. A pinch_ of 1 or less is skipped, as dividing by it would blow up the factor.
        if (pinch_ > 1 && on_zoom) {
            const Vec2 mid = (touches_[0].second + touches_[1].second) * 0.5f;
            on_zoom(d / pinch_, mid);
        }
        pinch_ = d;
        return;
    }
    pan(motion);
}

void MapGestures::begin_press(Vec2 p) {
    press_ = p;
    pressing_ = true;
    moved_ = false;
    multi_ = false;
}

void MapGestures::end_press(Vec2 p) {
    if (!pressing_) return;
    pressing_ = false;
    // The distance from the press catches a slow drift whose single steps all stayed within
    // MOVE_MIN.
    if (moved_ || multi_ || p.distance_to(press_) > TAP_MOVE_THRESHOLD) return;
    if (on_tap) on_tap(p);
}

void MapGestures::pan(Vec2 motion) {
    if (motion.length() > MOVE_MIN) moved_ = true;
    if (on_pan) on_pan(motion);
}

float MapGestures::first_two_distance() const {
    if (touches_.size() < 2) return 0;
    return touches_[0].second.distance_to(touches_[1].second);
}

}  // namespace tw
