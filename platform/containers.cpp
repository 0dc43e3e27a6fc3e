/*
 * Measures and places child controls for rows, columns, margins, centring, panels and grids.
 * Layout has two directions: the content_min_size methods report upwards what the children need,
 * and layout_children hands rectangles down, mostly through fit_child. Both start from the same
 * filtered child list, and rows, grids and inset containers use shared helpers for both
 * directions, so what was measured matches what is placed. Heights may depend on width, so widths
 * are settled first, and the plain content_min_size measures at the width the container has now.
 */
#include "platform/containers.hpp"

#include <algorithm>
#include <numeric>

#include "platform/canvas.hpp"
#include "platform/theme.hpp"

namespace tw {

// --- Container ----------------------------------------------------------------

Container::Container(std::string kind) : ThemedControl(std::move(kind)) { mouse_filter = MouseFilter::Pass; }

// Hidden children and those queued for freeing take neither space nor a separation. The pointers
// are borrowed from the child nodes, so the list should be used at once and not kept.
std::vector<Control*> Container::layout_children_list() const {
    std::vector<Control*> out;
    for (auto& n : children()) {
        auto* c = dynamic_cast<Control*>(n.get());
        if (c && c->visible() && !c->is_queued_for_free()) out.push_back(c);
    }
    return out;
}

// A child never gets less than its minimum, so it can reach past the area. With area.w 200 and a
// minimum of 80, Center gives x = area.x + 60; with a minimum of 240 the child is 240 wide even
// under Fill.
void Container::fit_child(Control& c, Rect area) {
    Vec2 min = c.min_size();
    float w = c.h_flag == SizeFlag::Fill ? std::max(area.w, min.x) : min.x;
    float x = area.x;
    if (c.h_flag == SizeFlag::Center) x += (area.w - w) / 2;
    else if (c.h_flag == SizeFlag::End) x += area.w - w;
    // The height is asked again for the width just chosen, because min.y was found without knowing
    // that width.
    float min_h = min_size_for(c, w).y;
    float h = c.v_flag == SizeFlag::Fill ? std::max(area.h, min_h) : min_h;
    float y = area.y;
    if (c.v_flag == SizeFlag::Center) y += (area.h - h) / 2;
    else if (c.v_flag == SizeFlag::End) y += area.h - h;
    // An unchanged size leaves the child's layout alone. A new size given during a layout pass
    // marks only the child, not its ancestors.
    c.set_rect({x, y, w, h});
}

// --- BoxContainer -------------------------------------------------------------

BoxContainer::BoxContainer(bool vertical, float separation)
    : Container(vertical ? "vbox" : "hbox"), vertical_(vertical), separation_(separation) {}

void BoxContainer::set_separation(float s) {
    separation_ = s;
    queue_layout();
}

void BoxContainer::set_alignment(BoxAlign a) {
    align_ = a;
    queue_layout();
}

// Gives one minimum per child along the main axis, in the order of `kids`. `cross` matters only
// for a column, where the width decides the heights.
std::vector<float> BoxContainer::main_mins(const std::vector<Control*>& kids, float cross) const {
    std::vector<float> mins;
    mins.reserve(kids.size());
    for (Control* k : kids) {
        if (vertical_) {
            // A child that does not fill will be placed at its minimum width, so its height is
            // measured there.
            float w = k->h_flag == SizeFlag::Fill ? cross : k->min_size().x;
            mins.push_back(min_size_for(*k, w).y);
        } else {
            mins.push_back(k->min_size().x);
        }
    }
    return mins;
}

// `mins` must run parallel to `kids`, and `offset` must not be null. No size falls below its
// minimum, so the sum may exceed `length`. For length 408, separation 8 and two expanding children
// with ratios 1 and 3, 400 is shared as 100 and 300; if the first needs 150, it keeps 150 and the
// second gets 250.
std::vector<float> BoxContainer::distribute(const std::vector<Control*>& kids, const std::vector<float>& mins,
                                            float length, float* offset) const {
    const size_t n = kids.size();
    std::vector<float> sizes = mins;
    *offset = 0;
    // Must come before n - 1, which would wrap round for an unsigned zero.
    if (n == 0) return sizes;
    const float avail = length - separation_ * static_cast<float>(n - 1);
    const float total_min = std::accumulate(mins.begin(), mins.end(), 0.f);
    std::vector<bool> expands(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        expands[i] = vertical_ ? kids[i]->v_expand : kids[i]->h_expand;
        any = any || expands[i];
    }
    // Without an expanding child, alignment moves the whole group and sizes stay at their
    // minimums. When the children do not fit, the offset stays 0 and they run past the end.
    if (!any) {
        float extra = avail - total_min;
        if (extra > 0) {
            if (align_ == BoxAlign::Center) *offset = extra / 2;
            else if (align_ == BoxAlign::End) *offset = extra;
        }
        return sizes;
    }
    // Expanding children share what the others leave, by stretch ratio; one
    // whose share would be below its minimum keeps its minimum and the rest
    // is shared again among the others.
    std::vector<bool> fixed(n, false);
    // Each restart fixes one more child, so the loop ends after at most n restarts.
    while (true) {
        float space = avail;
        float ratio = 0;
        for (size_t i = 0; i < n; ++i) {
            // The small floor lets a child with a zero or negative ratio still take part and keeps
            // the divisor above zero.
            if (!expands[i] || fixed[i]) space -= mins[i];
            else ratio += std::max(kids[i]->stretch_ratio, 0.0001f);
        }
        // Reached when every expanding child has been fixed; `sizes` still holds the minimums from
        // the start.
        if (ratio <= 0) break;
        bool again = false;
        for (size_t i = 0; i < n; ++i) {
            if (!expands[i] || fixed[i]) continue;
            float share = space * std::max(kids[i]->stretch_ratio, 0.0001f) / ratio;
            if (share < mins[i]) {
                // Fixing one child changes both the space and the ratio sum, so the remaining
                // shares must be worked out afresh before going on.
                fixed[i] = true;
                again = true;
                break;
            }
        }
        if (again) continue;
        for (size_t i = 0; i < n; ++i) {
            if (expands[i] && !fixed[i]) sizes[i] = space * std::max(kids[i]->stretch_ratio, 0.0001f) / ratio;
        }
        break;
    }
    return sizes;
}

Vec2 BoxContainer::content_min_size() const { return content_min_size_for_width(size().x); }

Vec2 BoxContainer::content_min_size_for_width(float width) const {
    auto kids = layout_children_list();
    // Also guards the size() - 1 below.
    if (kids.empty()) return {};
    const float seps = separation_ * static_cast<float>(kids.size() - 1);
    if (vertical_) {
        // One measure per child at the width it will get: a column's minimum
        // width does not depend on the width, its children's heights may.
        float w = 0, h = seps;
        std::vector<Vec2> m(kids.size());
        for (size_t i = 0; i < kids.size(); ++i) {
            m[i] = min_size_for(*kids[i], width);
            w = std::max(w, m[i].x);
        }
        for (size_t i = 0; i < kids.size(); ++i) {
            if (w > width) m[i] = min_size_for(*kids[i], w);  // narrower than the column needs
            h += m[i].y;
        }
        return {w, h};
    }
    std::vector<float> mins = main_mins(kids, 0);
    const float total = std::accumulate(mins.begin(), mins.end(), 0.f) + seps;
    float offset = 0;
    // Heights are measured at the widths the row would hand out. A width below the total counts as
    // the total, since the children will not shrink further.
    std::vector<float> widths = distribute(kids, mins, std::max(width, total), &offset);
    float h = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        // The same width choice as in fit_child, so the height fits the child as it will be
        // placed.
        float w = kids[i]->h_flag == SizeFlag::Fill ? widths[i] : mins[i];
        h = std::max(h, min_size_for(*kids[i], w).y);
    }
    return {total, h};
}

