#pragma once
// The About dialog, opened from the settings panel: the game's name and
// version, who made it, the licences of its code, art and fonts, and the
// libraries it is built on. It wears the same modal frame as the settings
// panel and closes the same ways (its button, a press around the panel, the
// back button).

#include "platform/control.hpp"

namespace tw {

class Button;
class PanelContainer;

class AboutPanel : public Control {
  public:
    static constexpr float PANEL_MIN_WIDTH = 900;
    static constexpr double CLOSE_FADE_S = 0.18;

    // Creates the panel on `parent` (the UI overlay), registers it on the back
    // button's modal stack, and gives it back.
    static AboutPanel* open(Control& parent);

    // The game's version, as the build names it.
    static const char* version() { return VERSION; }

    AboutPanel();
    ~AboutPanel() override;

    // Plays "switch", fades out and removes the panel (once).
    void close();
    bool closing() const { return closing_; }

    PanelContainer& panel() { return *panel_; }
    Button& close_button() { return *close_btn_; }

    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

  private:
    static const char* const VERSION;
    PanelContainer* panel_ = nullptr;
    Button* close_btn_ = nullptr;
    bool closing_ = false;
};

}  // namespace tw
