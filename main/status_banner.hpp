#pragma once
// The strip over the top of the content area that tells the player why the
// game is not up to date: the connection is lost, or the server answered the
// last refresh with a failure, in the player's words (never a raw code). Its
// button tries again; when the server address itself cannot work, it opens
// the settings where the address is changed instead, since retrying could
// never help. A long reason wraps and makes the strip taller.

#include "platform/containers.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
class Label;
struct ApiResult;

class StatusBanner : public PanelContainer {
  public:
    static constexpr float HEIGHT = 60;  // at the least
    static constexpr float TEXT_SIZE = 28;

    StatusBanner();

    // Shows the strip for a lost connection, with the retry button.
    void show_offline();
    // Shows the strip with the reason `r` failed, and the button that fits it.
    void show_failure(const ApiResult& r);
    // Whether the strip now offers the settings rather than a retry.
    bool offers_settings() const;

    Label& text() const { return *text_; }
    Button& retry_button() const { return *retry_; }
    Button& settings_button() const { return *settings_; }

    Signal<> retry_pressed;
    Signal<> settings_pressed;

  private:
    void show_with(const std::string& text, bool settings);

    Label* text_ = nullptr;
    Button* retry_ = nullptr;
    Button* settings_ = nullptr;
};

}  // namespace tw
