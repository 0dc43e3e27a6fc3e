/*
 * Stacks children from top to bottom and hides those outside the parent's window. Size queries and
 * layout both go through measure(), so a layout that follows a query at the same width and text
 * scale measures nothing again. Layout ends with cull(), which reads the rectangles just set;
 * after a scroll that brings no new layout, cull() has to be called on its own.
 */
#include "modules/alliance/chat_list.hpp"

#include <algorithm>

namespace tw {

ChatList::ChatList(float separation) : Container("vbox"), separation_(separation) {
    name = "chat_list";
}

const ChatList::Measure& ChatList::measure(Control& c, float width) const {
    // A new entry has width -1 and so matches no real width. Only the latest width is kept: asking
    // at 600, 500 and 600 again measures three times.
    Measure& m = measures_[&c];
    const float scale = text_pixel_scale();
    if (m.width == width && m.scale == scale) return m;
    // A child that does not fill the row is as wide as it needs to be, and as
    // tall as its content is at that width (a wrapped text at its own width).
    float w = min_size_for(c, width).x;
    // At width 600 a bubble needing 250 gets 250 and one needing 900 gets 600; a Fill child
    // needing 250 gets 600.
    w = c.h_flag == SizeFlag::Fill ? std::max(width, w) : std::min(width, w);
    m = {width, scale, {w, min_size_for(c, w).y}};
    ++measured_;
    return m;
}

Vec2 ChatList::content_min_size() const { return content_min_size_for_width(size().x); }

Vec2 ChatList::content_min_size_for_width(float width) const {
    const float scale = text_pixel_scale();
    if (total_.width == width && total_.scale == scale) return total_.size;
    Vec2 total;
    size_t n = 0;
    for (Control* c : layout_children_list()) {
        const Measure& m = measure(*c, width);
        total.x = std::max(total.x, m.size.x);
        total.y += m.size.y;
        ++n;
    }
    if (n > 1) total.y += separation_ * static_cast<float>(n - 1);
    total_ = {width, scale, total};
    return total;
}

void ChatList::layout_children() {
    const float width = size().x;
    const std::vector<Control*> kids = layout_children_list();
    float needed = 0;
    size_t expanding = 0;
    for (Control* c : kids) {
        needed += measure(*c, width).size.y;
        if (c->v_expand) ++expanding;
    }
    if (kids.size() > 1) needed += separation_ * static_cast<float>(kids.size() - 1);
    // Children of 40, 60 and 20 with a separation of 12 need 144, so at height 300 a single
    // expanding child gains 156.
    const float extra =
        expanding > 0 ? std::max(0.f, size().y - needed) / static_cast<float>(expanding) : 0;
    float y = 0;
    for (Control* c : kids) {
        const Vec2 s = measure(*c, width).size;
        float x = 0;
        if (c->h_flag == SizeFlag::End) x = width - s.x;
        if (c->h_flag == SizeFlag::Center) x = (width - s.x) / 2;
        const float h = s.y + (c->v_expand ? extra : 0);
        c->set_rect({x, y, s.x, h});
        y += h + separation_;
    }
    cull();
}

void ChatList::cull() {
    auto* view = dynamic_cast<Control*>(parent());
    if (!view) return;
    // Scrolled to position.y -500 in a window 800 high, the list shows 500 to 1300; a child that
    // just touches an edge counts as shown.
    const float top = -position.y, bottom = top + view->size().y;
    bool changed = false;
    for (auto& child : children()) {
        auto* c = dynamic_cast<Control*>(child.get());
        if (!c) continue;
        const bool shown = c->position.y + c->size().y >= top && c->position.y <= bottom;
        const float opacity = shown ? 1.0f : 0.0f;
        changed = changed || c->opacity != opacity;
        c->opacity = opacity;
    }
    if (changed) queue_redraw();
}

void ChatList::child_added(Node* n) {
    total_ = {};
    Container::child_added(n);
}

void ChatList::child_removed(Node* n) {
    // The key is an address: a later child allocated at the same place would otherwise inherit
    // this one's size.
    measures_.erase(n);
    total_ = {};
    Container::child_removed(n);
}

}  // namespace tw
