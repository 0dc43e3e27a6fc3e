#pragma once
// The full-screen dialog behind the gear button: the language (EN, RO), the
// interface sounds, whether battle reports show their outcome at once instead
// of playing their replay, whether the desktop tells when work is done
// (Notices), the two ways of moving the city to another device (showing a
// recovery code, entering one), and, revealed by tapping the title five times, the game server's
// address (for pointing the client at another deployment). A language chosen
// here relabels the panel at once; what it changes is stored by I18n, Sfx,
// ReplaySetting, Notices and Net.

#include <string>
#include <vector>

#include "platform/control.hpp"
#include "platform/signal.hpp"
#include "ui/components/recovery_panel.hpp"

namespace tw {

class Button;
class PanelContainer;
class Switch;
class TextField;
class VBox;

class SettingsPanel : public Control {
  public:
    static constexpr float PANEL_MIN_WIDTH = 840;
    static constexpr int TAPS_TO_REVEAL = 5;
    static constexpr double CLOSE_FADE_S = 0.18;

    // Creates the panel on `parent` (the UI overlay), registers it on the back
    // button's modal stack, and gives it back.
    static SettingsPanel* open(Control& parent);

    SettingsPanel();
    ~SettingsPanel() override;

    // Plays "switch", fades out and removes the panel (once).
    void close();
    bool closing() const { return closing_; }
    // One tap on the title; the fifth and later ones show the address section.
    void tap_title();
    int title_taps() const { return taps_; }
    bool server_section_shown() const;
    // Opens the recovery dialog of that mode over the panel.
    RecoveryPanel* open_recovery(RecoveryPanel::Mode mode);
    // A recovery code brought another player's login here (the panel closes).
    Signal<> player_moved;

    PanelContainer& panel() { return *panel_; }
    Button& title_button() { return *title_; }
    Button& language_button(const std::string& code);
    Switch& sound_switch() { return *sound_; }
    Switch& skip_replays_switch() { return *skip_replays_; }
    Switch& notices_switch() { return *notices_; }
    TextField& url_field() { return *url_; }
    Button& apply_button() { return *apply_; }
    Button& show_recovery_button() { return *show_recovery_; }
    Button& enter_recovery_button() { return *enter_recovery_; }
    Button& close_button() { return *close_btn_; }

    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

  private:
    void choose_language(const std::string& code);
    void relabel();
    void apply_url();

    PanelContainer* panel_ = nullptr;
    Button* title_ = nullptr;
    std::vector<std::pair<std::string, Button*>> languages_;
    Switch* sound_ = nullptr;
    Switch* skip_replays_ = nullptr;
    Switch* notices_ = nullptr;
    Button* show_recovery_ = nullptr;
    Button* enter_recovery_ = nullptr;
    VBox* server_section_ = nullptr;
    TextField* url_ = nullptr;
    Button* apply_ = nullptr;
    Button* close_btn_ = nullptr;
    int taps_ = 0;
    bool closing_ = false;
};

}  // namespace tw
