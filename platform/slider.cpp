/*
 * Turns presses and drags along a horizontal track into a number. Values from the constructor, the
 * setters and the pointer all pass through snapped(), which reads the range and step, so those are
 * set first. gui_input() maps the pointer with value_at() and hands the result to set_value(),
 * which emits value_changed; draw() turns the value back into a position through ratio().
 */
#include "platform/slider.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "platform/theme.hpp"

namespace tw {
namespace {

int source_of(const InputEvent& e) { return e.is_touch() ? e.index + 1 : -1; }

}  // namespace

Slider::Slider(double min, double max, double step, double value)
    : ThemedControl(theme_key::SLIDER), min_(min), max_(std::max(min, max)), step_(step), value_(min) {
    focus_mode = FocusMode::None;
    value_ = snapped(value);
}

void Slider::set_range(double min, double max) {
    min_ = min;
    max_ = std::max(min, max);
    set_value(value_);
    // Needed even when the value stays: 50 moves from the middle to a quarter when 0..100 becomes
    // 0..200.
    queue_redraw();
}

void Slider::set_step(double step) {
    step_ = step;
    set_value(value_);
}

double Slider::snapped(double v) const {
    if (!std::isfinite(v)) v = min_;
    // Steps count from min_, not from zero: with min 5 and step 10, 12 becomes 15.
    if (step_ > 0) v = min_ + std::round((v - min_) / step_) * step_;
    // Snapping may step past max when the range is not a multiple of the step.
    if (v > max_ + 1e-9) v = step_ > 0 ? max_ - std::fmod(max_ - min_, step_) : max_;
    return std::clamp(v, min_, max_);
}

void Slider::set_value(double v) {
    v = snapped(v);
    if (v == value_) return;
    value_ = v;
    queue_redraw();
    value_changed.emit(value_);
}

void Slider::set_value_no_signal(double v) {
    value_ = snapped(v);
    queue_redraw();
}

double Slider::ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

double Slider::value_at(float x) const {
    // The grabber's centre travels between GRABBER_R and width - GRABBER_R, as in draw(). At width
    // 244, x = 72 is 50 / 200, a quarter of the range.
    float w = size().x - 2 * GRABBER_R;
    double t = w > 0 ? std::clamp((x - GRABBER_R) / w, 0.f, 1.f) : 0;
    return min_ + t * (max_ - min_);
}

Vec2 Slider::content_min_size() const { return {GRABBER_R * 6, GRABBER_R * 2 + 8}; }

bool Slider::gui_input(const InputEvent& e) {
    if (disabled()) return false;
    if (e.is_press()) {
        if (e.type == InputType::MouseDown && e.button != 1) return false;
        // A second press is swallowed without taking over the drag.
        if (dragging_) return true;
        dragging_ = true;
        source_ = source_of(e);
        drag_started.emit();
        set_value(value_at(e.local.x));
        queue_redraw();
        return true;
    }
    if (!dragging_ || source_of(e) != source_) return false;
    if (e.is_motion()) {
        set_value(value_at(e.local.x));
        return true;
    }
    if (e.is_release()) {
        dragging_ = false;
        // A cancelled release keeps the value last dragged to; dragging() is already false for
        // value_changed handlers.
        if (!e.cancelled) set_value(value_at(e.local.x));
        queue_redraw();
        drag_ended.emit();
        return true;
    }
    return false;
}

void Slider::draw(Canvas& canvas) {
    const Vec2 s = size();
    const float cy = s.y / 2;
    Rect track{GRABBER_R - TRACK_H / 2, cy - TRACK_H / 2, std::max(0.f, s.x - 2 * GRABBER_R + TRACK_H), TRACK_H};
    auto fit = [](StyleBox b, Rect r) {
        // At the minimum the filled area is 8 wide (22 - 14), so its radius is held to 4.
        b.radius = std::min(b.radius, std::min(r.w, r.h) / 2);
        return b;
    };
    canvas.style_box(track, fit(get_box("track"), track));
    const bool hot = dragging_ || hovered();
    const float gx = GRABBER_R + static_cast<float>(ratio()) * std::max(0.f, s.x - 2 * GRABBER_R);
    Rect area{track.x, track.y, gx - track.x, TRACK_H};
    if (area.w > 0) canvas.style_box(area, fit(get_box(hot ? "grabber_area_highlight" : "grabber_area"), area));
    Color gc = get_color(hot ? "grabber_highlight" : "grabber");
    if (disabled()) gc = gc.with_alpha(gc.a * 0.5f);
    canvas.disc({gx, cy + 2}, GRABBER_R, BLACK.with_alpha(0.2f * gc.a));
    canvas.disc({gx, cy}, GRABBER_R, gc);
    StyleBox area_box = get_box("grabber_area");
    canvas.disc({gx, cy}, GRABBER_R * 0.45f, area_box.bg);
}

}  // namespace tw
