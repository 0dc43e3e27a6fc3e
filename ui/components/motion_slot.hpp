#pragma once
// A place for one moving panel. The slot is laid out like any control (by its
// parent, by anchors, by a container); it gives its child its own size but
// never touches the child's position, so a panel can slide, shake and fade
// inside it while the slot is laid out again underneath (content rebuilt,
// window resized) without the layout snapping the panel back mid-motion.
// The child rests at (0, 0).

#include "platform/control.hpp"

namespace tw {

class MotionSlot : public Control {
public:
    MotionSlot();

    // The moving child, once one is added.
    Control* child() const;

    void layout_children() override;
};

}  // namespace tw
