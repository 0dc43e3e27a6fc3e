#pragma once
// The routes under /api: method and path to the game's commands, the login
// check, the per-login rate limit, body decoding, and the error envelope
// {"error": "..."} of every failure.

#include <string>

#include "server/game/game.hpp"
#include "server/http/http_types.hpp"
#include "server/http/rate_limiter.hpp"

namespace tw::server {

struct RouterOptions {
    double rate_per_second = 20;  // per login; 0 turns it off
    double rate_burst = 40;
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
    RateLimiter limiter_;
};

HttpResponse json_response(int status, const Json& body);

}  // namespace tw::server
