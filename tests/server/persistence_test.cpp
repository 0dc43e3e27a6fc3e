// What survives a restart, in-process and as a real process that is killed.

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

class PersistenceTest : public ServerFixture {};

TEST_F(PersistenceTest, ARestartKeepsPlayersCitiesAlliancesAndTheClock) {
    start();
    Player p = login("keeper", "Keeper");
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, p).status, 200);
    ASSERT_EQ(post("/alliances", {{"name", "Stayers"}, {"tag", "STY"}}, p).status, 200);
    ASSERT_EQ(post("/alliance/chat", {{"text", "still here"}}, p).status, 200);
    Json before = state(p);
    std::string map_before = get("/map?x=25&y=25&r=50", p).body;

    stop();
    advance(10);
    start();
    Json after = state(p);  // the same token still works
    EXPECT_EQ(json::object(after, "player")["name"], "Keeper");
    EXPECT_EQ(json::str(json::object(after, "player"), "allianceTag"), "STY");
    EXPECT_EQ(level_of(after, "lumberMill"), 1);  // finished while the server was down
    EXPECT_EQ(json::object(after, "city")["x"], json::object(before, "city")["x"]);
    EXPECT_EQ(json::list(get("/alliance/chat?after=0", p).json, "messages").size(), 1u);
    EXPECT_EQ(login("keeper").id, p.id);
    // The world is made once, not again at each start.
    Json map_after = get("/map?x=25&y=25&r=50", p).json;
    EXPECT_EQ(json::list(map_after, "tiles").size(), json::list(json::decode(map_before).value(), "tiles").size());
}

TEST_F(PersistenceTest, AClockSetBackNeverRewindsTheGame) {
    start();
    Player p = login("time");
    advance(3600);
    int64_t seen = json::integer(state(p), "serverTime");
    stop();
    clock_.advance_ms(-7200 * 1000);
    start();
    EXPECT_GE(json::integer(state(p), "serverTime"), seen);
}

#ifdef TW_SERVER_BINARY

// The real binary as a child process with its output on a pipe.
class ChildServer {
public:
    // `sigint_ignored`: start it as a shell starts a background job.
    explicit ChildServer(const std::vector<std::string>& args, bool sigint_ignored = false) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (sigint_ignored) std::signal(SIGINT, SIG_IGN);
            dup2(out[1], 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            close(out[0]);
            std::vector<char*> argv;
            std::string bin = TW_SERVER_BINARY;
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~ChildServer() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    std::string first_line() {
        char buf[256] = {};
        if (!out_ || !fgets(buf, sizeof buf, out_)) return {};
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    }
    uint16_t port_from(const std::string& address) {
        return static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    // Sends a signal and gives the exit status: -1 when a signal ended it,
    // -2 when it was still running ten seconds later (then it is killed).
    int stop_with(int sig) {
        kill(pid_, sig);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -2;
    }
    int wait_exit() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool waited_ = false;
};

std::vector<std::string> child_args(const std::string& db, const std::string& scale) {
    return {"--listen", "127.0.0.1:0", "--db", db, "--time-scale", scale, "--seed", "7", "--rate-limit", "0"};
}

TEST_F(PersistenceTest, TheBinaryPrintsItsAddressRunsAFastClockAndStopsOnSigterm) {
    ChildServer s(child_args(dir_.file("child.db"), "1000"));
    std::string address = s.first_line();
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    uint16_t port = s.port_from(address);
    ClientResponse login = http_request(port, "POST", "/api/auth/guest", R"({"deviceId":"child"})");
    ASSERT_EQ(login.status, 200);
    std::string token = json::str(login.json, "token");
    ASSERT_EQ(http_request(port, "POST", "/api/city/build", R"({"building":"lumberMill"})", token).status, 200);
    // Five game seconds are five milliseconds at this scale.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Json st = http_request(port, "GET", "/api/me/state", {}, token).json;
    EXPECT_EQ(level_of(st, "lumberMill"), 1);
    EXPECT_EQ(s.stop_with(SIGTERM), 0);
}

TEST_F(PersistenceTest, SigintStopsItEvenWhenStartedWithSigintIgnored) {
    ChildServer s(child_args(dir_.file("bg.db"), "1"), true);
    ASSERT_FALSE(s.first_line().empty());
    EXPECT_EQ(s.stop_with(SIGINT), 0);
}

TEST_F(PersistenceTest, NothingCommittedIsLostWhenTheProcessIsKilled) {
    std::string db = dir_.file("killed.db");
    std::string token, id;
    {
        ChildServer s(child_args(db, "1"));
        uint16_t port = s.port_from(s.first_line());
        ClientResponse login = http_request(port, "POST", "/api/auth/guest", R"({"deviceId":"victim","name":"Vic"})");
        token = json::str(login.json, "token");
        id = json::str(login.json, "playerId");
        ASSERT_EQ(http_request(port, "POST", "/api/city/build", R"({"building":"quarry"})", token).status, 200);
        ASSERT_EQ(http_request(port, "POST", "/api/alliances", R"({"name":"Survivors","tag":"SRV"})", token).status, 200);
        EXPECT_EQ(s.stop_with(SIGKILL), -1);
    }
    ChildServer again(child_args(db, "1"));
    uint16_t port = again.port_from(again.first_line());
    Json st = http_request(port, "GET", "/api/me/state", {}, token).json;
    EXPECT_EQ(json::str(json::object(st, "player"), "id"), id);
    EXPECT_EQ(json::str(json::object(st, "player"), "allianceTag"), "SRV");
    EXPECT_FALSE(building_of(st, "quarry")["upgradeEndsAt"].is_null());
    EXPECT_EQ(json::str(http_request(port, "POST", "/api/auth/guest", R"({"deviceId":"victim"})").json, "playerId"), id);
}

TEST_F(PersistenceTest, BadCommandLinesExitWithAnError) {
    EXPECT_EQ(ChildServer({"--listen", "nonsense"}).wait_exit(), 2);
    EXPECT_EQ(ChildServer({"--time-scale", "0"}).wait_exit(), 2);
    EXPECT_EQ(ChildServer({"--listen", "127.0.0.1:0", "--db", dir_.file("x.db"), "--rules", dir_.file("none.json")})
                  .wait_exit(),
              1);
    EXPECT_EQ(ChildServer({"--help"}).wait_exit(), 0);
}

#endif

}  // namespace
}  // namespace tw::server::test
