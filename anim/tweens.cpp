#include "anim/tweens.hpp"

#include <cmath>
#include <string>

#include "platform/control.hpp"
#include "platform/label.hpp"
#include "platform/node.hpp"

namespace tw::Tweens {

namespace {

// A uniform scale phase. A control is scaled about its centre: the pivot is
// set on every frame, so a control that is laid out (resized) while the
// effect runs still grows from its middle.
Step scale_phase(Node& target, float to, double seconds, Ease e) {
    auto* control = dynamic_cast<Control*>(&target);
    if (!control) return Step::scale_to(to, seconds, e);
    // The tween dies with the control, so the pointer is valid whenever the step runs.
    return Step::property([control] { return control->scale.x; },
                          [control](float v) {
                              control->pivot = control->size() / 2;
                              control->scale = {v, v};
                          },
                          to, seconds, e);
}

// Two scale phases: out to `peak` in `first` of the time, back to `rest`.
TweenPtr scale_out_and_back(Node& target, float peak, float rest, double time, double first, Ease e) {
    auto t = Tween::on(target);
    t->then(scale_phase(target, peak * rest, time * first, e))
        .then(scale_phase(target, rest, time * (1 - first), e));
    return t;
}

}  // namespace

TweenPtr pop(Node& target, float scale, double time, float rest) {
    return scale_out_and_back(target, scale, rest, time, 0.5, ease::back_out);
}

TweenPtr squash(Node& target, float amount, double time, float rest) {
    return scale_out_and_back(target, amount, rest, time, 0.4, ease::back_out);
}

TweenPtr celebrate(Node& target, float scale, double time, float rest) {
    return scale_out_and_back(target, scale, rest, time, 0.35, ease::elastic_out);
}

TweenPtr idle_bounce(Node& target, float amount, double time) {
    // Absolute heights, so that an endless loop never drifts from its start.
    float base_y = target.position.y;
    auto t = Tween::on(target);
    t->then(Step::move_y_to(base_y - amount, time, ease::sine_in_out))
        .then(Step::move_y_to(base_y, time, ease::sine_in_out))
        .loops();
    return t;
}

TweenPtr slide_in(Node& widget, Vec2 from_offset, double time) {
    Vec2 place = widget.position;
    // At once, so the widget never shows a frame at its place before sliding.
    widget.position = place + from_offset;
    widget.opacity = 0;
    auto t = Tween::on(widget);
    t->then(Step::move_to(place, time, ease::cubic_out)).with(Step::fade_to(1, time, ease::cubic_out));
    return t;
}

TweenPtr slide_out(Node& widget, Vec2 to_offset, double time) {
    auto t = Tween::on(widget);
    t->then(Step::move_by(to_offset, time, ease::cubic_in)).with(Step::fade_to(0, time, ease::cubic_in));
    return t;
}

TweenPtr fade_in(Node& target, double time) {
    target.opacity = 0;
    auto t = Tween::on(target);
    t->then(Step::fade_to(1, time));
    return t;
}

TweenPtr fade_out(Node& target, double time) {
    auto t = Tween::on(target);
    t->then(Step::fade_to(0, time));
    return t;
}

TweenPtr shake(Node& target, float amount, double time) {
    // Only x moves, so a shake may run beside a vertical slide.
    float base_x = target.position.x;
    auto t = Tween::on(target);
    for (int i = 0; i < 6; ++i) {
        float dx = amount * (1 - i / 6.f) * (i % 2 == 0 ? 1 : -1);
        t->then(Step::move_x_to(base_x + dx, time / 6));
    }
    t->then(Step::move_x_to(base_x, time / 6));
    return t;
}

TweenPtr jump_to_value(Label& label, double from, double to, double time, float rest) {
    Label* l = &label;  // the tween dies with the label
    auto show = [l](double v) { l->set_text(std::to_string(std::llround(v))); };
    show(from);
    auto t = Tween::on(label);
    t->then(Step::value(0, 1, time, [show, from, to](float k) {
         // Computed in double so large counts stay exact; k == 1 gives `to`.
         show(k >= 1 ? to : from + (to - from) * k);
     }))
        .with(scale_phase(label, 1.25f * rest, time * 0.4, ease::back_out))
        .then(scale_phase(label, rest, time * 0.6, ease::back_out));
    return t;
}

}  // namespace tw::Tweens
