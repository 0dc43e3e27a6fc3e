#pragma once
// A one-line text field: typing through SDL text input (which also carries
// what an input method composed), a caret moved with Left/Right/Home/End,
// Backspace and Delete, Ctrl+V pasting the clipboard, and Enter submitting.
// While an input method is composing, its text is shown underlined at the
// caret without being part of the field's text until it is committed.
// The limit counts characters (code points), not bytes, so "ăâîșț" is five.
// Theme "text_field": boxes "normal", "focused", "disabled"; colours "text",
// "caret", "placeholder"; "font_size".

#include <string>
#include <string_view>

#include "platform/loop.hpp"
#include "platform/themed_control.hpp"

namespace tw {

class TextField : public ThemedControl {
  public:
    explicit TextField(std::string text = "");

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit); the caret goes to the end. Emits nothing.
    void set_text(std::string_view text);
    const std::string& placeholder() const { return placeholder_; }
    void set_placeholder(std::string text);
    // Most characters the field holds (0 = no limit); a longer text is cut.
    size_t max_length() const { return max_length_; }
    void set_max_length(size_t n);
    size_t length() const;  // in characters
    size_t caret() const { return caret_; }
    void set_caret(size_t index);
    bool editable = true;

    Signal<std::string> text_changed;
    Signal<std::string> submitted;  // Enter

    // Editing as the keyboard does it (also for scripts and tests).
    void insert_text(std::string_view text);
    void delete_back();
    void delete_forward();
    void paste();
    void submit() { submitted.emit(text_); }
    // What an input method is composing ("" when nothing): shown at the caret,
    // underlined, and dropped when text is committed or the focus goes.
    void set_composition(std::string_view text);
    const std::string& composition() const { return composition_; }

    // The character index nearest to a local x.
    size_t index_at(float local_x) const;

    Vec2 content_min_size() const override;
    bool gui_input(const InputEvent& e) override;
    void focus_changed(bool focused) override;
    void draw(Canvas& canvas) override;

  private:
    StyleBox current_box() const;
    float prefix_width(size_t chars) const;  // units
    void changed();
    void wake_caret();
    void blink();

    std::string text_, placeholder_, composition_;
    size_t max_length_ = 0;
    size_t caret_ = 0;
    float scroll_ = 0;   // units the text is shifted left to keep the caret in view
    Timer blink_timer_;  // while focused: the caret blinks
    bool caret_on_ = true;
    TextBlock shown_;
};

}  // namespace tw
