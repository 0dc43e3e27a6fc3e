#pragma once
// A bar filled from the left by a value from 0 to 1, optionally showing the
// percentage over it. Theme "progress_bar": boxes "track" and "fill", colour
// "text", "font_size".

#include <string>

#include "platform/themed_control.hpp"

namespace tw {

class ProgressBar : public ThemedControl {
public:
    explicit ProgressBar(double value = 0);

    double value() const { return value_; }
    void set_value(double v);  // clamped to 0..1 (NaN counts as 0)
    bool show_percentage = false;
    // A text drawn over the bar instead of the percentage ("" = none).
    void set_text(std::string text);
    // The text shown, if any.
    std::string shown_text() const;

    Vec2 content_min_size() const override;
    void draw(Canvas& canvas) override;

private:
    double value_;
    std::string text_;
    mutable TextBlock measure_;
    TextBlock shown_;
};

}  // namespace tw
