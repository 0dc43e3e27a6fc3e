// What survives a restart, in-process and as a real process that is killed.

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/db/schema.hpp"
#include "server/game/auth.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Changes a world through requests, ends the server, starts another on the same database file and
// compares what it answers. The first tests run the server in-process, with a clock moved by hand
// between stop() and start(); the later ones launch the real binary and end it with signals.
// Tokens, device ids and player ids are held by the test across the restart, and they show that
// the same player came back. A child's address must be read before the first request, because its
// port is chosen at launch.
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
    // Time moves while no server is running, so the building can only finish if the next start
    // works from the stored end of the upgrade.
    advance(10);
    start();
    Json after = state(p);  // the same token still works
    EXPECT_EQ(json::object(after, "player")["name"], "Keeper");
    EXPECT_EQ(json::str(json::object(after, "player"), "allianceTag"), "STY");
    EXPECT_EQ(level_of(after, "lumberMill"), 1);  // finished while the server was down
    EXPECT_EQ(json::object(after, "city")["x"], json::object(before, "city")["x"]);
    EXPECT_EQ(json::list(get("/alliance/chat?after=0", p).json, "messages").size(), 1u);
    // Logging in from the same device must find the stored player, not make a second one.
    EXPECT_EQ(login("keeper").id, p.id);
    // The world is made once, not again at each start.
    Json map_after = get("/map?x=25&y=25&r=50", p).json;
    EXPECT_EQ(json::list(map_after, "tiles").size(),
              json::list(json::decode(map_before).value(), "tiles").size());
}

// The clock goes forward one hour and then back two, so the second start sees a time two hours
// before the one already reported. The game time must continue from what was kept, since the ends
// of upgrades are stored as absolute times.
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

// A file written before logins expired and helps were counted per
// construction: its tokens still work, its players are not taken for idle
// guests, and the helps given still count.
TEST_F(PersistenceTest, AFileOfTheFirstVersionKeepsItsLoginsPlayersAndHelps) {
    // Clients send these raw tokens; the file holds only their SHA-256 hashes, inserted below.
    const std::string owner_token(64, 'a'), helper_token(64, 'b');
    {
        // The inner block closes this connection before start() opens the same file.
        Db db;
        ASSERT_EQ(db.open(options_.db_path), "");
        // Stops at version 1 of the schema, so the inserts below must fit the tables of that
        // version. Those without column names also depend on its column order, and must not be
        // adapted when later versions add columns.
        ASSERT_EQ(migrate(db, 1), "");
        for (const char* key : {"clock_ms", "season_start_ms"}) set_meta_int(db, key, START_MS);
        set_meta_int(db, "world_made", 1);
        db.run(
            "INSERT INTO alliances VALUES(1, 'Old Guard', 'old guard', 'OLD', '#c0392b', 'shield', "
            "?)",
            START_MS);
        // Player 1 leads the alliance and player 2 is a member. Each has the city with the same
        // id, at (3,3) and (6,6).
        for (int64_t id : {1, 2}) {
            db.run(
                "INSERT INTO players(id, device_hash, name, created_at, alliance_id, "
                "alliance_role, joined_at) "
                "VALUES(?, ?, ?, ?, 1, ?, ?)",
                id, "hash-" + std::to_string(id), id == 1 ? "Owner" : "Helper", START_MS,
                id == 1 ? "leader" : "member", START_MS);
            db.run(
                "INSERT INTO cities(id, player_id, x, y, wood, stone, gold, resources_at) "
                "VALUES(?, ?, ?, ?, 0, 0, 0, ?)",
                id, id, 3 * id, 3 * id, START_MS);
            // Every building type gets a row, at level 0 except for a town hall of level 4.
            for (const char* type : BUILDING_IDS)
                db.run("INSERT INTO buildings(city_id, type, level) VALUES(?, ?, ?)", id, type,
                       std::string(type) == "townHall" ? 4 : 0);
            db.run("INSERT INTO tokens(hash, player_id, created_at) VALUES(?, ?, ?)",
                   sha256_hex(id == 1 ? owner_token : helper_token), id, START_MS);
        }
        // The upgrade ends an hour after START_MS, so it is still running when the server starts
        // and the request for help with it is still open.
        db.run(
            "UPDATE buildings SET upgrade_ends_at = ?, upgrade_seconds = 3600 WHERE city_id = 1 "
            "AND type = 'townHall'",
            START_MS + 3'600'000);
        db.run("INSERT INTO help_requests VALUES(7, 1, 1, 1, 'townHall', 5, 1, ?)", START_MS);
        // Player 2 has already helped with request 7. This row is what helpedByMe and the refusal
        // below depend on.
        db.run("INSERT INTO helps VALUES(7, 2)");
    }
    start();
    Player owner{owner_token, "1"}, helper{helper_token, "2"};
    EXPECT_EQ(json::str(json::object(state(owner), "player"), "name"), "Owner");
    Json requests = json::list(get("/alliance", helper).json, "helpRequests");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(json::str(requests[0], "id"), "7");
    EXPECT_EQ(json::integer(requests[0], "helpsReceived"), 1);
    EXPECT_TRUE(json::boolean(requests[0], "helpedByMe"));
    // A second help from the same player is a conflict, so the old row still counts against a
    // repeat.
    EXPECT_EQ(post("/alliance/help/7", Json::object(), helper).status, 409);

    // Eight days pass and a new player joins before the old ones are asked for, so neither the
    // wait nor the new login may cost them their account or token.
    advance(8 * 24 * 3600);
    login("newcomer");
    EXPECT_EQ(state(owner)["player"]["id"], "1");
    EXPECT_EQ(state(helper)["player"]["id"], "2");
}

