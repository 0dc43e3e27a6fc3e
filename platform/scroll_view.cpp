/*
 * Shows one content control through a clipped window by placing it at the negative of scroll_.
 * gui_intercept() and gui_input() share one tracking state: a press starts it, passing the
 * threshold turns it into a drag, drag_to() moves the content and estimates a speed, and
 * end_drag() may hand that speed to process() as a fling. New offsets pass through clamp(), and
 * layout_children() clamps again because the sizes may have changed.
 */
#include "platform/scroll_view.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "platform/loop.hpp"
#include "platform/theme.hpp"

namespace tw {

// The thin bar along the right edge; a child so that it draws over the content.
class ScrollView::Bar : public Control {
  public:
    // It covers the whole view, so it has to ignore the mouse or it would stand in the way of the
    // content.
    explicit Bar(ScrollView& view) : view_(view) {
        mouse_filter = MouseFilter::Ignore;
        z_index = 100;
    }
    void draw(Canvas& canvas) override {
        if (!view_.show_bar) return;
        const Vec2 max = view_.max_scroll();
        const Vec2 s = size();
        const Color c = view_.get_color("bar");
        if (view_.vertical && max.y > 0.5f && s.y > 0) {
            float content_h = s.y + max.y;
            // The bar's share of the view equals the view's share of the content. A view of 800
            // with 2400 left to scroll has content of 3200 and a bar of 200; at offset 1200 it
            // sits at 300, halfway. The floor of 48 keeps it visible over very long content.
            float h = std::max(48.f, s.y * s.y / content_h);
            float y = (s.y - h) * (view_.scroll().y / max.y);
            canvas.rounded_rect({s.x - 12, y + 2, 6, h - 4}, 3, c);
        }
        if (view_.horizontal && max.x > 0.5f && s.x > 0) {
            float content_w = s.x + max.x;
            float w = std::max(48.f, s.x * s.x / content_w);
            float x = (s.x - w) * (view_.scroll().x / max.x);
            canvas.rounded_rect({x + 2, s.y - 12, w - 4, 6}, 3, c);
        }
    }

