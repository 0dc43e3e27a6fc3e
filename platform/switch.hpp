#pragma once
// An on/off switch: a rounded track with a knob that slides to the right when
// on, and an optional text before it. A press on it (down and up again on it)
// flips it and emits `toggled`. Theme "switch": colours "text", "track_off",
// "track_on", "knob"; "font_size".

#include <string>

#include "platform/base_button.hpp"

namespace tw {

class Switch : public BaseButton {
public:
    static constexpr float TRACK_W = 96, TRACK_H = 52, GAP = 18;

    explicit Switch(std::string text = "", bool on = false);

    bool on() const { return is_pressed(); }
    // Sets the state without emitting (unless asked), the knob jumping there.
    void set_on(bool on, bool notify = false);
    const std::string& text() const { return text_; }
    void set_text(std::string text);

    Vec2 content_min_size() const override;
    void draw(Canvas& canvas) override;
    void process(double dt) override;

private:
    std::string text_;
    float knob_ = 0;  // 0 = off position, 1 = on
    mutable TextBlock measure_;
    TextBlock shown_;
    Connection toggled_conn_;
};

}  // namespace tw
