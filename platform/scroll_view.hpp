#pragma once
// A clipped window onto one content control, moved by dragging (finger or
// mouse, with a little inertia when let go) and by the wheel. A drag that
// starts on a button inside is taken over once it has moved DRAG_THRESHOLD
// units along a scrolling axis: the button then gets a cancelled release and
// does not fire. A horizontal drag in a vertical-only view is left to the
// control under it (a slider keeps working).
//
// With horizontal scrolling off, the content is stretched to the view's
// width; its height is at least the view's and otherwise its own minimum.

#include "platform/themed_control.hpp"

namespace tw {

class ScrollView : public ThemedControl {
public:
    static constexpr float DRAG_THRESHOLD = 16;
    static constexpr float WHEEL_STEP = 120;

    ScrollView();
    explicit ScrollView(bool horizontal, bool vertical = true);

    bool horizontal = true;
    bool vertical = true;
    bool show_bar = true;

    // The content (the first child control other than the scroll bar).
    Control* content() const;
    // Sets the content, replacing any earlier one; gives it back.
    template <class T>
    T* set_content(std::unique_ptr<T> c) {
        T* raw = c.get();
        set_content_node(std::move(c));
        return raw;
    }

    Vec2 scroll() const { return scroll_; }
    void set_scroll(Vec2 s);
    Vec2 max_scroll() const;
    // Scrolls to the end once the content has its next size (after layout).
    void scroll_to_bottom();
    // Scrolls the least needed so that `c` (a descendant) is in view.
    void ensure_visible(const Control& c);
    bool dragging() const { return dragging_; }
    Signal<> scrolled;

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;
    bool gui_input(const InputEvent& e) override;
    bool gui_intercept(const InputEvent& e) override;
    void process(double dt) override;

private:
    void set_content_node(std::unique_ptr<Control> c);
    void begin_track(const InputEvent& e);
    void drag_to(Vec2 window_pos);
    void end_drag();
    bool passes_threshold(Vec2 window_pos) const;
    Vec2 clamp(Vec2 s) const;

    class Bar;
    Bar* bar_ = nullptr;
    Vec2 scroll_;
    bool tracking_ = false;
    bool dragging_ = false;
    bool to_bottom_ = false;
    int source_ = 0;
    Vec2 start_pos_, last_pos_;
    double last_time_ = 0;
    Vec2 velocity_;
};

}  // namespace tw
