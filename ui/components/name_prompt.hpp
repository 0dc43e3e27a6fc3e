#pragma once
// The full-screen dialog in which a new player chooses the name under which
// the city is known. It only collects the name (the shell sends it): the
// player accepts the suggestion, types another or draws random ones, and
// confirms. There is no cancel; the back button confirms too.
//
// A confirmed name waits for the server's word: the prompt stays open, its
// buttons disabled, until its owner accepts the name (the prompt then fades
// away) or refuses it with the reason to show (the prompt keeps the name for
// another try).

#include <string>

#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
class Label;
class PanelContainer;
class TextField;

class NamePrompt : public Control {
  public:
    static constexpr size_t MAX_NAME_CHARS = 24;
    static constexpr float PANEL_MIN_WIDTH = 820;

    // Creates the prompt on `parent` (the UI overlay) holding `suggestion`,
    // registers it on the back button's modal stack, and gives it back.
    static NamePrompt* open(Control& parent, std::string suggestion);

    explicit NamePrompt(std::string suggestion);
    ~NamePrompt() override;

    // A first name and a house, each drawn uniformly ("Osric the Bold").
    static std::string random_name();

    // The chosen name, stripped and never empty; emitted at each confirmation
    // (again after a refusal), never while an answer is awaited.
    Signal<std::string> submitted;

    // Confirms the field's name: an empty one shakes the panel and stays open;
    // any other is submitted and awaits accept() or refuse().
    void confirm();
    // The server took the name: the prompt fades out and is removed.
    void accept();
    // The server did not take the name: `reason` shows under the field, the
    // name stays in it and the prompt takes the next confirmation.
    void refuse(const std::string& reason);
    // Replaces the field's text with a new random name.
    void shuffle();
    bool waiting() const { return waiting_; }
    bool confirmed() const { return accepted_; }

    TextField& field() { return *field_; }
    PanelContainer& panel() { return *panel_; }
    Button& confirm_button() { return *confirm_; }
    Button& shuffle_button() { return *shuffle_; }
    Label& error_label() { return *error_; }

    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

  private:
    PanelContainer* panel_ = nullptr;
    TextField* field_ = nullptr;
    Button* shuffle_ = nullptr;
    Button* confirm_ = nullptr;
    Label* error_ = nullptr;
    bool waiting_ = false;
    bool accepted_ = false;
};

}  // namespace tw
