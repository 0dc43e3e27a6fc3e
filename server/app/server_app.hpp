#pragma once
// The whole server assembled: rules, game, routes and listener. The program's
// main and the in-process tests both start it this way.

#include <memory>
#include <string>

#include "server/app/clock.hpp"
#include "server/app/options.hpp"
#include "server/game/game.hpp"
#include "server/http/http_listener.hpp"
#include "server/http/router.hpp"

namespace tw::server {

class ServerApp {
  public:
    // Loads the rules, opens the database and binds. Nothing on failure, with
    // the reason in `error`. The clock must outlive the app.
    static std::unique_ptr<ServerApp> start(const ServerOptions& options, Clock& clock,
                                            std::string& error);
    ~ServerApp();

    uint16_t port() const { return listener_->port(); }
    // The address as printed on the first line, e.g. http://127.0.0.1:8080
    std::string address() const;
    // Serves until stop() (from any thread).
    void run() { listener_->run(); }
    void stop() { listener_->stop(); }
    Game& game() { return *game_; }

  private:
    ServerApp() = default;
    std::string host_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpListener> listener_;
};

// The rules document shipped with the server, found as the client finds its
// resources (beside an installed binary, in a build tree, in XDG_DATA_DIRS);
// "" and a message in `error` when there is none.
inline constexpr const char* RULES_RESOURCE = "data/game.json";
std::string default_rules_path(std::string* error = nullptr);
// The routes' settings for a command line: its rate limits.
RouterOptions router_options(const ServerOptions& options);

}  // namespace tw::server
