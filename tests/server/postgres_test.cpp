// Several server processes on one PostgreSQL database: they give the same
// answers as one, a resource is spent once whichever process is asked,
// work that falls due is done once, and a killed process loses nothing it
// answered while the other goes on serving.

#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>
#include <vector>

#include "server/db/schema.hpp"
#include "tests/server/postgres_fixture.hpp"

namespace tw::server::test {
namespace {

#ifdef TW_SERVER_BINARY

// Each test has its own PostgreSQL server with one database, "world", that its server processes
// share. The helpers either talk to a process over HTTP or go straight to the database, which sets
// up or checks state without any process taking part.
class PostgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only a machine without PostgreSQL skips; one that has it must run it.
        if (!pg_.installed()) GTEST_SKIP() << pg_.unavailable();
        ASSERT_EQ(pg_.unavailable(), "");
        db_ = pg_.create_database("world");
        // The test reads the game rules itself to work out what the servers should have charged
        // and created.
        std::string err = rules_.load_file(std::string(TW_SOURCE_DIR) + "/data/game.json");
        ASSERT_EQ(err, "");
    }

    // A server process on the shared database, started; its port in
    // `port` once it serves.
    std::unique_ptr<ChildServer> spawn() {
        // Port 0 lets each process take a free port of its own, which the caller reads from the
        // first line it prints. All processes get the same database and the same seed.
        return std::make_unique<ChildServer>(std::vector<std::string>{
            "--listen", "127.0.0.1:0", "--db", db_, "--seed", "5", "--threads", "4",
            "--rate-limit", "0", "--network-rate-limit", "0", "--new-players-per-hour", "0",
            "--new-players-per-second", "0"});
    }
    // Reads the port before returning, so two launches in a row start one after the other. A test
    // that wants overlapping starts calls spawn twice and reads the ports afterwards.
    std::unique_ptr<ChildServer> launch(uint16_t& port) {
        auto s = spawn();
        port = ChildServer::port_from(s->first_line());
        return s;
    }
    // Opens a connection of its own, so the answer is what the database holds and not what a
    // server process says.
    int64_t count(const char* sql) {
        Db db;
        EXPECT_EQ(db.open(db_), "");
        return db.scalar(sql, -1);
    }

