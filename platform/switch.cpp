/*
 * Draws a two-state button whose knob trails the real state. The state lives in BaseButton, while
 * knob_ is only the shown position between 0 and 1. A toggle switches process() on, which moves
 * knob_ towards the state and switches itself off on arrival. draw() takes both the knob's place
 * and the track's colour from knob_, so they change together.
 */
#include "platform/switch.hpp"

#include "platform/canvas.hpp"
#include "platform/theme.hpp"

namespace tw {

Switch::Switch(std::string text, bool on) : BaseButton(theme_key::SWITCH), text_(std::move(text)) {
    toggle_mode = true;
    focus_mode = FocusMode::None;
    set_pressed(on);
    knob_ = on ? 1.f : 0.f;
    // The knob slides on its own after a press; set_on places it at once.
    toggled.connect(lifetime(), [this](bool) { set_process(true); });
}

void Switch::set_on(bool on, bool notify) {
    set_pressed(on, notify);
    // Comes after set_pressed(): if that emits toggled, processing is switched on, but the next
    // process() finds the knob in place and stops.
    knob_ = on ? 1.f : 0.f;
    queue_redraw();
}

void Switch::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    queue_layout();
}

Vec2 Switch::content_min_size() const {
    Vec2 m{TRACK_W, TRACK_H};
    if (!text_.empty()) {
        const TextLayout& L = measure_.get(text_, text_style(), 0, 0, text_pixel_scale());
        Vec2 t = L.size();
        m.x += t.x + GAP;
        m.y = std::max(m.y, t.y);
    }
    return m;
}

void Switch::process(double dt) {
    float target = on() ? 1.f : 0.f;
    // A full slide takes 0.12 s: a dt of 0.03 moves the knob by 0.25.
    float step = static_cast<float>(dt / 0.12);
    // Landing exactly on the target once within a step keeps the knob from overshooting and
    // swinging around it.
    if (std::fabs(target - knob_) <= step) {
        knob_ = target;
        set_process(false);
    } else {
        knob_ += target > knob_ ? step : -step;
    }
    queue_redraw();
}

void Switch::draw(Canvas& canvas) {
    const Vec2 s = size();
    const bool off_look = disabled();
    if (!text_.empty()) {
        TextStyle st = text_style();
        st.v_align = VAlign::Center;
        if (off_look) st.color = st.color.with_alpha(st.color.a * 0.5f);
        float scale = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
        const TextLayout& L = shown_.get(text_, st, 0, 0, scale);
        draw_text(canvas, L, {0, 0, s.x - TRACK_W - GAP, s.y}, st);
    }
    Rect track{s.x - TRACK_W, (s.y - TRACK_H) / 2, TRACK_W, TRACK_H};
    Color off = get_color("track_off"), on_c = get_color("track_on");
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    Color tc = mix(off, on_c, knob_);
    Color kc = get_color("knob");
    if (off_look) {
        tc = tc.with_alpha(tc.a * 0.45f);
        kc = kc.with_alpha(kc.a * 0.6f);
    }
    canvas.rounded_rect(track, TRACK_H / 2, tc);
    const float r = TRACK_H / 2 - 5;
    // The knob's centre stays half a track height from either end, so it travels 96 - 52 = 44.
    float x0 = track.x + TRACK_H / 2, x1 = track.right() - TRACK_H / 2;
    Vec2 c{x0 + (x1 - x0) * knob_, track.y + TRACK_H / 2};
    canvas.disc(c + Vec2{0, 2}, r, BLACK.with_alpha(0.18f * kc.a));
    canvas.disc(c, is_held() ? r + 2 : r, kc);
}

}  // namespace tw