void BoxContainer::layout_children() {
    auto kids = layout_children_list();
    if (kids.empty()) return;
    const Vec2 own = size();
    const float cross = vertical_ ? own.x : own.y;
    std::vector<float> mins = main_mins(kids, cross);
    float offset = 0;
    std::vector<float> sizes = distribute(kids, mins, vertical_ ? own.y : own.x, &offset);
    float p = offset;
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect area = vertical_ ? Rect{0, p, own.x, sizes[i]} : Rect{p, 0, sizes[i], own.y};
        fit_child(*kids[i], area);
        // Moves on by the slot, not by the child's own size: a child that does not fill leaves the
        // rest of its slot empty.
        p += sizes[i] + separation_;
    }
}

// --- MarginContainer ----------------------------------------------------------

MarginContainer::MarginContainer(float all) : MarginContainer(all, all, all, all) {}

MarginContainer::MarginContainer(float left, float top, float right, float bottom)
    : Container("margin"), margin_left(left), margin_top(top), margin_right(right), margin_bottom(bottom) {}

void MarginContainer::set_margins(float left, float top, float right, float bottom) {
    margin_left = left;
    margin_top = top;
    margin_right = right;
    margin_bottom = bottom;
    // Assigning the public margin fields directly queues no layout; this method does.
    queue_layout();
}

