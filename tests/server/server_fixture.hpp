#pragma once
// An in-process game server on a free loopback port, with its own database
// in a temporary folder and a manual clock the test moves forward.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A device id the server accepts, made from a short label ("device-" and the
// label, padded): the same label always gives the same id.
std::string device_id(const std::string& label);

// The rules document of the source tree with changes applied to it.
std::string rules_with(const std::function<void(Json&)>& change);

class TestPostgres;

// With TW_SERVER_TEST_POSTGRES set in the environment, each test's database
// is one on a PostgreSQL server of its own instead of a SQLite file (tests
// that open the file themselves do not apply there).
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

    // A guest login of the device with this label (see device_id).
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
    std::unique_ptr<TestPostgres> postgres_;
    ManualClock clock_{START_MS};
    ServerOptions options_;
    std::unique_ptr<ServerApp> app_;
    std::thread thread_;
};

#ifdef TW_SERVER_BINARY

// How a ChildServer is started.
struct ChildLaunch {
    bool sigint_ignored = false;  // as a shell starts a background job
    int max_open_files = 0;       // its file descriptor limit; 0: the test's own
    std::string stderr_path{};    // where its standard error goes; "": nowhere
    std::vector<std::pair<std::string, std::string>> env{};  // variables it gets besides
};

// The real binary as a child process with its output on a pipe.
class ChildServer {
  public:
    explicit ChildServer(const std::vector<std::string>& args, ChildLaunch launch = {});
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    std::string first_line();
    static uint16_t port_from(const std::string& address);
    // Sends a signal and gives the exit status: -1 when a signal ended it,
    // -2 when it was still running ten seconds later (then it is killed).
    int stop_with(int sig);
    int wait_exit();
    // Processor time the process has used so far (user and system).
    double cpu_seconds() const;

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool waited_ = false;
};

#endif

// Level of a building in a state document.
int64_t level_of(const Json& state, const std::string& type);
Json building_of(const Json& state, const std::string& type);
// The wood of a state document's city, and the wood it shows committed: the
// construction running at its next level and every queued batch (of
// spearmen). With no production, the two always add up to what the city had.
double wood_of(const Json& state);
double wood_committed(const Json& state, const Rules& rules);

}  // namespace tw::server::test
