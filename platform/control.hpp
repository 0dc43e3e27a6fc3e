#pragma once
// Controls: nodes with a rectangle (position from Node, plus a size) that take
// part in layout and input. Layout runs once per frame, top-down, for what is
// dirty: a control placed by anchors takes its rectangle from its parent's
// size; a container places its children (containers are in controls.hpp).
//
// Input: pointer events are hit-tested top layer first and, within a layer,
// last-drawn first; the deepest control under the point whose mouse_filter is
// not Ignore receives gui_input. Stop ends the search there; Pass offers the
// event to its parent chain too when it returns false. A control that accepts
// a press (returns true) captures that touch (or the mouse) until its release:
// moves and the release go to it wherever they happen. Hidden controls, those
// queued for freeing, and the children of a clipping control outside its
// rectangle are not hit. A disabled control is hit (it stops the search as its
// filter says) but receives nothing. Wheel events climb the parent chain until
// a control takes them, whatever the filters, so a scroll view scrolls over
// its buttons. Before a pointer event reaches its target, the target's
// ancestors see it in gui_intercept, innermost first; one that takes it
// captures the gesture from then on and the former capturer gets a cancelled
// release. Key and text events go to the focused control.

#include <string>

#include "platform/input.hpp"
#include "platform/node.hpp"

namespace tw {

class Theme;
struct StyleBox;

enum class MouseFilter { Stop, Pass, Ignore };

// How a control uses the space a container gives it on one axis.
enum class SizeFlag { Fill, Begin, Center, End };

enum class FocusMode { None, Click };

class Control : public Node {
  public:
    Control();
    ~Control() override;

    // --- Rectangle ----------------------------------------------------------
    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    Rect rect() const { return {position, size_}; }  // in the parent's coordinates
    void set_rect(Rect r);
    Rect global_rect() const;  // bounding box on the window (logical units)
    Signal<> resized;

    // Minimum size: the larger of the custom one and what the content needs.
    Vec2 custom_min_size;
    virtual Vec2 content_min_size() const { return {}; }
    Vec2 min_size() const;

    // Placement by the parent container.
    SizeFlag h_flag = SizeFlag::Fill;
    SizeFlag v_flag = SizeFlag::Fill;
    bool h_expand = false;
    bool v_expand = false;
    float stretch_ratio = 1;

    // Placement by anchors when the parent is not a container: each edge sits at
    // anchor * parent size + offset. set_full_rect makes the control fill its
    // parent (inset by the margins).
    float anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
    float offset_left = 0, offset_top = 0, offset_right = 0, offset_bottom = 0;
    bool use_anchors = false;
    void set_full_rect(float left = 0, float top = 0, float right = 0, float bottom = 0);
    void set_anchors(float l, float t, float r, float b, float ol, float ot, float orr, float ob);

    // Marks this control (and its ancestors) for layout in the next frame.
    void queue_layout();
    bool layout_dirty() const { return layout_dirty_; }
    // Places the children; containers override. The default places anchored children.
    virtual void layout_children();
    // Runs layout now for this subtree (tests call it through App::layout()).
    void layout_now();

    // --- Drawing ------------------------------------------------------------
    bool clip_contents = false;  // clip the children's drawing to the rectangle

    // --- Input --------------------------------------------------------------
    MouseFilter mouse_filter = MouseFilter::Stop;
    FocusMode focus_mode = FocusMode::None;
    // Local point test; the default is the rectangle (0,0)..size.
    virtual bool has_point(Vec2 local) const;
    // Receives an event; return true when it was used.
    virtual bool gui_input(const InputEvent& /*e*/) { return false; }
    // Sees pointer events bound for a descendant before it does (a scroll view
    // takes over a drag that began on one of its buttons). Return true to take
    // the event (and, for a press or motion, the gesture).
    virtual bool gui_intercept(const InputEvent& /*e*/) { return false; }
    // Enter, while this control is the topmost open dialog: does what the
    // dialog's confirming button does and gives true; false for a dialog
    // without one (Enter then does nothing).
    virtual bool activate_default() { return false; }
    bool has_focus() const;
    void grab_focus();
    void release_focus();
    virtual void focus_changed(bool /*focused*/) {}
    bool hovered() const { return hovered_; }
    virtual void hover_changed(bool /*hovered*/) {}
    bool enabled() const { return !disabled_; }
    bool disabled() const { return disabled_; }
    void set_disabled(bool d);
    virtual void disabled_changed() {}

    // --- Theme --------------------------------------------------------------
    // The theme applied to this control: its own, else the nearest ancestor's,
    // else the App's.
    const Theme& theme() const;
    void set_theme(std::shared_ptr<Theme> t);

    // --- Helpers ------------------------------------------------------------
    Control* parent_control() const;

  protected:
    void child_added(Node* n) override;
    void child_removed(Node* n) override;

  private:
    friend class App;
    Vec2 size_;
    bool layout_dirty_ = true;
    bool hovered_ = false;
    bool disabled_ = false;
    std::shared_ptr<Theme> theme_;
};

// A control that covers the whole window, drawn in order of `order` (screens
// live in order 0; overlays at 90, 100, 128). Layers let input pass through
// where no control of theirs takes it.
class Layer : public Control {
  public:
    explicit Layer(int order = 0);
    int order() const { return order_; }

  private:
    int order_;
};

}  // namespace tw