#ifdef TW_SERVER_BINARY

// Port 0 lets the system pick a free port, so tests running side by side do not collide. The rate
// limit of 0 lifts the limit on requests. A restart has to be given the same db to find the
// earlier world.
std::vector<std::string> child_args(const std::string& db, const std::string& scale) {
    return {"--listen", "127.0.0.1:0", "--db",         db, "--time-scale", scale,
            "--seed",   "7",           "--rate-limit", "0"};
}

TEST_F(PersistenceTest, TheBinaryPrintsItsAddressRunsAFastClockAndStopsOnSigterm) {
    // A child process runs on the real clock, which the fixture cannot move, so the scale of 1000
    // stands in for advance().
    ChildServer s(child_args(dir_.file("child.db"), "1000"));
    std::string address = s.first_line();
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    uint16_t port = s.port_from(address);
    ClientResponse login =
        http_request(port, "POST", "/api/auth/guest", R"({"deviceId":"child-device-0001"})");
    ASSERT_EQ(login.status, 200);
    std::string token = json::str(login.json, "token");
    ASSERT_EQ(
        http_request(port, "POST", "/api/city/build", R"({"building":"lumberMill"})", token).status,
        200);
    // Five game seconds are five milliseconds at this scale.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The 100 ms slept are 100 game seconds, twenty times what the building needs, which leaves
    // room for a slow machine.
    Json st = http_request(port, "GET", "/api/me/state", {}, token).json;
    EXPECT_EQ(level_of(st, "lumberMill"), 1);
    EXPECT_EQ(s.stop_with(SIGTERM), 0);
}

// A shell without job control starts background commands with SIGINT ignored, and that setting
// survives exec. The server must therefore install its own handler and not rely on the default
// action.
TEST_F(PersistenceTest, SigintStopsItEvenWhenStartedWithSigintIgnored) {
    ChildServer s(child_args(dir_.file("bg.db"), "1"), {.sigint_ignored = true});
    // Waiting for the address makes sure the server is up before the signal is sent.
    ASSERT_FALSE(s.first_line().empty());
    EXPECT_EQ(s.stop_with(SIGINT), 0);
}

TEST_F(PersistenceTest, NothingCommittedIsLostWhenTheProcessIsKilled) {
    std::string db = dir_.file("killed.db");
    std::string token, id;
    {
        ChildServer s(child_args(db, "1"));
        uint16_t port = s.port_from(s.first_line());
        ClientResponse login = http_request(port, "POST", "/api/auth/guest",
                                            R"({"deviceId":"victim-device-0001","name":"Vic"})");
        token = json::str(login.json, "token");
        id = json::str(login.json, "playerId");
        ASSERT_EQ(
            http_request(port, "POST", "/api/city/build", R"({"building":"quarry"})", token).status,
            200);
        ASSERT_EQ(http_request(port, "POST", "/api/alliances",
                               R"({"name":"Survivors","tag":"SRV"})", token)
                      .status,
                  200);
        // SIGKILL cannot be caught, so no shutdown code runs and the file stays as the last commit
        // left it. The -1 stands for a death by signal, where there is no exit status.
        EXPECT_EQ(s.stop_with(SIGKILL), -1);
    }
    ChildServer again(child_args(db, "1"));
    uint16_t port = again.port_from(again.first_line());
    Json st = http_request(port, "GET", "/api/me/state", {}, token).json;
    EXPECT_EQ(json::str(json::object(st, "player"), "id"), id);
    EXPECT_EQ(json::str(json::object(st, "player"), "allianceTag"), "SRV");
    // An end time that is still set shows that the running upgrade was kept, not just the
    // building. At scale 1 this holds as long as the restart is quicker than the upgrade.
    EXPECT_FALSE(building_of(st, "quarry")["upgradeEndsAt"].is_null());
    EXPECT_EQ(json::str(http_request(port, "POST", "/api/auth/guest",
                                     R"({"deviceId":"victim-device-0001"})")
                            .json,
                        "playerId"),
              id);
}

