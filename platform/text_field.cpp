/*
 * Keeps one line of UTF-8 text, a caret and an input-method composition, and turns events into
 * edits of them. gui_input() routes keys and committed text to the editing methods; those that
 * alter the text end in changed(), which wakes the caret, asks for a redraw and emits
 * text_changed, while set_text() and set_max_length() alter it silently. Caret and limit count
 * code points, so edits convert them to byte offsets before touching text_. draw() settles the
 * scroll, and index_at() uses that same scroll to turn a click into a caret position.
 */
#include "platform/text_field.hpp"

#include <cmath>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/theme.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

constexpr double BLINK = 0.53;
constexpr float CARET_W = 3;

// Text fit for one line: no control characters, no line breaks, valid UTF-8.
std::string one_line(std::string_view s) {
    // Tabs and line breaks become one space each, so "a\r\nb" ends up with two spaces; other
    // control characters are dropped. set_text, insert_text and set_composition all pass their
    // input through here, which keeps text_ on one line.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = utf8::next(s, i);
        if (cp == '\n' || cp == '\r' || cp == '\t') cp = ' ';
        if (cp < 0x20 || cp == 0x7F) continue;
        utf8::append(out, cp);
    }
    return out;
}

}  // namespace

TextField::TextField(std::string text) : ThemedControl(theme_key::TEXT_FIELD) {
    blink_timer_.timeout.connect(lifetime(), [this] { blink(); });
    focus_mode = FocusMode::Click;
    set_text(text);
}

size_t TextField::length() const { return utf8::length(text_); }

void TextField::set_text(std::string_view text) {
    std::string t = one_line(text);
    if (max_length_ > 0) t = std::string(utf8::prefix(t, max_length_));
    text_ = std::move(t);
    caret_ = length();
    queue_layout();
}

void TextField::set_placeholder(std::string text) {
    placeholder_ = std::move(text);
    queue_redraw();
}

void TextField::set_max_length(size_t n) {
    max_length_ = n;
    // The excess is cut from the end, and the caret is pulled back so that it stays within
    // length(), as the editing methods expect.
    if (n > 0 && length() > n) {
        text_ = std::string(utf8::prefix(text_, n));
        caret_ = std::min(caret_, n);
        queue_redraw();
    }
}

void TextField::set_caret(size_t index) {
    caret_ = std::min(index, length());
    wake_caret();
}

void TextField::changed() {
    wake_caret();
    queue_redraw();
    text_changed.emit(text_);
}

void TextField::wake_caret() {
    caret_on_ = true;
    // The blink starts over: a timer, so the loop sleeps between blinks.
    if (has_focus()) blink_timer_.start(BLINK);
    queue_redraw();
}

void TextField::set_composition(std::string_view text) {
    // A field that is not editable turns any composition into an empty one, so a composition
    // already shown disappears.
    std::string c = editable ? one_line(text) : std::string();
    if (c == composition_) return;
    composition_ = std::move(c);
    wake_caret();
}

void TextField::insert_text(std::string_view text) {
    if (!editable) return;
    // Committed text replaces what the input method showed.
    composition_.clear();
    std::string add = one_line(text);
    if (max_length_ > 0) {
        // Guards the unsigned subtraction, then cuts the insertion to what still fits: with a
        // limit of 5 and 3 characters held, "abcd" goes in as "ab".
        size_t room = max_length_ > length() ? max_length_ - length() : 0;
        add = std::string(utf8::prefix(add, room));
    }
    if (add.empty()) return;
    // The caret is a character index while insert() wants bytes: in "ăb" caret 1 is byte 2, since
    // "ă" takes two bytes.
    size_t at = utf8::offset_of(text_, caret_);
    text_.insert(at, add);
    caret_ += utf8::length(add);
    changed();
}

void TextField::delete_back() {
    if (!editable || caret_ == 0) return;
    size_t a = utf8::offset_of(text_, caret_ - 1), b = utf8::offset_of(text_, caret_);
    text_.erase(a, b - a);
    --caret_;
    changed();
}

void TextField::delete_forward() {
    if (!editable || caret_ >= length()) return;
    size_t a = utf8::offset_of(text_, caret_), b = utf8::offset_of(text_, caret_ + 1);
    text_.erase(a, b - a);
    changed();
}

void TextField::paste() {
    if (App* app = App::current()) insert_text(app->clipboard_text());
}

float TextField::prefix_width(size_t chars) const {
    if (chars == 0) return 0;
    return measure_text(utf8::prefix(text_, chars), text_style(), text_pixel_scale()).x;
}