namespace {

// Children lie on top of each other, so the largest counts and not the sum. At width 200 with
// margins of 10, children are measured at 180; if the largest needs 60 by 40, the result is 80 by
// 60.
Vec2 inset_min(const Container& c, float width, float l, float t, float r, float b) {
    Vec2 m;
    for (Control* k : c.layout_children_list()) {
        Vec2 km = min_size_for(*k, std::max(0.f, width - l - r));
        m.x = std::max(m.x, km.x);
        m.y = std::max(m.y, km.y);
    }
    return {m.x + l + r, m.y + t + b};
}

void inset_layout(Container& c, float l, float t, float r, float b) {
    Vec2 s = c.size();
    // Margins wider than the control give an empty area instead of a negative one; fit_child then
    // falls back to the child's minimum.
    Rect inner{l, t, std::max(0.f, s.x - l - r), std::max(0.f, s.y - t - b)};
    for (Control* k : c.layout_children_list()) Container::fit_child(*k, inner);
}

}  // namespace

Vec2 MarginContainer::content_min_size() const { return content_min_size_for_width(size().x); }

Vec2 MarginContainer::content_min_size_for_width(float width) const {
    return inset_min(*this, width, margin_left, margin_top, margin_right, margin_bottom);
}

void MarginContainer::layout_children() {
    inset_layout(*this, margin_left, margin_top, margin_right, margin_bottom);
}

// --- CenterContainer ----------------------------------------------------------

CenterContainer::CenterContainer() : Container("center") {}

Vec2 CenterContainer::content_min_size() const {
    Vec2 m;
    for (Control* k : layout_children_list()) {
        Vec2 km = k->min_size();
        m.x = std::max(m.x, km.x);
        m.y = std::max(m.y, km.y);
    }
    return m;
}

// Size flags play no part here. The height is measured again at the minimum width, the width the
// child really gets.
void CenterContainer::layout_children() {
    Vec2 s = size();
    for (Control* k : layout_children_list()) {
        Vec2 m = k->min_size();
        m.y = min_size_for(*k, m.x).y;
        // Rounding down keeps positions on whole units: 101 - 50 gives 25, not 25.5. A child
        // larger than the container gets a negative position and sticks out on both sides.
        k->set_rect({std::floor((s.x - m.x) / 2), std::floor((s.y - m.y) / 2), m.x, m.y});
    }
}

// --- PanelContainer -----------------------------------------------------------

PanelContainer::PanelContainer() : Container(theme_key::PANEL) {}

Vec2 PanelContainer::content_min_size() const { return content_min_size_for_width(size().x); }

Vec2 PanelContainer::content_min_size_for_width(float width) const {
    // The style is looked up on each call, here and in layout_children, so both take their margins
    // from the box in force at that time.
    StyleBox b = style();
    return inset_min(*this, width, b.margin_left, b.margin_top, b.margin_right, b.margin_bottom);
}

void PanelContainer::layout_children() {
    StyleBox b = style();
    inset_layout(*this, b.margin_left, b.margin_top, b.margin_right, b.margin_bottom);
}

void PanelContainer::draw(Canvas& canvas) {
    StyleBox b = style();
    // The box covers the full rectangle, margins included, in local coordinates.
    if (!b.empty()) canvas.style_box(Rect({0, 0}, size()), b);
}

// --- GridContainer ------------------------------------------------------------

GridContainer::GridContainer(int columns, float h_sep, float v_sep)
    : Container("grid"), h_separation(h_sep), v_separation(v_sep), columns_(std::max(1, columns)) {}

void GridContainer::set_columns(int n) {
    // Kept at 1 or more because the column count is a divisor in measure and layout_children.
    columns_ = std::max(1, n);
    queue_layout();
}

