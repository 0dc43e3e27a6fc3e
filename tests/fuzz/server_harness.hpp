#pragma once
// The server's routes as the fuzz targets of the server drive them: the
// shipped rules, a game over a scratch database on a manual clock, the
// router with its rate limits off, and one guest logged in.

#include <memory>
#include <string>

#include "server/app/clock.hpp"
#include "server/game/game.hpp"
#include "server/http/router.hpp"

namespace tw::fuzz {

class ServerHarness {
  public:
    static ServerHarness& get();

    // The request as the listener hands it over, with the guest's login
    // unless `login` is false.
    server::HttpResponse handle(std::string method, std::string target, std::string body,
                                bool login = true);

    server::ManualClock clock{1'800'000'000'000};
    std::unique_ptr<server::Game> game;
    std::unique_ptr<server::Router> router;
    std::string token;

  private:
    ServerHarness();
};

}  // namespace tw::fuzz