size_t TextField::index_at(float local_x) const {
    StyleBox b = current_box();
    float x = local_x - b.margin_left + scroll_;
    if (!(x > 0)) return 0;
    // The caret goes before the first character whose middle lies right of
    // x; prefix widths only grow, so a binary search finds it.
    size_t lo = 0, hi = length();
    // With two characters 10 units wide and x = 12, character 1 has its middle at 15, so hi
    // becomes 1; character 0 has its middle at 5, so lo becomes 1, and the caret goes between the
    // two.
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;  // is x left of the middle of character mid?
        if (x < (prefix_width(mid) + prefix_width(mid + 1)) / 2)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

StyleBox TextField::current_box() const {
    if (disabled()) {
        // The "disabled" box is also asked for when the theme has no "normal" box that could be
        // faded instead.
        if (defines_box("disabled") || !defines_box("normal")) return get_box("disabled");
        // A theme that styles fields but not disabled ones: its normal box, faded.
        StyleBox b = get_box("normal");
        b.bg.a *= 0.5f;
        b.border.a *= 0.5f;
        return b;
    }
    return get_box(has_focus() ? "focused" : "normal");
}

Vec2 TextField::content_min_size() const {
    StyleBox b = current_box();
    TextStyle s = text_style();
    // A single space gives the height of a line, so the minimum does not depend on the text; the
    // width leaves room for three em sizes.
    float line = layout_text(" ", s, 0, 0, text_pixel_scale()).line_height_units();
    return {b.margin_left + b.margin_right + s.size * 3, b.margin_top + b.margin_bottom + line};
}

bool TextField::gui_input(const InputEvent& e) {
    if (e.is_press()) {
        if (e.type == InputType::MouseDown && e.button != 1) return false;
        grab_focus();
        set_caret(index_at(e.local.x));
        return true;
    }
    // Releases are consumed and motion is passed on whether or not the field has the focus; the
    // typing branches below need it.
    if (e.is_release() || e.is_motion()) return e.is_release();
    if (!has_focus()) return false;
    if (e.type == InputType::TextInput) {
        insert_text(e.text);
        return true;
    }
    if (e.type == InputType::TextEditing) {
        set_composition(e.text);
        return true;
    }
    if (e.type != InputType::KeyDown) return false;
    const std::string& k = e.key;
    // Left tests for 0 itself because caret_ is unsigned: 0 - 1 would wrap to a huge index, which
    // set_caret would clamp to the end. Right can rely on that clamp.
    if (k == "Backspace")
        delete_back();
    else if (k == "Delete")
        delete_forward();
    else if (k == "Left")
        set_caret(caret_ > 0 ? caret_ - 1 : 0);
    else if (k == "Right")
        set_caret(caret_ + 1);
    else if (k == "Home")
        set_caret(0);
    else if (k == "End")
        set_caret(length());
    else if (k == "Return" || k == "Keypad Enter")
        submit();
    else if (e.ctrl && (k == "V" || k == "v"))
        paste();
    else if (e.shift && k == "Insert")
        paste();
    else
        return false;
    return true;
}

void TextField::focus_changed(bool focused) {
    App* app = App::current();
    if (focused) {
        if (app) app->start_text_input();
        wake_caret();
    } else {
        if (app) app->stop_text_input();
        blink_timer_.stop();
        composition_.clear();
    }
    queue_layout();  // the focused box may have other margins
}

void TextField::blink() {
    caret_on_ = !caret_on_;
    queue_redraw();
}

void TextField::draw(Canvas& canvas) {
    const Rect r({0, 0}, size());
    StyleBox b = current_box();
    if (!b.empty()) canvas.style_box(r, b);
    Rect inner{b.margin_left, b.margin_top, std::max(0.f, r.w - b.margin_left - b.margin_right),
               std::max(0.f, r.h - b.margin_top - b.margin_bottom)};
    const bool composing = !composition_.empty();
    TextStyle s = text_style(text_.empty() && !composing ? "placeholder" : "text");
    s.v_align = VAlign::Center;
    if (disabled()) s.color.a *= 0.5f;
    // The composition is shown in place at the caret.
    std::string with_composition;
    if (composing) {
        size_t at = utf8::offset_of(text_, caret_);
        with_composition = text_.substr(0, at) + composition_ + text_.substr(at);
    }
    const std::string& shown = composing ? with_composition : text_.empty() ? placeholder_ : text_;
    float scale = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
    const TextLayout& L = shown_.get(shown, s, 0, 0, scale);

    // Keep the caret inside the box (after the composition, where typing goes on).
    const float start_x = text_.empty() ? 0 : prefix_width(caret_);
    const float comp_w = composing ? measure_text(composition_, s, text_pixel_scale()).x : 0;
    float caret_x = start_x + comp_w;
    // In a box 100 units wide, a caret at 150 with no scroll is past 97, so scroll_ becomes 53 and
    // the 3-unit caret ends at the right edge. The second test brings back a caret that lies left
    // of the view, and the clamp lets the text slide right again after deletions.
    if (caret_x - scroll_ > inner.w - CARET_W) scroll_ = caret_x - inner.w + CARET_W;
    if (caret_x - scroll_ < 0) scroll_ = caret_x;
    scroll_ = std::clamp(scroll_, 0.f, std::max(0.f, L.size().x - inner.w + CARET_W));

    Transform2D t = canvas.transform();
    // The clip is given in transformed coordinates, so both corners go through the transform; min
    // and fabs keep the rectangle's size positive when an axis is mirrored.
    Vec2 a = t.apply(inner.pos()), c = t.apply({inner.right(), inner.bottom()});
    canvas.push_clip({std::min(a.x, c.x) - 1, std::min(a.y, c.y), std::fabs(c.x - a.x) + 2,
                      std::fabs(c.y - a.y)});
    draw_text(canvas, L, {inner.x - scroll_, inner.y, inner.w + scroll_, inner.h}, s);
    const float line = L.line_height_units();
    const float y = inner.y + (inner.h - line) / 2;
    if (composing) {
        canvas.fill_rect({inner.x + start_x - scroll_, y + line * 0.88f, comp_w, 2}, s.color);
    }
    if (has_focus() && caret_on_ && editable) {
        canvas.fill_rect({inner.x + caret_x - scroll_, y + line * 0.1f, CARET_W, line * 0.8f},
                         get_color("caret"));
    }
    canvas.pop_clip();
}

}  // namespace tw
