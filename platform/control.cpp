#include "platform/control.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app.hpp"
#include "platform/theme.hpp"

namespace tw {

namespace {
// Sizes from callers: not a number or negative count as 0; anything past
// MAX_SIZE (infinity too) as MAX_SIZE, so layout arithmetic stays finite.
constexpr float MAX_SIZE = 1e8f;
float sane(float v) { return std::isnan(v) || v < 0 ? 0.f : std::min(v, MAX_SIZE); }

// > 0 while a layout pass places children: a size given by the parent then
// needs no new layout of the ancestors (their minimum sizes did not change).
int g_laying_out = 0;
}  // namespace

Control::Control() = default;

Control::~Control() {
    if (App* app = App::current()) app->control_removed(this);
}

void Control::set_size(Vec2 s) {
    s.x = sane(s.x);
    s.y = sane(s.y);
    if (s == size_) return;
    size_ = s;
    if (g_laying_out > 0)
        layout_dirty_ = true;
    else
        queue_layout();
    queue_redraw();
    resized.emit();
}

void Control::set_rect(Rect r) {
    if (!std::isfinite(r.x)) r.x = 0;
    if (!std::isfinite(r.y)) r.y = 0;
    if (position != r.pos()) {
        position = r.pos();
        queue_redraw();
    }
    set_size(r.size());
}

Rect Control::global_rect() const {
    Transform2D t = global_transform();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({size_.x, 0}), t.apply({0, size_.y}), t.apply(size_)};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 Control::min_size() const {
    Vec2 c = content_min_size();
    return {std::max(sane(custom_min_size.x), sane(c.x)),
            std::max(sane(custom_min_size.y), sane(c.y))};
}

void Control::set_full_rect(float left, float top, float right, float bottom) {
    set_anchors(0, 0, 1, 1, left, top, -right, -bottom);
}

void Control::set_anchors(float l, float t, float r, float b, float ol, float ot, float orr,
                          float ob) {
    use_anchors = true;
    anchor_left = l, anchor_top = t, anchor_right = r, anchor_bottom = b;
    offset_left = ol, offset_top = ot, offset_right = orr, offset_bottom = ob;
    queue_layout();
}

void Control::queue_layout() {
    layout_dirty_ = true;
    // Every control above is marked too, so the top-down pass reaches this one
    // and containers see the new minimum size.
    for (Node* p = parent(); p; p = p->parent())
        if (auto* c = dynamic_cast<Control*>(p)) c->layout_dirty_ = true;
    queue_redraw();
}

void Control::layout_children() {
    Vec2 own = size_;
    for (auto& child : children()) {
        auto* c = dynamic_cast<Control*>(child.get());
        if (!c) continue;
        Vec2 min = c->min_size();
        if (c->use_anchors) {
            float l = c->anchor_left * own.x + c->offset_left;
            float t = c->anchor_top * own.y + c->offset_top;
            float r = c->anchor_right * own.x + c->offset_right;
            float b = c->anchor_bottom * own.y + c->offset_bottom;
            c->set_rect({l, t, std::max(r - l, min.x), std::max(b - t, min.y)});
        } else {
            // Free-standing children keep their rectangle but never shrink
            // below what their content needs.
            Vec2 s = c->size();
            if (s.x < min.x || s.y < min.y)
                c->set_size({std::max(s.x, min.x), std::max(s.y, min.y)});
        }
    }
}

namespace {
void layout_subtree(Node* n);

void layout_children_of(Node* n) {
    // By index: layout code may add children (they are laid out next frame).
    const auto& kids = n->children();
    for (size_t i = 0; i < kids.size(); ++i) layout_subtree(kids[i].get());
}

void layout_subtree(Node* n) {
    if (auto* c = dynamic_cast<Control*>(n)) {
        // A clean control has a clean subtree: queue_layout marks every ancestor.
        if (c->layout_dirty()) c->layout_now();
        return;
    }
    layout_children_of(n);
}
}  // namespace

void Control::layout_now() {
    // Cleared first: a child that finds during this pass that it needs more
    // room marks this control again, for the next pass.
    layout_dirty_ = false;
    ++g_laying_out;
    layout_children();
    --g_laying_out;
    layout_children_of(this);
}

bool Control::has_point(Vec2 local) const { return Rect({0, 0}, size_).contains(local); }

bool Control::has_focus() const {
    App* app = App::current();
    return app && app->focused() == this;
}

void Control::grab_focus() {
    if (App* app = App::current()) app->set_focus(this);
}

void Control::release_focus() {
    if (App* app = App::current(); app && app->focused() == this) app->set_focus(nullptr);
}

void Control::set_disabled(bool d) {
    if (d == disabled_) return;
    disabled_ = d;
    queue_redraw();
    disabled_changed();
}

const Theme& Control::theme() const {
    for (const Node* n = this; n; n = n->parent())
        if (auto* c = dynamic_cast<const Control*>(n); c && c->theme_) return *c->theme_;
    if (App* app = App::current()) return app->theme();
    return Theme::plain();
}

void Control::set_theme(std::shared_ptr<Theme> t) {
    theme_ = std::move(t);
    queue_layout();  // text sizes may change
}

Control* Control::parent_control() const { return dynamic_cast<Control*>(parent()); }

void Control::child_added(Node*) { queue_layout(); }
void Control::child_removed(Node*) { queue_layout(); }

Layer::Layer(int order) : order_(order) { mouse_filter = MouseFilter::Ignore; }

}  // namespace tw
