#pragma once
// The real game server for client tests: in this process, on a thread of its
// own, on a free loopback port, with a temporary database and a manual clock.

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/app/clock.hpp"
#include "server/app/server_app.hpp"

namespace tw::test {

class LocalGameServer {
  public:
    static constexpr int64_t START_MS = 1'800'000'000'000;

    // `new_player_limits` off lets one process make any number of players
    // (the screen catalogue makes a new one for every look); the client's
    // end-to-end tests keep the server's defaults.
    explicit LocalGameServer(bool new_player_limits = true);
    ~LocalGameServer();
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    bool ok() const { return app_ != nullptr; }
    const std::string& error() const { return error_; }
    // The client's base address, "http://127.0.0.1:PORT/api".
    std::string base_url() const;
    server::ManualClock& clock() { return clock_; }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    server::ManualClock clock_{START_MS};
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
    std::string error_;
};

}  // namespace tw::test
