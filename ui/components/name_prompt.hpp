#pragma once
// The full-screen dialog in which a new player chooses the name under which
// the city is known. It only collects the name (the shell sends it): the
// player accepts the suggestion, types another or draws random ones, and
// confirms. There is no cancel; the back button confirms too.

#include <string>

#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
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

    // The chosen name, stripped and never empty; emitted once.
    Signal<std::string> submitted;

    // Confirms the field's name: an empty one shakes the panel and stays open.
    void confirm();
    // Replaces the field's text with a new random name.
    void shuffle();
    bool confirmed() const { return confirmed_; }

    TextField& field() { return *field_; }
    PanelContainer& panel() { return *panel_; }
    Button& confirm_button() { return *confirm_; }
    Button& shuffle_button() { return *shuffle_; }

    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

  private:
    PanelContainer* panel_ = nullptr;
    TextField* field_ = nullptr;
    Button* shuffle_ = nullptr;
    Button* confirm_ = nullptr;
    bool confirmed_ = false;
};

}  // namespace tw
