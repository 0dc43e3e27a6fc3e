#pragma once
// A horizontal slider between min and max, snapped to step (0 = no snapping).
// Pressing anywhere on it moves the grabber there; dragging follows the
// finger. Theme "slider": boxes "track", "grabber_area" (the part left of the
// grabber) and "grabber_area_highlight" (while hovered or dragged); colours
// "grabber" and "grabber_highlight".

#include "platform/themed_control.hpp"

namespace tw {

class Slider : public ThemedControl {
public:
    static constexpr float TRACK_H = 16, GRABBER_R = 22;

    Slider(double min = 0, double max = 100, double step = 1, double value = 0);

    double min_value() const { return min_; }
    double max_value() const { return max_; }
    double step() const { return step_; }
    double value() const { return value_; }
    void set_range(double min, double max);
    void set_step(double step);
    // Clamps and snaps; emits value_changed when the value changed.
    void set_value(double v);
    void set_value_no_signal(double v);
    // 0..1 position of the value between min and max.
    double ratio() const;
    // The value a press at local x would give.
    double value_at(float local_x) const;

    Signal<double> value_changed;
    Signal<> drag_started;
    Signal<> drag_ended;

    bool dragging() const { return dragging_; }

    Vec2 content_min_size() const override;
    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;
    void hover_changed(bool) override { queue_redraw(); }

private:
    double snapped(double v) const;
    double min_, max_, step_, value_;
    bool dragging_ = false;
    int source_ = 0;
};

}  // namespace tw
