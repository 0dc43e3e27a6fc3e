#include "platform/button.hpp"

#include <algorithm>
#include <cmath>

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

void Button::set_text_fit(float min_size) {
    fit_min_ = min_size;
    queue_layout();
}

void Button::set_text_lines(int lines) {
    max_lines_ = std::max(1, lines);
    queue_layout();
}

void Button::set_text_overflow(Overflow o) {
    overflow_ = o;
    queue_layout();
}

StyleBox Button::margins_box() const { return flat_ ? StyleBox{} : get_box("normal"); }

StyleBox Button::current_box() const { return get_box(box_name(draw_state())); }

Color Button::current_text_color() const {
    State s = draw_state();
    if (s == State::Normal && has_focus()) return get_color("text_focus");
    return get_color(color_name(s));
}

Vec2 Button::icon_extent() const {
    if (!icon_) return {};
    return icon_size_.x > 0 ? icon_size_ : Vec2{float(icon_->width()), float(icon_->height())};
}

Vec2 Button::content_min_size() const {
    StyleBox b = margins_box();
    Vec2 content;
    TextStyle s = text_style();
    if (fit_min_ > 0) s.size = std::min(s.size, fit_min_);
    const TextLayout& L = measure_.get(text_.empty() ? " " : text_, s, 0, 0, text_pixel_scale());
    Vec2 t = L.size();
    content.y = std::max(L.line_height_units(), t.y);  // every line of a text with line breaks
    content.x = text_.empty() ? 0 : (overflow_ == Overflow::Visible ? t.x : 0);
    if (icon_) {
        const Vec2 is = icon_extent();
        if (icon_above_) {
            content.x = std::max(content.x, is.x);
            content.y += is.y + ICON_GAP_ABOVE;
        } else {
            content.x += is.x + (text_.empty() ? 0 : ICON_GAP);
            content.y = std::max(content.y, is.y);
        }
    }
    return {content.x + b.margin_left + b.margin_right, content.y + b.margin_top + b.margin_bottom};
}

Vec2 Button::content_min_size_for_width(float width) const {
    Vec2 base = content_min_size();
    if (max_lines_ <= 1 || text_.empty() || width <= 0) return base;
    const StyleBox b = margins_box();
    const float icon_w = icon_ && !icon_above_ ? icon_extent().x + ICON_GAP : 0;
    const float icon_h = icon_ && icon_above_ ? icon_extent().y + ICON_GAP_ABOVE : 0;
    const float room = std::max(0.001f, width - b.margin_left - b.margin_right - icon_w);
    // The lines at the smallest size the text is set at.
    TextStyle s = text_style();
    if (fit_min_ > 0) s.size = std::min(s.size, fit_min_);
    s.wrap = true;
    s.max_lines = max_lines_;
    s.overflow = Overflow::Ellipsis;
    const TextLayout& L = measure_.get(text_, s, room, 0, text_pixel_scale());
    base.y = std::max(base.y, L.size().y + icon_h + b.margin_top + b.margin_bottom);
    return base;
}

Button::ShownText Button::shown_text(float pixel_scale) const {
    const Rect r({0, 0}, size());
    StyleBox m = margins_box();
    Rect inner{m.margin_left, m.margin_top, std::max(0.f, r.w - m.margin_left - m.margin_right),
               std::max(0.f, r.h - m.margin_top - m.margin_bottom)};
    const float icon_w = icon_ && !icon_above_ ? icon_extent().x + (text_.empty() ? 0 : ICON_GAP) : 0;
    const float room = std::max(0.001f, inner.w - icon_w);
    ShownText out;
    TextStyle& s = out.style;
    s = text_style();
    s.color = current_text_color();
    s.h_align = HAlign::Left;
    s.v_align = VAlign::Center;
    s.overflow = overflow_;
    const float scale = pixel_scale > 0 ? pixel_scale : 1;
    if (fit_min_ > 0 && !text_.empty()) {
        // Widths grow about as the size does; glyphs snapped to whole pixels
        // may want a step or two more.
        for (int step = 0; step < 4 && s.size > fit_min_; ++step) {
            const float wide = measure_.get(text_, s, 0, 0, scale).size().x;
            if (wide <= room) break;
            s.size = std::max(fit_min_, std::floor(s.size * room / wide * 2) / 2 - (step ? 0.5f : 0));
        }
    }
    float max_w = overflow_ == Overflow::Ellipsis ? room : 0;
    if (max_lines_ > 1 && !text_.empty() && shown_.get(text_, s, 0, 0, scale).size().x > room) {
        s.wrap = true;
        s.max_lines = max_lines_;
        s.overflow = Overflow::Ellipsis;
        max_w = room;
    }
    out.layout = &shown_.get(text_, s, max_w, 0, scale);
    const float content_w = icon_w + (text_.empty() ? 0 : out.layout->size().x);
    float x = inner.x;
    if (h_align_ == HAlign::Center) x += (inner.w - content_w) / 2;
    else if (h_align_ == HAlign::Right) x += inner.w - content_w;
    out.box = {x + icon_w, inner.y, inner.w - icon_w, inner.h};
    if (icon_ && icon_above_) {
        // The icon and the lines under it, the pair centred in the button.
        const Vec2 is = icon_extent();
        const float text_h = text_.empty() ? 0 : out.layout->size().y;
        const float top = inner.y + std::max(0.f, (inner.h - is.y - ICON_GAP_ABOVE - text_h) / 2);
        out.icon = {inner.x + (inner.w - is.x) / 2, top, is.x, is.y};
        out.box = {out.box.x, top + is.y + ICON_GAP_ABOVE, out.box.w, text_h};
    } else if (icon_) {
        const Vec2 is = icon_extent();
        out.icon = {out.box.x - icon_w, out.box.y + (out.box.h - is.y) / 2, is.x, is.y};
    }
    return out;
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
    const ShownText t = shown_text(canvas.pixel_scale());
    if (icon_) canvas.texture(*icon_, t.icon, WHITE);
    if (!text_.empty()) {
        bool clip = overflow_ != Overflow::Visible;
        if (clip) canvas.push_clip(global_rect());
        draw_text(canvas, *t.layout, t.box, t.style);
        if (clip) canvas.pop_clip();
    }
}

}  // namespace tw