    // The same device name gives the same player on either process. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    Player login(uint16_t port, const std::string& device) {
        ClientResponse r = http_request(port, "POST", "/api/auth/guest",
                                        Json{{"deviceId", device_id(device)}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return {json::str(r.json, "token"), json::str(r.json, "playerId")};
    }

    // A city with room to spend: town hall 3, barracks 1, full stores.
    void equip(const Player& p) {
        // Used as a subquery in the building updates and as the id in the city update, so all
        // three statements reach the one city of this player.
        std::string city = "(SELECT id FROM cities WHERE player_id = " + p.id + ")";
        run_sql(db_, ("UPDATE buildings SET level = 3 WHERE type = 'townHall' AND city_id = " +
                      city + "; UPDATE buildings SET level = 1 WHERE type = 'barracks' AND city_id = " +
                      city + "; UPDATE cities SET wood = 2000, stone = 2000, gold = 2000 WHERE id = " +
                      city)
                         .c_str());
    }

    TestPostgres pg_;
    std::string db_;
    Rules rules_;
};

TEST_F(PostgresTest, TwoProcessesMakeOneWorldSpendOnceAndPollsSeeWholeCommands) {
    // Started together on an empty database: one schema, one world.
    auto a = spawn();
    auto b = spawn();
    // Read only after both processes were spawned, so that their first starts on the empty
    // database can overlap.
    uint16_t pa = ChildServer::port_from(a->first_line());
    uint16_t pb = ChildServer::port_from(b->first_line());
    ASSERT_NE(pa, 0);
    ASSERT_NE(pb, 0);
    EXPECT_EQ(count("SELECT version FROM schema_version"), SCHEMA_VERSION);
    EXPECT_EQ(count("SELECT COUNT(*) FROM schema_version"), 1);
    // Had each process made its own world, there would be twice as many camps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM camps"), rules_.camp_count);
    EXPECT_EQ(count("SELECT COUNT(*) FROM citadel"), 1);

    // One world: a login on one process is known to the other.
    Player p = login(pa, "pg-racer");
    // The token was issued by the first process, so the second can accept it only if logins are
    // shared between them.
    ClientResponse seen = http_request(pb, "GET", "/api/me/state", {}, p.token);
    ASSERT_EQ(seen.status, 200);
    EXPECT_EQ(json::str(json::object(seen.json, "player"), "id"), p.id);
    EXPECT_EQ(login(pb, "pg-racer").id, p.id);
    equip(p);

    std::atomic<int> builds{0}, trains{0}, refused{0}, torn{0}, bad{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> commands, pollers;
    // Six workers, the odd ones on pa and the even ones on pb, make four rounds each: 24 build and
    // 24 train orders for one player. One build and five trainings may succeed; the other 42
    // orders should be refused with 409. Any other status counts as bad.
    for (int w = 0; w < 6; ++w)
        commands.emplace_back([&, w] {
            uint16_t port = w % 2 ? pa : pb;
            for (int i = 0; i < 4; ++i) {
                ClientResponse r = http_request(port, "POST", "/api/city/build",
                                                R"({"building":"townHall"})", p.token);
                (r.status == 200 ? builds : r.status == 409 ? refused : bad)++;
                r = http_request(port, "POST", "/api/city/train",
                                 R"({"troop":"spearmen","count":5})", p.token);
                (r.status == 200 ? trains : r.status == 409 ? refused : bad)++;
            }
        });
    // One poller per process, each reusing its connection, reads the state for as long as orders
    // are running.
    for (uint16_t port : {pa, pb})
        pollers.emplace_back([&, port] {
            HttpConnection conn(port);
            while (!done.load()) {
                ClientResponse r = conn.request("GET", "/api/me/state", {}, p.token);
                if (r.status != 200) {
                    bad++;
                    continue;
                }
                // What is left plus what the visible orders cost must make up the 2000 given by
                // equip. An answer showing the payment without the order, or the order without the
                // payment, breaks the sum. The tolerance only absorbs floating-point rounding.
                if (std::abs(2000 - wood_committed(r.json, rules_) - wood_of(r.json)) > 1e-6) torn++;
            }
        });
    for (auto& t : commands) t.join();
    // Set after the command threads have ended, so the pollers cover the whole run of orders.
    done = true;
    for (auto& t : pollers) t.join();

    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "a poll saw a command half done";
    EXPECT_EQ(builds.load(), 1) << "one construction, whichever process was asked";
    EXPECT_EQ(trains.load(), 5) << "a queue of five across both processes";
    // With everything at rest, both processes must give the same account of the stores and the
    // queue.
    for (uint16_t port : {pa, pb}) {
        Json s = http_request(port, "GET", "/api/me/state", {}, p.token).json;
        EXPECT_DOUBLE_EQ(wood_of(s), 2000 - wood_committed(s, rules_));
        // The queue counts orders, not soldiers: five entries of five spearmen each.
        EXPECT_EQ(json::list(json::object(s, "city"), "trainingQueue").size(), 5u);
    }
}

TEST_F(PostgresTest, AMarchThatArrivedIsFoughtOnceWhileBothProcessesPoll) {
    uint16_t pa = 0, pb = 0;
    auto a = launch(pa);
    auto b = launch(pb);
    Player p = login(pa, "pg-raider");
    // Troops are written straight to the database, so the army need not be trained first.
    run_sql(db_, ("UPDATE cities SET spearmen = 500, cavalry = 500, archers = 500 WHERE player_id = " +
                  p.id)
                     .c_str());
    ClientResponse sent = http_request(
        pa, "POST", "/api/attack",
        R"({"targetType":"camp","targetId":"camp-1","troops":{"spearmen":500,"cavalry":500,"archers":500}})",
        p.token);
    ASSERT_EQ(sent.status, 200) << sent.body;
    // The march has arrived: now both processes see it due at once.
    run_sql(db_, "UPDATE marches SET departs_at = departs_at - 3600000, arrives_at = arrives_at - "
                 "3600000");

    // Four polls go to each process, and each of them may find the march due. The battle must
    // still be fought by only one.
    std::atomic<int> bad{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < 8; ++i)
        pollers.emplace_back([&, i] {
            ClientResponse r =
                http_request(i % 2 ? pa : pb, "GET", "/api/me/state", {}, p.token);
            if (r.status != 200) bad++;
        });
    for (auto& t : pollers) t.join();
    EXPECT_EQ(bad.load(), 0);
    // Reports are read from one process and the march from the other, so the result has to be
    // shared whichever process settled it.
    Json reports = http_request(pb, "GET", "/api/reports", {}, p.token).json;
    EXPECT_EQ(json::list(reports, "reports").size(), 1u) << "one battle, one report";
    Json s = http_request(pa, "GET", "/api/me/state", {}, p.token).json;
    ASSERT_EQ(json::list(s, "marches").size(), 1u);
    EXPECT_EQ(json::str(json::list(s, "marches")[0], "phase"), "returning");

    // With nobody asking, the processes' timers bring it home: once.
    run_sql(db_, "UPDATE marches SET returns_at = arrives_at + 1");
    // The return time set above lies one millisecond after an arrival that was moved back an hour,
    // so it is already past. No request is made during this pause; the timers alone have to act
    // within 1.5 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    s = http_request(pb, "GET", "/api/me/state", {}, p.token).json;
    EXPECT_TRUE(json::list(s, "marches").empty());
    // Above zero shows that survivors were credited. Of 500 sent, no more than 500 can return;
    // with 300 survivors, for example, a second crediting would give 600 and fail.
    int64_t home = json::integer(json::object(json::object(s, "city"), "troops"), "spearmen");
    EXPECT_GT(home, 0);
    EXPECT_LE(home, 500)        << "the survivors came home once";
}

TEST_F(PostgresTest, AKilledProcessLosesNoAnsweredWriteAndTheOtherServesOn) {
    uint16_t pa = 0, pb = 0;
    auto a = launch(pa);
    auto b = launch(pb);
    constexpr int CLIENTS = 6;
    std::vector<Player> players;
    // Even clients log in on pb and odd ones on pa, three on each, and the client threads below
    // keep to the same split.
    for (int c = 0; c < CLIENTS; ++c) players.push_back(login(c % 2 ? pa : pb, "pg-kill-" + std::to_string(c)));

    // Each client renames its player again and again, counting up; the last
    // name it was answered for must be stored, or a later one.
    std::vector<std::atomic<int>> acked(CLIENTS);
    std::atomic<bool> killed{false}, stop{false};
    std::atomic<int> b_failures_after_kill{0}, b_after_kill{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c)
        clients.emplace_back([&, c] {
            uint16_t port = c % 2 ? pa : pb;
            for (int n = 1; !stop.load(); ++n) {
                ClientResponse r =
                    http_request(port, "POST", "/api/me/name",
                                 Json{{"name", "w" + std::to_string(n)}}.dump(),
                                 players[static_cast<size_t>(c)].token);
                if (r.status == 200) acked[static_cast<size_t>(c)] = n;
                // The flag is read after the answer came, so a request under way during the kill
                // is held to the same standard as later ones.
                if (port == pb && killed.load()) {
                    b_after_kill++;
                    if (r.status != 200) b_failures_after_kill++;
                }
                if (port == pa && r.status != 200) break;  // its server is gone
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // SIGKILL cannot be caught, so the process gets no chance to finish or store anything. The 600
    // ms before it let answered writes build up, and the 600 ms after it let the other process
    // prove itself.
    EXPECT_EQ(a->stop_with(SIGKILL), -1);
    killed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    stop = true;
    for (auto& t : clients) t.join();

    EXPECT_GT(b_after_kill.load(), 0);
    EXPECT_EQ(b_failures_after_kill.load(), 0) << "the other process served on";
    for (int c = 0; c < CLIENTS; ++c) {
        // Clients of the killed process are checked through pb too, the only one left to ask.
        Json s = http_request(pb, "GET", "/api/me/state", {}, players[static_cast<size_t>(c)].token).json;
        std::string name = json::str(json::object(s, "player"), "name");
        // Looks for the "w" at position 0 only. This must hold before the digits after it are read
        // as a number.
        ASSERT_EQ(name.rfind('w', 0), 0u) << name;
        // A later name is allowed because a rename may be stored and its answer lost in the kill.
        // If 41 was the last one answered, w41 and w42 pass, while w40 means an answered write was
        // lost.
        EXPECT_GE(std::atoi(name.c_str() + 1), acked[static_cast<size_t>(c)].load())
            << "client " << c << " was answered for a later name";
        // Without a single answered rename the comparison above would be against 0 and prove
        // nothing.
        EXPECT_GT(acked[static_cast<size_t>(c)].load(), 0);
    }
}

#endif

}  // namespace
}  // namespace tw::server::test
