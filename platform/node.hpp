#pragma once
// The retained scene tree. A node owns its children; removal and destruction
// requested during callbacks are deferred to one fixed point of the frame
// (queue_free), so a panel may close itself from its own button's handler.
// Everything a node owns (signal slots connected with its lifetime, tweens,
// timers, request continuations) goes quiet when it dies.
//
// Transform of a node, applied to its drawing and its children:
//   parent * translate(position) * translate(pivot) * rotate(rotation)
//          * skew(skew) * scale(scale) * translate(-pivot)
// Opacity and modulate multiply down the tree; self_modulate tints only the
// node's own drawing.
//
// Frames are drawn only when something visible changed. A node is awake while
// it is in the App's tree, shown along with all its ancestors, and its window
// is on screen; only then do its tweens, particles and process() run, and each
// of their steps asks for a frame by itself. A hidden node's motion sleeps and
// goes on where it stopped when the node is shown again. Fields set by hand
// (position, opacity, a colour of a custom draw()) need queue_redraw(); the
// controls' setters call it. Slow ambient motion is marked with set_ambient.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/lifetime.hpp"
#include "platform/loop.hpp"
#include "platform/signal.hpp"

namespace tw {

class Canvas;
class App;
class Control;

class Node {
  public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- Tree -------------------------------------------------------------
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Adds a child at the end (drawn last, on top) and gives it back.
    Node* add_child(std::unique_ptr<Node> child);
    template <class T, class... A>
    T* add(A&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Takes a child out of this node at once (not destroyed; ownership returns to the caller).
    std::unique_ptr<Node> take_child(Node* child);
    // Moves this node under another parent at the frame's fixed point.
    void reparent_deferred(Node* new_parent);
    // Destroys the node (and its subtree) at the frame's fixed point; until
    // then it is hidden from input and process() stops. Safe to call more than
    // once. A node without a parent belongs to whoever holds it and is not
    // destroyed by this (it is only marked).
    void queue_free();
    bool is_queued_for_free() const { return queued_free_; }
    // Destroys all children at once (use queue_free from within their callbacks).
    void clear_children();
    void move_child(Node* child, size_t index);
    void raise();  // to the end of the parent's children (drawn on top)

    // Applies the queued frees and re-parentings, in the order they were asked
    // for. The App calls it after input and after the loop's step; Loop::step
    // also runs it at its end, so loop-only tests see frees too.
    static void apply_tree_changes();
    // The children in drawing order: by z_index, ties in child order.
    void draw_order(std::vector<Node*>& out) const;

    Node* find(std::string_view name) const;  // depth-first search of descendants by name
    template <class T>
    T* find_as(std::string_view n) const {
        return dynamic_cast<T*>(find(n));
    }
    bool is_ancestor_of(const Node* other) const;

    // Whether the node hangs under the running App's root.
    bool is_inside_tree() const;
    Signal<> tree_entered;  // emitted when the node (or an ancestor) joins the App's tree
    Signal<> tree_exiting;  // emitted before the node leaves the tree or is destroyed

    // --- Groups -------------------------------------------------------------
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool in_group(const std::string& group) const;
    static Node* first_in_group(const std::string& group);
    static std::vector<Node*> nodes_in_group(const std::string& group);

    // --- Properties ---------------------------------------------------------
    std::string name;
    Vec2 position;
    Vec2 scale{1, 1};
    float rotation = 0;           // radians
    float skew = 0;               // radians, horizontal shear
    Vec2 pivot;                   // local point that scale/rotation/skew are about
    float opacity = 1;            // multiplies down the tree
    Color modulate = WHITE;       // multiplies down the tree
    Color self_modulate = WHITE;  // this node's own drawing only
    int z_index = 0;              // drawing order among siblings (stable for equal values)

    bool visible() const { return visible_; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible_in_tree() const;
    Signal<bool> visibility_changed;  // own flag changed (argument: new value)

    // --- Motion -------------------------------------------------------------
    // In the App's tree, shown with every ancestor, its window on screen.
    bool awake() const { return awake_; }
    // Emitted when awake() changes (a screen shown or hidden, the window
    // minimised or back, the node added or removed): timers that only serve
    // what is on screen stop and start here.
    Signal<bool> awake_changed;
    // Marks the motion of this node and its subtree as slow ambient motion
    // (at most about a third of a pixel a display frame): its tweens,
    // particles and process() are stepped at Loop::AMBIENT_FPS when nothing
    // else moves. Gestures and a screen's own effects stay unmarked.
    void set_ambient(bool on);
    bool ambient() const { return ambient_; }  // this node or an ancestor is marked
    // What this node's motion asks of the loop: None while it is not awake.
    Motion motion_demand() const {
        if (!awake_) return Motion::None;
        return ambient_ ? Motion::Ambient : Motion::Display;
    }

    Transform2D local_transform() const;
    Transform2D global_transform() const;  // up to the window (logical units)
    Vec2 to_global(Vec2 local) const { return global_transform().apply(local); }
    Vec2 to_local(Vec2 global) const { return global_transform().inverse().apply(global); }

    // --- Per frame ----------------------------------------------------------
    // When enabled, process(dt) runs every frame while the node is awake (at
    // the ambient rate for ambient nodes), and each run draws a frame: turn it
    // off while the node has nothing to move.
    void set_process(bool on);
    bool processing() const { return processing_; }
    virtual void process(double /*dt*/) {}

    // --- Drawing ------------------------------------------------------------
    // Draws the node's own look in its local coordinates (the canvas already
    // carries the transform, opacity and modulate).
    virtual void draw(Canvas& /*canvas*/) {}
    // Asks for a frame to be drawn because this node's look changed (nothing
    // happens while the node is not awake: it is not on screen).
    void queue_redraw();
    // Whether a redraw was asked for since the last call (the App clears it).
    static bool take_redraw_request();

    // Guards callbacks owned by this node.
    const Lifetime& lifetime() const { return lifetime_; }

    // Internal: used by the App for tree notifications.
    virtual void on_enter_tree() {}
    virtual void on_exit_tree() {}
    // True when draw() draws the children itself (through App::draw_subtree),
    // as an off-screen cache does; the App then does not draw them again.
    virtual bool draws_own_children() const { return false; }

  protected:
    virtual void child_added(Node*) {}
    virtual void child_removed(Node*) {}

  private:
    friend class App;
    void propagate_enter();
    void propagate_exit();
    // Recomputes awake and ambient from the parent; walks the subtree when
    // either changed (or always, with `deep`).
    void refresh_awake(bool deep = false);
    // The App marks its layers while the window is hidden.
    void set_suspended(bool s);

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::string> groups_;
    bool visible_ = true;
    bool queued_free_ = false;
    bool processing_ = false;
    bool inside_ = false;
    bool awake_ = false;
    bool ambient_self_ = false;
    bool ambient_ = false;
    bool suspended_ = false;
    Lifetime lifetime_;
    Connection process_conn_;
};

}  // namespace tw
