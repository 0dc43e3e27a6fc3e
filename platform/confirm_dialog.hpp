#pragma once
// A modal question: a veil over everything below it that swallows every touch,
// and a centred panel with a title, a text and two buttons. A choice emits
// `confirmed` or `cancelled` and, unless close_on_choice is off, removes the
// dialog. The dialog fills its parent (usually an overlay layer).

#include <string>

#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Label;
class Button;
class PanelContainer;

class ConfirmDialog : public Control {
public:
    ConfirmDialog(std::string title, std::string text, std::string confirm_text = "OK",
                  std::string cancel_text = "Cancel");

    Signal<> confirmed;
    Signal<> cancelled;
    bool close_on_choice = true;
    // A press on the veil (outside the panel) counts as cancelling.
    bool cancel_on_veil = false;
    Color veil = BLACK.with_alpha(0.55f);

    void confirm();
    void cancel();
    // Hides the cancel button (a plain notice with one button).
    void set_cancel_visible(bool on);

    Label* title_label() const { return title_; }
    Label* text_label() const { return text_; }
    Button* confirm_button() const { return ok_; }
    Button* cancel_button() const { return cancel_btn_; }
    PanelContainer* panel() const { return panel_; }

    // Enter confirms, as the confirming button does.
    bool activate_default() override;
    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

private:
    void choose(bool ok);
    Label* title_;
    Label* text_;
    Button* ok_;
    Button* cancel_btn_;
    PanelContainer* panel_;
    bool chosen_ = false;
};

}  // namespace tw