  private:
    ScrollView& view_;
};

namespace {

// The first finger is 1 and the mouse is -1, so no pointer shares a number with another.
int source_of(const InputEvent& e) { return e.is_touch() ? e.index + 1 : -1; }

}  // namespace

ScrollView::ScrollView() : ScrollView(true, true) {}

ScrollView::ScrollView(bool h, bool v)
    : ThemedControl(theme_key::SCROLL), horizontal(h), vertical(v) {
    clip_contents = true;
    bar_ = add<Bar>(*this);
}

Control* ScrollView::content() const {
    for (auto& n : children()) {
        // The bar is a child control too and must not be taken for the content.
        if (n.get() == bar_) continue;
        if (auto* c = dynamic_cast<Control*>(n.get()); c && !c->is_queued_for_free()) return c;
    }
    return nullptr;
}

void ScrollView::set_content_node(std::unique_ptr<Control> c) {
    while (Control* old = content()) {
        take_child(old);  // destroyed here, at once
    }
    add_child(std::move(c));
    scroll_ = {};
    queue_layout();
}

Vec2 ScrollView::max_scroll() const {
    Control* c = content();
    if (!c) return {};
    return {std::max(0.f, c->size().x - size().x), std::max(0.f, c->size().y - size().y)};
}

Vec2 ScrollView::clamp(Vec2 s) const {
    Vec2 m = max_scroll();
    // A position that is not a number (a broken event, a fling gone wrong)
    // leaves the view where it is.
    if (std::isnan(s.x)) s.x = scroll_.x;
    if (std::isnan(s.y)) s.y = scroll_.y;
    // An axis that is switched off is held at 0. max_scroll() is not below 0, as std::clamp needs
    // its bounds in order.
    return {horizontal ? std::clamp(s.x, 0.f, m.x) : 0.f,
            vertical ? std::clamp(s.y, 0.f, m.y) : 0.f};
}

void ScrollView::set_scroll(Vec2 s) {
    s = clamp(s);
    // No change means no signal, so a listener that sets the scroll again from `scrolled` comes to
    // rest here.
    if (s == scroll_) return;
    scroll_ = s;
    if (Control* c = content()) c->position = -scroll_;
    queue_redraw();
    scrolled.emit();
}

void ScrollView::scroll_to_bottom() {
    to_bottom_ = true;
    queue_layout();
}

void ScrollView::ensure_visible(const Control& c) {
    if (!is_ancestor_of(&c)) return;
    Rect view = global_rect();
    Rect r = c.global_rect();
    Vec2 s = scroll_;
    // A control that ends 30 below the view's lower edge adds 30 to the offset; one that is fully
    // inside adds nothing.
    if (r.bottom() > view.bottom()) s.y += r.bottom() - view.bottom();
    if (r.y < view.y) s.y -= view.y - r.y;
    if (r.right() > view.right()) s.x += r.right() - view.right();
    if (r.x < view.x) s.x -= view.x - r.x;
    set_scroll(s);
}

Vec2 ScrollView::content_min_size() const { return content_min_size_for_width(size().x); }

Vec2 ScrollView::content_min_size_for_width(float width) const {
    Control* c = content();
    if (!c) return {};
    Vec2 m = min_size_for(*c, width);
    // A scrolling axis asks for no room of its own; otherwise the content's full length would
    // become the view's minimum and nothing would be left to scroll.
    return {horizontal ? 0.f : m.x, vertical ? 0.f : m.y};
}

void ScrollView::layout_children() {
    const Vec2 view = size();
    bar_->set_rect({{0, 0}, view});
    Control* c = content();
    if (!c) return;
    float w = horizontal ? std::max(view.x, c->min_size().x) : view.x;
    // The width is settled first because the height is measured for it.
    float h = vertical ? std::max(view.y, min_size_for(*c, w).y) : view.y;
    // Has to come before clamp(), which reads the content's size: with the old size, a jump to the
    // bottom would stop short after the content has grown.
    c->set_size({w, h});
    Vec2 s = scroll_;
    if (to_bottom_) {
        s.y = h - view.y;
        to_bottom_ = false;
    }
    s = clamp(s);
    bool moved = s != scroll_;
    // Written directly, as set_scroll() returns early for an unchanged offset and would leave
    // newly set content unplaced.
    scroll_ = s;
    c->position = -scroll_;
    if (moved) scrolled.emit();
}

bool ScrollView::passes_threshold(Vec2 window_pos) const {
    Vec2 d = global_transform().inverse().apply_vector(window_pos - start_pos_);
    float ax = std::fabs(d.x), ay = std::fabs(d.y);
    if (horizontal && vertical) return d.length() > DRAG_THRESHOLD;
    // In a vertical view, 20 down and 12 across passes; 20 down and 30 across does not and stays
    // with the control inside.
    if (vertical) return ay > DRAG_THRESHOLD && ay >= ax;
    if (horizontal) return ax > DRAG_THRESHOLD && ax >= ay;
    return false;
}

void ScrollView::begin_track(const InputEvent& e) {
    tracking_ = true;
    dragging_ = false;
    source_ = source_of(e);
    start_pos_ = last_pos_ = e.pos;
    last_time_ = Loop::get().now();
    velocity_ = {};
    set_process(false);  // a touch stops a fling
}

void ScrollView::drag_to(Vec2 p) {
    Vec2 d = global_transform().inverse().apply_vector(p - last_pos_);
    last_pos_ = p;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    double now = Loop::get().now();
    double dt = now - last_time_;
    // Two events can carry the same clock time; the speed is then left as it is instead of
    // dividing by zero.
    if (dt > 0) {
        Vec2 v = d * static_cast<float>(-1.0 / dt);
        // Seven tenths of the newest speed smooth out uneven events. From rest, 10 units upwards
        // in 0.01 s is a speed of 1000 and gives 700; the same again gives 910. The sign is turned
        // because the offset grows as the finger moves up.
        velocity_ = velocity_ * 0.3f + v * 0.7f;
        last_time_ = now;
    }
    set_scroll(scroll_ - d);
}

void ScrollView::end_drag() {
    bool fling = dragging_ && velocity_.length() > 60;
    tracking_ = false;
    dragging_ = false;
    // A finger held still before letting go means no fling.
    if (Loop::get().now() - last_time_ > 0.12) fling = false;
    if (fling)
        set_process(true);
    else
        velocity_ = {};
}

// A press is only noted and goes on to the control inside, so buttons keep working. True is
// returned just when the threshold is crossed.
bool ScrollView::gui_intercept(const InputEvent& e) {
    if (e.is_press()) {
        if (e.type == InputType::MouseDown && e.button != 1) return false;
        begin_track(e);
        return false;
    }
    if (!tracking_ || source_of(e) != source_) return false;
    if (e.is_motion() && !dragging_ && passes_threshold(e.pos)) {
        // From here on the gesture is a scroll: the control under the finger
        // gets a cancelled release.
        dragging_ = true;
        // Dragging counts from here, so the distance spent on reaching the threshold does not make
        // the content jump.
        last_pos_ = e.pos;
        last_time_ = Loop::get().now();
        return true;
    }
    if (e.is_release()) tracking_ = false;
    return false;
}

bool ScrollView::gui_input(const InputEvent& e) {
    if (e.type == InputType::Wheel) {
        Vec2 before = scroll_;
        // Wheel up (+1) lowers the offset by 120. A view that scrolls only sideways uses the same
        // wheel for that axis.
        Vec2 step = vertical ? Vec2{0, -e.wheel * WHEEL_STEP} : Vec2{-e.wheel * WHEEL_STEP, 0};
        set_scroll(scroll_ + step);
        // An outer scroll view gets the wheel when this one is at its end.
        return scroll_ != before;
    }
    if (e.is_press()) {
        if (e.type == InputType::MouseDown && e.button != 1) return false;
        begin_track(e);
        return true;
    }
    // A second finger does not disturb the gesture of the first.
    if (!tracking_ || source_of(e) != source_) return false;
    if (e.is_motion()) {
        if (!dragging_ && passes_threshold(e.pos)) {
            dragging_ = true;
            last_pos_ = e.pos;
            last_time_ = Loop::get().now();
        }
        if (dragging_) drag_to(e.pos);
        return true;
    }
    if (e.is_release()) {
        if (dragging_) drag_to(e.pos);
        end_drag();
        return true;
    }
    return false;
}

void ScrollView::process(double dt) {
    Vec2 before = scroll_;
    set_scroll(scroll_ + velocity_ * static_cast<float>(dt));
    // Exponential decay depends on the time passed and not on the number of frames: after half a
    // second about 14% of the speed is left.
    velocity_ = velocity_ * static_cast<float>(std::exp(-4.0 * dt));
    // An unchanged offset means the end was reached, so the fling stops there too.
    if (velocity_.length() < 12 || scroll_ == before) {
        velocity_ = {};
        set_process(false);
    }
}

}  // namespace tw