// Finds column widths first, then row heights at those widths. `min_cols`, when given, receives
// the widths before any expansion.
void GridContainer::measure(float width, std::vector<float>& col_w, std::vector<float>& row_h,
                            std::vector<float>* min_cols) const {
    auto kids = layout_children_list();
    const size_t cols = static_cast<size_t>(columns_);
    // Rounds up, so 5 children in 3 columns make (5 + 2) / 3 = 2 rows.
    const size_t rows = (kids.size() + cols - 1) / cols;
    // With fewer children than columns, the unused columns get no width and no separation.
    col_w.assign(std::min(cols, kids.size()), 0);
    row_h.assign(rows, 0);
    std::vector<bool> col_expand(col_w.size(), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols;
        col_w[c] = std::max(col_w[c], kids[i]->min_size().x);
        if (kids[i]->h_expand) col_expand[c] = true;
    }
    if (min_cols) *min_cols = col_w;
    const float seps = h_separation * static_cast<float>(col_w.empty() ? 0 : col_w.size() - 1);
    const float used = std::accumulate(col_w.begin(), col_w.end(), 0.f) + seps;
    const size_t n_expand = static_cast<size_t>(std::count(col_expand.begin(), col_expand.end(), true));
    // With width 316, separation 8 and minimums 100 and 50, where only the second column expands,
    // 208 is free and the second column becomes 208 wide.
    if (width > used && n_expand > 0) {
        // Expanding columns share the whole free width evenly, each keeping its minimum.
        float free = width - seps;
        for (size_t c = 0; c < col_w.size(); ++c) {
            if (!col_expand[c]) free -= col_w[c];
        }
        float share = free / static_cast<float>(n_expand);
        for (size_t c = 0; c < col_w.size(); ++c) {
            if (col_expand[c]) col_w[c] = std::max(col_w[c], share);
        }
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols, r = i / cols;
        float w = kids[i]->h_flag == SizeFlag::Fill ? col_w[c] : kids[i]->min_size().x;
        row_h[r] = std::max(row_h[r], min_size_for(*kids[i], w).y);
    }
}

Vec2 GridContainer::content_min_size() const { return content_min_size_for_width(size().x); }

// The width comes from the unexpanded columns, so a wide grid does not report its present width as
// its minimum. The heights come from the expanded ones, where the children will really sit.
Vec2 GridContainer::content_min_size_for_width(float width) const {
    std::vector<float> col_w, row_h, min_cols;
    measure(width, col_w, row_h, &min_cols);
    if (min_cols.empty()) return {};
    float w = std::accumulate(min_cols.begin(), min_cols.end(), 0.f) +
              h_separation * static_cast<float>(min_cols.size() - 1);
    float h = std::accumulate(row_h.begin(), row_h.end(), 0.f) +
              v_separation * static_cast<float>(row_h.size() - 1);
    return {w, h};
}

void GridContainer::layout_children() {
    auto kids = layout_children_list();
    if (kids.empty()) return;
    std::vector<float> col_w, row_h;
    measure(size().x, col_w, row_h, nullptr);
    const size_t cols = static_cast<size_t>(columns_);
    // Rows with an expanding child share the spare height.
    float used = std::accumulate(row_h.begin(), row_h.end(), 0.f) +
                 v_separation * static_cast<float>(row_h.size() - 1);
    std::vector<bool> row_expand(row_h.size(), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        if (kids[i]->v_expand) row_expand[i / cols] = true;
    }
    size_t n_expand = static_cast<size_t>(std::count(row_expand.begin(), row_expand.end(), true));
    if (size().y > used && n_expand > 0) {
        // Spare height is added on top of each row's own height, so expanding rows need not end up
        // equal: 60 spare over two rows adds 30 to each.
        float extra = (size().y - used) / static_cast<float>(n_expand);
        for (size_t r = 0; r < row_h.size(); ++r) {
            if (row_expand[r]) row_h[r] += extra;
        }
    }
    // Both start at zero, so the first column and row sit at the origin and the loops can begin at
    // 1.
    std::vector<float> xs(col_w.size()), ys(row_h.size());
    for (size_t c = 1; c < col_w.size(); ++c) xs[c] = xs[c - 1] + col_w[c - 1] + h_separation;
    for (size_t r = 1; r < row_h.size(); ++r) ys[r] = ys[r - 1] + row_h[r - 1] + v_separation;
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols, r = i / cols;
        fit_child(*kids[i], {xs[c], ys[r], col_w[c], row_h[r]});
    }
}

}  // namespace tw
