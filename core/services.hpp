#pragma once
// The application-wide services, made and owned in one place: the HTTP
// transport (driven by the loop), Net, GameState, GameData, I18n, Sfx,
// Notices and UI.
// The game's entry point makes one Services after its App; tests make their
// own, with a data folder of their own and, when they like, their own
// transport or server address. The instances are set while it lives and
// cleared when it goes.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/signal.hpp"

namespace tw {

class App;
class CurlTransport;
class GameData;
class GameState;
class HttpTransport;
class I18n;
class DesktopNotifier;
class Net;
class Notices;
class NotificationSink;
class Sfx;
class UI;

struct ServicesOptions {
    // One folder for every per-user file; "" keeps the folders already chosen
    // (files::user_dir).
    std::string data_dir;
    // A server address for this run only: used instead of the stored one and
    // not written to server_url.txt.
    std::optional<std::string> server_url;
    // The transport to talk through; nullptr makes a CurlTransport polled by the loop.
    HttpTransport* transport = nullptr;
    // The rules document, as a resource path.
    std::string game_data_resource = "data/game.json";
    // Where notices go; nullptr: the desktop's notifications, or none at all
    // for a headless app (nobody sees its desktop).
    NotificationSink* notification_sink = nullptr;
};

class Services {
  public:
    // Makes the services in order, runs their start-up and sets their instances.
    Services(App& app, ServicesOptions options = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The services of the running application (nullptr when none).
    static Services* current();

    HttpTransport& transport() { return *transport_; }
    // The real transport when these services made it (nullptr with a given one).
    CurlTransport* curl() { return curl_.get(); }
    Net& net() { return *net_; }
    GameState& state() { return *state_; }
    GameData& game_data() { return *game_data_; }
    Notices& notices() { return *notices_; }
    I18n& i18n();
    Sfx& sfx();
    UI& ui() { return *ui_; }

    // Whether a per-user file could not be written since these services
    // started (a full disk, a read-only folder): the login, the device and
    // the player's choices then last only for this run.
    bool storage_failed() const;

  private:
    size_t failed_writes_before_ = 0;
    std::unique_ptr<CurlTransport> curl_;
    HttpTransport* transport_ = nullptr;
    Connection poll_hook_;
    std::unique_ptr<Net> net_;
    std::unique_ptr<GameState> state_;
    std::unique_ptr<GameData> game_data_;
    std::unique_ptr<DesktopNotifier> desktop_notifier_;
    std::unique_ptr<Notices> notices_;
    std::unique_ptr<UI> ui_;
};

// Finds the resource folder that holds everything the game cannot start
// without (the rules, the English table, the theme and its font) and makes it
// the resource root. Gives "" when found, else a message for the player.
std::string find_game_resources();

// The rules document of the running application (GameData keeps no instance
// of its own). Only valid while a Services lives.
GameData& game_data();

}  // namespace tw