// Eight clients make players without pause while the server is told to stop. Each answer with
// status 200 is a promise that the player is stored, and the second server is checked against
// every one of them.
TEST_F(PersistenceTest, ASigtermUnderLoadExitsCleanlyAndLosesNoAnsweredWrite) {
    const std::string db = dir_.file("load.db"), err = dir_.file("load.err");
    std::vector<std::string> args = child_args(db, "1");
    // All clients share one address and only make new players, so these limits would otherwise
    // throttle the load.
    for (const char* unlimited :
         {"--network-rate-limit", "--new-players-per-hour", "--new-players-per-second"})
        args.insert(args.end(), {unlimited, "0"});
    std::mutex mu;
    std::vector<std::pair<std::string, std::string>> answered;  // device, player
    {
        ChildServer s(args, {.stderr_path = err});
        const uint16_t port = s.port_from(s.first_line());
        std::atomic<bool> refused{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c) {
            // c is copied because the loop changes it; everything else is captured by reference,
            // so the threads must be joined before this block ends.
            clients.emplace_back([&, c] {
                HttpConnection conn(port);
                for (int n = 0; !refused; ++n) {
                    // Client and round number make each device new, as in "load-3-17", so each
                    // request asks for a new player.
                    const std::string device =
                        device_id("load-" + std::to_string(c) + "-" + std::to_string(n));
                    ClientResponse r = conn.request("POST", "/api/auth/guest",
                                                    Json{{"deviceId", device}}.dump());
                    // Status 0 means no answer came. That player may or may not be stored, so it
                    // is not recorded, and the flag stops all the clients.
                    if (r.status == 0) {
                        refused = true;  // the server is going
                    } else if (r.status == 200) {
                        std::lock_guard lock(mu);
                        answered.emplace_back(device, json::str(r.json, "playerId"));
                    }
                }
            });
        }
        // Waits at most 500 times 10 ms, about five seconds, for 200 answers. The lock is released
        // before the sleep, or the clients could not add theirs.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mu);
                if (answered.size() >= 200) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(s.stop_with(SIGTERM), 0);
        // Ends any client that has not itself met a failed request; without it a join could wait
        // for long.
        refused = true;
        for (auto& t : clients) t.join();
    }
    // The threads are joined, so answered is read without the lock from here on. Fewer than 200
    // would mean there was hardly any load to test.
    ASSERT_GE(answered.size(), 200u);
    // Closed: the write-ahead log was folded into the database and removed.
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
    std::ifstream log_file(err);
    const std::string log((std::istreambuf_iterator<char>(log_file)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Z info  stopping on SIGTERM\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z info  stopped; the database is closed\n"), std::string::npos) << log;

    // Every player whose making was answered is there, under the same id.
    ChildServer again(args);
    HttpConnection conn(again.port_from(again.first_line()));
    for (const auto& [device, id] : answered) {
        ClientResponse r =
            conn.request("POST", "/api/auth/guest", Json{{"deviceId", device}}.dump());
        // The id is compared, not the status: a lost player would simply be made anew under
        // another id, and the login would still succeed.
        ASSERT_EQ(json::str(r.json, "playerId"), id) << device;
    }
}

// The exit status tells the kinds of failure apart: 2 for a mistake in the options, 1 for options
// that parse but cannot be carried out, such as a rules file that is not there, and 0 for help or
// version.
TEST_F(PersistenceTest, BadCommandLinesExitWithAnError) {
    EXPECT_EQ(ChildServer({"--listen", "nonsense"}).wait_exit(), 2);
    EXPECT_EQ(ChildServer({"--time-scale", "0"}).wait_exit(), 2);
    EXPECT_EQ(ChildServer({"--listen", "127.0.0.1:0", "--db", dir_.file("x.db"), "--rules",
                           dir_.file("none.json")})
                  .wait_exit(),
              1);
    EXPECT_EQ(ChildServer({"--bogus"}).wait_exit(), 2);
    EXPECT_EQ(ChildServer({"--version", "--help"}).wait_exit(), 0);
    // A bad variable ends the server just as a bad argument does, with 2.
    ChildServer env_mistake({"--listen", "127.0.0.1:0"},
                            {.env = {{"TW_SERVER_WEEK_SECONDS", "a week"}}});
    EXPECT_EQ(env_mistake.wait_exit(), 2);
    ChildServer version({"--version"});
    EXPECT_EQ(version.first_line().rfind("tarnwick-server ", 0), 0u);
    EXPECT_EQ(version.wait_exit(), 0);
}

#endif

}  // namespace
}  // namespace tw::server::test
