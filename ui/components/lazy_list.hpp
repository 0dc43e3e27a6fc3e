#pragma once
// A column of many rows of one height that builds only the rows in view: those
// inside the window of the scroll view it lies in (its nearest scroll view
// ancestor, however deep), and OVERSCAN more at each edge. A row that leaves
// that window is freed, and made again by the row maker when it comes back,
// so a ranking of ten thousand entries holds a screenful of controls and a
// row's looping motion ends with the row. Without a scroll view above it, the
// window is the App's.
//
// The list asks for the height of all its rows, so the scroll view scrolls
// over every one of them; row i lies at i * (row_height + separation) and
// fills the list's width.
//
//   auto* list = column->add<LazyList>(64, 8);
//   list->set_rows(rows.size(), [&rows](size_t i) { return make_row(rows[i]); });

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/control.hpp"

namespace tw {

class ScrollView;

class LazyList : public Control {
  public:
    using RowMaker = std::function<std::unique_ptr<Control>(size_t index)>;
    // Rows built beyond each edge of the window, so that a scroll of a row or
    // two never shows a gap before the next layout.
    static constexpr size_t OVERSCAN = 2;

    explicit LazyList(float row_height, float separation = 0);

    // Replaces the rows: `count` of them, each made by `make` when it comes
    // into view. `make` is kept and called during layout.
    void set_rows(size_t count, RowMaker make);
    size_t count() const { return count_; }
    float row_height() const { return row_height_; }
    float separation() const { return separation_; }
    // The top of row `index` in the list's coordinates.
    float row_top(size_t index) const;
    // The row of `index` when it is built now, else nullptr.
    Control* row(size_t index) const;
    size_t built_count() const { return built_.size(); }
    // The rows [first, last) that the window asks for now.
    std::pair<size_t, size_t> wanted_range() const;

    Vec2 content_min_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;

  protected:
    // Rows come and go as the list scrolls: neither changes the list's own
    // size, so neither makes the controls above it lay out again.
    void child_added(Node* n) override;
    void child_removed(Node* n) override;

  private:
    void find_scroll_view();
    void on_scrolled();

    float row_height_;
    float separation_;
    size_t count_ = 0;
    RowMaker make_;
    std::map<size_t, Control*> built_;
    std::pair<size_t, size_t> built_range_{0, 0};
    bool building_ = false;
    ScrollView* view_ = nullptr;
    std::weak_ptr<void> view_alive_;
    Connection scrolled_;
};

}  // namespace tw
