#pragma once
// An in-process game server on a free loopback port, with its own database
// in a temporary folder and a manual clock the test moves forward.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/app/server_app.hpp"
#include "server/tools/http_client.hpp"

namespace tw::server::test {

struct Player {
    std::string token;
    std::string id;
};

// A temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The rules document of the source tree with changes applied to it.
std::string rules_with(const std::function<void(Json&)>& change);

class ServerFixture : public ::testing::Test {
protected:
    static constexpr int64_t START_MS = 1'700'000'000'000;

    ServerFixture();
    ~ServerFixture() override;

    // Starts (or restarts, keeping the database) the server with options_
    // (a fixed seed, no rate limit, two threads) or with changed ones.
    void start() { start(options_); }
    void start(ServerOptions options);
    void stop();
    // Writes a changed rules document and uses it from the next start.
    void use_rules(const std::function<void(Json&)>& change);

    uint16_t port() const { return app_->port(); }
    void advance(double seconds) { clock_.advance_s(seconds); }
    int64_t now_ms() { return clock_.now_ms(); }

    Player login(const std::string& device, const std::string& name = {});
    ClientResponse get(const std::string& path, const Player& p);
    ClientResponse post(const std::string& path, const Json& body, const Player& p);
    ClientResponse post_raw(const std::string& path, const std::string& body, const Player& p);
    Json state(const Player& p);

    // Runs SQL-level setup straight in the game, as one transaction (troops
    // and resources a test needs without minutes of play).
    void with_game(const std::function<void(Ctx&)>& fn);
    void give_troops(const Player& p, int64_t spearmen, int64_t cavalry, int64_t archers);
    void give_resources(const Player& p, double wood, double stone, double gold);
    void set_levels(const Player& p, const std::map<std::string, int64_t>& levels);
    void drop_shield(const Player& p);

    TempDir dir_;
    ManualClock clock_{START_MS};
    ServerOptions options_;
    std::unique_ptr<ServerApp> app_;
    std::thread thread_;
};

// Level of a building in a state document.
int64_t level_of(const Json& state, const std::string& type);
Json building_of(const Json& state, const std::string& type);

}  // namespace tw::server::test
