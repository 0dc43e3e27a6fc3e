/*
 * Runs the game server for tests in two ways: inside the test process on a thread of its own, or
 * as a child process started from the real binary. In the first way the constructor prepares
 * options_, start() builds the app from them and runs it on thread_, and stop() undoes this in
 * reverse. Requests go over real HTTP, while the setup helpers change the database through the
 * game's own run(). The clock is manual, so game time passes only when a test advances it. The
 * functions at the end read values out of state documents.
 */
#include "tests/server/server_fixture.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include "core/formulas.hpp"
#include "server/game/city.hpp"
#include "tests/server/postgres_fixture.hpp"

namespace tw::server::test {

TempDir::TempDir() {
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("tw_server_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which matters in a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string rules_with(const std::function<void(Json&)>& change) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/data/game.json");
    std::stringstream text;
    text << in.rdbuf();
    // A document that cannot be read or parsed becomes an empty object, and the change is then
    // applied to that.
    Json doc = json::decode(text.str()).value_or(Json::object());
    change(doc);
    return doc.dump();
}

ServerFixture::ServerFixture() {
    options_.host = "127.0.0.1";
    options_.port = 0;
    options_.db_path = dir_.file("game.db");
    if (std::getenv("TW_SERVER_TEST_POSTGRES")) {
        postgres_ = std::make_unique<TestPostgres>();
        // When PostgreSQL is not available the path set above stays, and the test runs on the
        // SQLite file.
        if (postgres_->unavailable().empty()) options_.db_path = postgres_->create_database("game");
    }
    options_.seed = 42;
    // Tests log in many players from one loopback address; the limits are
    // tried by tests of their own.
    options_.rate_limit = 0;
    options_.network_rate_limit = 0;
    options_.new_players_per_hour = 0;
    options_.new_players_per_second = 0;
    options_.recoveries_per_network_minute = 0;
    options_.recoveries_per_second = 0;
    options_.threads = 2;
    // The test moves the clock; requests settle what it brought due.
    options_.world_timer_ms = 0;
}

// The thread has to be joined before the members go: destroying a std::thread that is still
// joinable ends the program.
ServerFixture::~ServerFixture() { stop(); }

// May be called again within a test. The database path always comes from options_, so a restarted
// server finds the world of the one before.
void ServerFixture::start(ServerOptions options) {
    stop();
    // Always loopback, a free port and this test's own database.
    options.host = "127.0.0.1";
    options.port = 0;
    options.db_path = options_.db_path;
    options.world_timer_ms = 0;
    // A rules path in the caller's options wins; otherwise the one set by use_rules() is taken.
    if (options.rules_path.empty()) options.rules_path = options_.rules_path;
    std::string error;
    app_ = ServerApp::start(options, clock_, error);
    // On failure this leaves only start() itself, so no thread is ever started on a null app_.
    ASSERT_TRUE(app_) << error;
    thread_ = std::thread([this] { app_->run(); });
}

// The order matters: the thread works inside app_, so it must have ended before app_ is destroyed.
// Without a running server this does nothing, so start() and the destructor can both call it
// freely.
void ServerFixture::stop() {
    if (!app_) return;
    app_->stop();
    if (thread_.joinable()) thread_.join();
    app_.reset();
}

void ServerFixture::use_rules(const std::function<void(Json&)>& change) {
    options_.rules_path = dir_.file("rules.json");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server reads it.
    std::ofstream(options_.rules_path) << rules_with(change);
}

// Pads to 16 characters with underscores: "strong" gives "device-strong" with 13 characters, then
// three underscores. Longer labels are not cut.
std::string device_id(const std::string& label) {
    std::string id = "device-" + label;
    while (id.size() < 16) id += '_';
    return id;
}

Player ServerFixture::login(const std::string& device, const std::string& name) {
    Json body = {{"deviceId", device_id(device)}};
    if (!name.empty()) body["name"] = name;
    ClientResponse r = http_request(port(), "POST", "/api/auth/guest", body.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return {json::str(r.json, "token"), json::str(r.json, "playerId")};
}

ClientResponse ServerFixture::get(const std::string& path, const Player& p) {
    return http_request(port(), "GET", "/api" + path, {}, p.token);
}

ClientResponse ServerFixture::post(const std::string& path, const Json& body, const Player& p) {
    return http_request(port(), "POST", "/api" + path, body.dump(), p.token);
}

ClientResponse ServerFixture::post_raw(const std::string& path, const std::string& body,
                                       const Player& p) {
    return http_request(port(), "POST", "/api" + path, body, p.token);
}

Json ServerFixture::state(const Player& p) {
    ClientResponse r = get("/me/state", p);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json;
}

// Has to return void, because ASSERT_EQ leaves the function with a plain return.
void ServerFixture::with_game(const std::function<void(Ctx&)>& fn) {
    Reply r = app_->game().run([&](Ctx& ctx) {
        fn(ctx);
        return ok();
    });
    ASSERT_EQ(r.status, 200);
}

// Sets the counts rather than adding to them: a second call with ten spearmen leaves ten, not
// twenty. The power is refreshed in the same run, so rankings match the new troops.
void ServerFixture::give_troops(const Player& p, int64_t s, int64_t c, int64_t a) {
    with_game([&](Ctx& ctx) {
        ctx.db.run("UPDATE cities SET spearmen = ?, cavalry = ?, archers = ? WHERE player_id = ?",
                   s, c, a, std::stoll(p.id));
        refresh_power(ctx, std::stoll(p.id));
    });
}

// resources_at moves to the current time along with the amounts, so that they count as the stock
// of this moment and not of an earlier one.
void ServerFixture::give_resources(const Player& p, double w, double s, double g) {
    with_game([&](Ctx& ctx) {
        ctx.db.run(
            "UPDATE cities SET wood = ?, stone = ?, gold = ?, resources_at = ? WHERE player_id = ?",
            w, s, g, ctx.now, std::stoll(p.id));
    });
}

// Only rows that exist are changed; a type the city has no row for is passed over silently. Unlike
// give_troops(), this does not refresh the power.
void ServerFixture::set_levels(const Player& p, const std::map<std::string, int64_t>& levels) {
    with_game([&](Ctx& ctx) {
        for (const auto& [type, level] : levels)
            ctx.db.run(
                "UPDATE buildings SET level = ? WHERE type = ? AND city_id = (SELECT id FROM "
                "cities WHERE player_id = ?)",
                level, type, std::stoll(p.id));
    });
}

void ServerFixture::drop_shield(const Player& p) {
    with_game([&](Ctx& ctx) {
        ctx.db.run("UPDATE players SET shield_until = 0 WHERE id = ?", std::stoll(p.id));
    });
}

#ifdef TW_SERVER_BINARY

ChildServer::ChildServer(const std::vector<std::string>& args, ChildLaunch launch) {
    int out[2];
    // When the pipe fails, pid_ stays -1 and out_ null: first_line() then returns an empty string
    // and the destructor has nothing to end.
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // An ignored signal stays ignored across execv, whereas a handler would be reset.
        if (launch.sigint_ignored) std::signal(SIGINT, SIG_IGN);
        if (launch.max_open_files > 0) {
            // Soft and hard limit are set together, so an unprivileged server cannot raise its own
            // limit again.
            rlimit lim{static_cast<rlim_t>(launch.max_open_files),
                       static_cast<rlim_t>(launch.max_open_files)};
            setrlimit(RLIMIT_NOFILE, &lim);
        }
        dup2(out[1], 1);
        int err = launch.stderr_path.empty()
                      ? open("/dev/null", O_WRONLY)
                      : open(launch.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        for (const auto& [name, value] : launch.env) setenv(name.c_str(), value.c_str(), 1);
        // Only the standard streams go to the server.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        std::vector<char*> argv;
        // argv holds bare pointers into bin and copy, so both strings and vector must stay alive
        // and unchanged until execv.
        std::string bin = TW_SERVER_BINARY;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // While the parent held a write end, reading would never reach the end of the output, even
    // after the child had gone.
    close(out[1]);
    out_ = fdopen(out[0], "r");
}

ChildServer::~ChildServer() {
    // Once the child has been waited for, its number may belong to another process, so no signal
    // may go to it.
    if (pid_ > 0 && !waited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
}

// Blocks until a line or the end of the output arrives. A line over 255 characters comes back in
// pieces over several calls.
std::string ChildServer::first_line() {
    char buf[256] = {};
    if (!out_ || !fgets(buf, sizeof buf, out_)) return {};
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

uint16_t ChildServer::port_from(const std::string& address) {
    return static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

int ChildServer::stop_with(int sig) {
    kill(pid_, sig);
    int status = 0;
    // 1000 polls 10 ms apart make the ten seconds. After -2 waited_ is still false, which leaves
    // the killing to the destructor.
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            waited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -2;
}

// Waits without a time limit, so the child must already be on its way to exit.
int ChildServer::wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ChildServer::cpu_seconds() const {
    // Fields 14 and 15 of /proc/PID/stat, after the command in parentheses.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command may itself contain spaces and parentheses, so only the last closing one marks
    // its end.
    size_t close_paren = text.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(close_paren + 2));
    std::string skip;
    // The text now begins at field 3, so eleven words are skipped to reach field 14.
    for (int i = 3; i < 14; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    // Both values are in clock ticks: 150 and 50 ticks at 100 per second make 2 seconds.
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

#endif

Json building_of(const Json& state, const std::string& type) {
    for (const Json& b : json::list(json::object(state, "city"), "buildings"))
        if (json::str(b, "type") == type) return b;
    return Json::object();
}

int64_t level_of(const Json& state, const std::string& type) {
    return json::integer(building_of(state, type), "level");
}

}  // namespace tw::server::test

namespace tw::server::test {

double wood_of(const Json& state) {
    return json::real(json::object(json::object(state, "city"), "resources"), "wood");
}

double wood_committed(const Json& state, const Rules& rules) {
    const Json city = json::object(state, "city");
    double spent = 0;
    // A building under construction still shows its old level, so one at level 3 counts the cost
    // of level 4.
    for (const Json& b : json::list(city, "buildings"))
        if (!b["upgradeEndsAt"].is_null())
            spent += Formulas::building_cost(rules.building(json::str(b, "type")),
                                             json::integer(b, "level") + 1)
                         .wood;
    // The cost of a single unit is rounded down before it is multiplied: 10.5 wood for a batch of
    // 4 counts as 40, not 42.
    for (const Json& q : json::list(city, "trainingQueue"))
        spent += std::floor(rules.troops[0].cost.wood) *
                 static_cast<double>(json::integer(q, "count"));
    return spent;
}

}  // namespace tw::server::test
