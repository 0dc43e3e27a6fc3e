/*
 * Measures and paints a button's text and icon. Setters that can change the needed size queue a
 * layout; alignment queues only a redraw. content_min_size lays the text out in measure_ without a
 * width limit, while draw uses shown_ with the ellipsis limit and the canvas scale. Both take
 * their margins from margins_box, so the space asked for matches the space draw sets aside.
 */
#include "platform/button.hpp"

#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "platform/theme.hpp"

namespace tw {
namespace {

constexpr float ICON_GAP = 12;
constexpr float ICON_GAP_ABOVE = 4;

const char* box_name(BaseButton::State s) {
    switch (s) {
        case BaseButton::State::Hover: return "hover";
        case BaseButton::State::Pressed: return "pressed";
        case BaseButton::State::Disabled: return "disabled";
        default: return "normal";
    }
}

const char* color_name(BaseButton::State s) {
    switch (s) {
        case BaseButton::State::Hover: return "text_hover";
        case BaseButton::State::Pressed: return "text_pressed";
        case BaseButton::State::Disabled: return "text_disabled";
        default: return "text";
    }
}

}  // namespace

Button::Button(std::string text) : BaseButton(theme_key::BUTTON), text_(std::move(text)) {}

void Button::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    queue_layout();
}

void Button::set_flat(bool on) {
    flat_ = on;
    queue_layout();
}

void Button::set_icon(std::shared_ptr<Texture> icon, Vec2 size) {
    icon_ = std::move(icon);
    icon_size_ = size;
    queue_layout();
}

void Button::set_icon_above(bool on) {
    icon_above_ = on;
    queue_layout();
}

void Button::set_h_align(HAlign a) {
    h_align_ = a;
    queue_redraw();
}

void Button::set_text_overflow(Overflow o) {
    overflow_ = o;
    queue_layout();
}

// The "normal" box gives the margins in every state, so the content does not jump when a hover or
// pressed box has different ones.
StyleBox Button::margins_box() const { return flat_ ? StyleBox{} : get_box("normal"); }

StyleBox Button::current_box() const { return get_box(box_name(draw_state())); }

Color Button::current_text_color() const {
    State s = draw_state();
    // Focus recolours only the normal look; hover, pressed and disabled keep their own colours.
    if (s == State::Normal && has_focus()) return get_color("text_focus");
    return get_color(color_name(s));
}

Vec2 Button::content_min_size() const {
    StyleBox b = margins_box();
    Vec2 content;
    TextStyle s = text_style();
    // An empty text is measured as a space, so the button keeps the height of a line.
    const TextLayout& L = measure_.get(text_.empty() ? " " : text_, s, 0, 0, text_pixel_scale());
    Vec2 t = L.size();
    content.y = L.line_height_units();
    content.x = text_.empty() ? 0 : (overflow_ == Overflow::Visible ? t.x : 0);
    if (icon_) {
        // Only the width decides: if it is not positive, both dimensions come from the texture.
        Vec2 is = icon_size_.x > 0 ? icon_size_ : Vec2{float(icon_->width()), float(icon_->height())};
        if (icon_above_) {
            content.x = std::max(content.x, is.x);
            content.y += is.y + ICON_GAP_ABOVE;
        } else {
            content.x += is.x + (text_.empty() ? 0 : ICON_GAP);
            content.y = std::max(content.y, is.y);
        }
    }
    // Text 80 x 20 with a 24 x 24 icon needs 116 x 24 side by side, or 80 x 48 with the icon
    // above, before margins.
    return {content.x + b.margin_left + b.margin_right, content.y + b.margin_top + b.margin_bottom};
}

void Button::draw(Canvas& canvas) {
    const Rect r({0, 0}, size());
    if (!flat_) {
        StyleBox box = current_box();
        if (!box.empty()) canvas.style_box(r, box);
        if (has_focus() && focus_mode != FocusMode::None) {
            StyleBox f = get_box("focus");
            if (!f.empty()) canvas.style_box(r, f);
        }
    }
    StyleBox m = margins_box();
    Rect inner{m.margin_left, m.margin_top, std::max(0.f, r.w - m.margin_left - m.margin_right),
               std::max(0.f, r.h - m.margin_top - m.margin_bottom)};
    float icon_w = 0;
    Vec2 is;
    if (icon_) {
        is = icon_size_.x > 0 ? icon_size_ : Vec2{float(icon_->width()), float(icon_->height())};
        icon_w = is.x + (text_.empty() ? 0 : ICON_GAP);
    }
    if (icon_ && icon_above_) {
        // The icon and the line under it, the pair centred in the button.
        const float line = text_.empty() ? 0 : text_style().size * 1.25f;
        const float top = inner.y + std::max(0.f, (inner.h - is.y - ICON_GAP_ABOVE - line) / 2);
        canvas.texture(*icon_, {inner.x + (inner.w - is.x) / 2, top, is.x, is.y}, WHITE);
        inner = {inner.x, top + is.y + ICON_GAP_ABOVE, inner.w,
                 std::max(0.f, inner.bottom() - top - is.y - ICON_GAP_ABOVE)};
        // The icon no longer takes width, so the text is aligned alone.
        icon_w = 0;
    }
    TextStyle s = text_style();
    s.color = current_text_color();
    // Left, because x below already holds the alignment of icon and text as one group.
    s.h_align = HAlign::Left;
    s.v_align = VAlign::Center;
    s.overflow = overflow_;
    float scale = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
    // Never 0 for an ellipsis, since 0 stands for no limit.
    float max_w = overflow_ == Overflow::Ellipsis ? std::max(0.001f, inner.w - icon_w) : 0;
    const TextLayout& L = shown_.get(text_, s, max_w, 0, scale);
    float content_w = icon_w + (text_.empty() ? 0 : L.size().x);
    float x = inner.x;
    // Content wider than the inner area gives a negative offset and sticks out equally on both
    // sides.
    if (h_align_ == HAlign::Center) x += (inner.w - content_w) / 2;
    else if (h_align_ == HAlign::Right) x += inner.w - content_w;
    if (icon_ && !icon_above_) {
        canvas.texture(*icon_, {x, inner.y + (inner.h - is.y) / 2, is.x, is.y}, WHITE);
    }
    if (!text_.empty()) {
        bool clip = overflow_ != Overflow::Visible;
        // Clips are in window units and ignore the canvas transform, hence the global rectangle.
        if (clip) canvas.push_clip(global_rect());
        draw_text(canvas, L, {x + icon_w, inner.y, inner.w - icon_w, inner.h}, s);
        if (clip) canvas.pop_clip();
    }
}

}  // namespace tw
