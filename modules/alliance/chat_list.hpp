#pragma once
// The column of chat bubbles: children one under another, each placed by its
// horizontal flag (the player's own at the right, the others at the left) at
// the height its content needs at the width it gets. A chat may hold
// thousands of messages, so two costs are kept to what changes: each child is
// measured once per width (a bubble never changes after it is added), and
// only the children inside the scroll view's window are drawn — the others
// are made fully transparent, which the frame skips at once. A child that
// expands vertically (the empty state) takes the height left over.

#include <unordered_map>

#include "platform/containers.hpp"

namespace tw {

class ChatList : public Container {
  public:
    explicit ChatList(float separation = 12);

    Vec2 content_min_size() const override;
    Vec2 content_min_size_for_width(float width) const override;
    void layout_children() override;
    // Shows the children that lie in the window of the scroll view holding
    // this list (its parent), and hides the rest from drawing.
    void cull();
    // How many children were measured since the list was made (benchmarks, tests).
    size_t measured() const { return measured_; }

  protected:
    void child_added(Node* n) override;
    void child_removed(Node* n) override;

  private:
    struct Measure {
        float width = -1;  // the width offered
        float scale = 0;   // pixels per unit the text was measured at
        Vec2 size;         // what the child takes there
    };
    const Measure& measure(Control& c, float width) const;

    float separation_;
    mutable std::unordered_map<const Node*, Measure> measures_;
    // The whole column's size at one width, until a child comes or goes.
    mutable Measure total_;
    mutable size_t measured_ = 0;
};

}  // namespace tw
