#include "ui/components/motion_slot.hpp"

namespace tw {

MotionSlot::MotionSlot() {
    // Only the child takes touches; the slot's own rectangle lets them through.
    mouse_filter = MouseFilter::Ignore;
}

Control* MotionSlot::child() const {
    for (auto& c : children())
        if (auto* ctl = dynamic_cast<Control*>(c.get())) return ctl;
    return nullptr;
}

void MotionSlot::layout_children() {
    if (Control* c = child()) c->set_size(size());
}

}  // namespace tw
