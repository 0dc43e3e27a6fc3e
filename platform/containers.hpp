#pragma once
// Containers place their visible child controls and take their minimum size
// from them; a child's size flags say how it sits in the space it is given
// (Fill, or its minimum size at the Begin, Center or End), and its expand
// flags let it share the space left over, in proportion to stretch_ratio.
// Containers let pointer events pass to their parents (mouse filter Pass), so
// a scroll view scrolls when dragged anywhere over its content.

#include <vector>

#include "platform/themed_control.hpp"

namespace tw {

class Container : public ThemedControl {
public:
    explicit Container(std::string kind = "container");

    // Visible child controls, in child order (the ones that take part in layout).
    std::vector<Control*> layout_children_list() const;
    // Places `c` in `area` by its size flags.
    static void fit_child(Control& c, Rect area);
};

// Where a row or column puts its children when none expands and space is left.
enum class BoxAlign { Begin, Center, End };

// A column (VBox) or a row (HBox) with `separation` units between children.
class BoxContainer : public Container {
public:
    explicit BoxContainer(bool vertical, float separation = 8);

    bool vertical() const { return vertical_; }
    float separation() const { return separation_; }
    void set_separation(float s);
    BoxAlign alignment() const { return align_; }
    void set_alignment(BoxAlign a);

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;

private:
    // Sizes along the main axis for a total length and the children's minimums.
    std::vector<float> distribute(const std::vector<Control*>& kids, const std::vector<float>& mins,
                                  float length, float* offset) const;
    std::vector<float> main_mins(const std::vector<Control*>& kids, float cross) const;

    bool vertical_;
    float separation_;
    BoxAlign align_ = BoxAlign::Begin;
};

class VBox : public BoxContainer {
public:
    explicit VBox(float separation = 8) : BoxContainer(true, separation) {}
};

class HBox : public BoxContainer {
public:
    explicit HBox(float separation = 8) : BoxContainer(false, separation) {}
};

// Keeps margins around its children (each child fills the inner rectangle).
class MarginContainer : public Container {
public:
    explicit MarginContainer(float all = 0);
    MarginContainer(float left, float top, float right, float bottom);
    void set_margins(float left, float top, float right, float bottom);
    float margin_left, margin_top, margin_right, margin_bottom;

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;
};

// Shows each child at its minimum size, centred.
class CenterContainer : public Container {
public:
    CenterContainer();
    Vec2 content_min_size() const override;
    void layout_children() override;
};

// Draws a style box (theme "panel"/"background" unless set on the panel) and
// keeps its content margins around the children. Panels stop pointer events
// only when asked (mouse_filter), like the other containers.
class PanelContainer : public Container {
public:
    PanelContainer();
    // The panel's own box (an override of "background").
    void set_style(const StyleBox& box) { set_box_override("background", box); }
    StyleBox style() const { return get_box("background"); }

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;
};

// A grid of `columns` columns, filled row by row. A column is as wide as its
// widest child (wider when one of its children expands), a row as tall as its
// tallest.
class GridContainer : public Container {
public:
    explicit GridContainer(int columns = 2, float h_separation = 8, float v_separation = 8);
    int columns() const { return columns_; }
    void set_columns(int n);
    float h_separation, v_separation;

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;

private:
    void measure(float width, std::vector<float>& col_w, std::vector<float>& row_h,
                 std::vector<float>* min_cols) const;
    int columns_;
};

}  // namespace tw
