#pragma once
// Moving a guest's city between devices, opened from the settings panel in
// one of two modes. Show asks the server for a recovery code and shows it
// with how long it holds, to be copied or read out; Enter takes a code
// shown on another device and, once the server accepts it, holds that
// player's login instead of this device's own (Net stores it) and announces
// `moved`, so the game can load the moved city. The login token never
// reaches the panel; only the code, which is meant to be read, is shown.
// Same frame and closing ways as the other dialogs.

#include <cstdint>
#include <string>

#include "core/net.hpp"
#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
class Label;
class PanelContainer;
class TextField;
class VBox;

class RecoveryPanel : public Control {
  public:
    enum class Mode { Show, Enter };
    static constexpr float PANEL_MIN_WIDTH = 900;
    static constexpr double CLOSE_FADE_S = 0.18;
    static constexpr size_t MAX_CODE_CHARS = 32;
    // The longest validity shown; a server's answer beyond it is shown as it.
    static constexpr int64_t MAX_VALID_SECONDS = 7 * 24 * 3600;

    // Creates the panel on `parent` (the UI overlay), registers it on the back
    // button's modal stack, and gives it back; Show asks for a code at once.
    static RecoveryPanel* open(Control& parent, Mode mode);

    explicit RecoveryPanel(Mode mode);
    ~RecoveryPanel() override;

    // What the player reads when a code was refused: the kind of refusal in
    // the game's words, else the general failure text.
    static std::string refusal_text(const ApiResult& r);

    // Show: POST /me/recovery-code, then the code or why there is none.
    void fetch_code();
    // Show: the code to the system's clipboard.
    void copy_code();
    // Enter: sends the typed code (nothing while blank or under way).
    void confirm();
    // Plays "switch", fades out and removes the panel (once).
    void close();
    bool closing() const { return closing_; }
    bool busy() const { return busy_; }

    // The player of the code's city is logged in here now.
    Signal<> moved;

    Mode mode() const { return mode_; }
    PanelContainer& panel() { return *panel_; }
    Label& code_label() { return *code_; }
    Label& message_label() { return *message_; }
    Button& copy_button() { return *copy_; }
    TextField& code_field() { return *field_; }
    Button& confirm_button() { return *confirm_; }
    Button& close_button() { return *close_btn_; }

    // Enter confirms the code (Enter mode) or closes (Show mode).
    bool activate_default() override;
    bool gui_input(const InputEvent& e) override;
    void draw(Canvas& canvas) override;

  private:
    void build_show(VBox& col);
    void build_enter(VBox& col);
    void show_message(const std::string& text, bool error);
    void update_confirm();

    Mode mode_;
    PanelContainer* panel_ = nullptr;
    Label* code_ = nullptr;
    Label* message_ = nullptr;
    Button* copy_ = nullptr;
    TextField* field_ = nullptr;
    Button* confirm_ = nullptr;
    Button* close_btn_ = nullptr;
    std::string shown_code_;
    bool busy_ = false;
    bool closing_ = false;
};

}  // namespace tw
