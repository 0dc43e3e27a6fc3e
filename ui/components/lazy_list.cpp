/*
 * Keeps controls only for the rows in or near the visible window of a long list of equal rows.
 * wanted_range() turns the window into row indexes, and layout_children() frees the rows outside
 * them, makes the absent ones and places them all. Scrolling and drawing only compare the wanted
 * range with the built one and queue a layout when they differ.
 */
#include "ui/components/lazy_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app.hpp"
#include "platform/scroll_view.hpp"

namespace tw {

LazyList::LazyList(float row_height, float separation)
    : row_height_(std::max(1.0f, row_height)), separation_(std::max(0.0f, separation)) {
    name = "lazy_list";
    mouse_filter = MouseFilter::Pass;  // a drag over the rows scrolls the view
    tree_entered.connect(lifetime(), [this] { find_scroll_view(); });
    tree_exiting.connect(lifetime(), [this] {
        scrolled_.disconnect();
        view_ = nullptr;
        view_alive_.reset();
    });
}

void LazyList::set_rows(size_t count, RowMaker make) {
    // The old rows go even where an index stays valid, because the new maker may give it other
    // content.
    for (auto& [index, row] : built_) row->queue_free();
    built_.clear();
    built_range_ = {0, 0};
    count_ = count;
    make_ = std::move(make);
    queue_layout();
}

float LazyList::row_top(size_t index) const {
    return static_cast<float>(index) * (row_height_ + separation_);
}

Control* LazyList::row(size_t index) const {
    auto it = built_.find(index);
    return it == built_.end() ? nullptr : it->second;
}

Vec2 LazyList::content_min_size() const {
    if (count_ == 0) return {};
    // No separation follows the last row: three rows of 80 with 10 between them are 260 high.
    return {0, row_top(count_ - 1) + row_height_};
}

void LazyList::find_scroll_view() {
    scrolled_.disconnect();
    view_ = nullptr;
    view_alive_.reset();
    for (Node* p = parent(); p; p = p->parent()) {
        if (auto* v = dynamic_cast<ScrollView*>(p)) {
            view_ = v;
            // Lets wanted_range() notice that the view has been destroyed before it uses the
            // pointer.
            view_alive_ = v->lifetime().weak();
            scrolled_ = v->scrolled.connect([this] { on_scrolled(); });
            break;
        }
    }
    queue_layout();
}

// Gives a half-open range. With rows of 80, a separation of 10 and a window from 450 to 900, rows
// 5 to 10 are seen; OVERSCAN widens this at both ends, within 0 and count_.
std::pair<size_t, size_t> LazyList::wanted_range() const {
    if (count_ == 0) return {0, 0};
    // The window in window units: the scroll view's, else the App's.
    Rect window;
    if (view_ && !view_alive_.expired()) {
        window = view_->global_rect();
    } else if (App* app = App::current()) {
        window = {{0, 0}, app->logical_size()};
    } else {
        return {0, 0};
    }
    const float top = to_local(window.pos()).y;
    const float bottom = to_local({window.x, window.bottom()}).y;
    const float height = content_min_size().y;
    if (bottom < 0 || top > height || bottom <= top) return {0, 0};
    const float pitch = row_height_ + separation_;
    const auto first_seen = static_cast<size_t>(std::max(0.0f, std::floor(top / pitch)));
    const auto last_seen = static_cast<size_t>(std::max(0.0f, std::floor(bottom / pitch)));
    // The comparison comes first because the subtraction would wrap around on an unsigned index.
    const size_t first = first_seen > OVERSCAN ? first_seen - OVERSCAN : 0;
    const size_t last = std::min(count_, last_seen + 1 + OVERSCAN);
    return {std::min(first, last), last};
}

void LazyList::on_scrolled() {
    if (wanted_range() != built_range_) queue_layout();
}

void LazyList::layout_children() {
    const auto [first, last] = wanted_range();
    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first < first || it->first >= last) {
            it->second->queue_free();
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    // While this is set, child_added() does not queue another layout for the rows made here.
    building_ = true;
    for (size_t i = first; i < last && make_; ++i) {
        if (built_.count(i)) continue;
        std::unique_ptr<Control> made = make_(i);
        // A row the maker declines stays unbuilt, so it is asked for again at the next layout.
        if (!made) continue;
        built_[i] = static_cast<Control*>(add_child(std::move(made)));
    }
    building_ = false;
    built_range_ = {first, last};
    const float width = size().x;
    // Rows that were kept are placed again too, since the list's width may have changed.
    for (auto& [index, row] : built_) row->set_rect({0, row_top(index), width, row_height_});
}

void LazyList::draw(Canvas&) {
    // The list moved without a scroll or a new size of its own (a card above
    // it grew): the rows follow at the next layout.
    if (wanted_range() != built_range_) queue_layout();
}

void LazyList::child_added(Node*) {
    // Rows made during layout are laid out in the same pass (a new control
    // starts dirty); one added from outside is laid out as usual.
    if (!building_) queue_layout();
    queue_redraw();
}

void LazyList::child_removed(Node*) { queue_redraw(); }

}  // namespace tw
