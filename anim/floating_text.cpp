/*
 * Adds a styled label to a parent node and hands the rest of its life to one tween, whose last
 * step queues the label for deletion.
 */
#include "anim/floating_text.hpp"

#include "platform/label.hpp"
#include "platform/node.hpp"
#include "platform/tween.hpp"

namespace tw::FloatingText {

Label* spawn(Node& parent, Vec2 pos, const std::string& text, Color color, float size, float rise) {
    auto* label = parent.add<Label>(text);
    label->set_font_size(size);
    label->set_color(color);
    label->set_outline(6, palette::motion::FLOATING_OUTLINE, 0.6f);
    label->set_h_align(HAlign::Center);
    label->mouse_filter = MouseFilter::Ignore;
    label->z_index = Z_INDEX;
    // Measured after the font size is set, since the minimum size depends on it.
    label->set_size(label->min_size());
    label->position = pos;
    // The pivot stays at the top-left corner: the text grows from where it was put.

    auto t = Tween::on(*label);
    // The shrink waits for the longer of the paired steps, so it starts at 1.0 s, not 0.2 s: 1.0 +
    // 0.2 + 0.4 + 0.4 = 2.0 s.
    t->then(Step::move_by({0, -rise}, 1.0, ease::cubic_out))
        .with(Step::scale_to(1.2f, 0.2, ease::cubic_out))
        .then(Step::scale_to(1.f, 0.2, ease::cubic_out))
        .then(Step::wait(0.4))
        .then(Step::fade_to(0, 0.4, ease::cubic_out))
        .then(Step::call([label] { label->queue_free(); }));
    // The pointer dangles once the tween has ended, so callers must not keep it beyond that.
    return label;
}

}  // namespace tw::FloatingText
