#pragma once
// The real game server for client tests: in this process, on a thread of its
// own, on a free loopback port, with a temporary database and a manual clock.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/app.hpp"
#include "server/app/clock.hpp"
#include "server/app/server_app.hpp"

namespace tw::test {

// Frames of no length until `done()` holds or `timeout_s` of real time pass:
// the server answers on its own thread, in real time.
template <class Done>
bool pump_frames(App& app, Done done, double timeout_s = 10.0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        app.frame(0);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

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
