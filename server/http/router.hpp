#pragma once
// The routes under /api: method and path to the game's commands, the login
// check, the rate limits, body decoding, and the error envelope
// {"error": "..."} of every failure.

#include <string>

#include "server/game/game.hpp"
#include "server/http/http_types.hpp"
#include "server/http/traffic_limits.hpp"

namespace tw::server {

struct RouterOptions {
    TrafficSettings limits;
    bool log_requests = false;
};

class Router {
  public:
    Router(Game& game, RouterOptions options);
    // Thread-safe: the game serialises its own work.
    HttpResponse handle(const HttpRequest& req);

  private:
    HttpResponse dispatch(const HttpRequest& req);

    Game& game_;
    RouterOptions options_;
    TrafficLimits limits_;
};

HttpResponse json_response(int status, const Json& body);

}  // namespace tw::server
