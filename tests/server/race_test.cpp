// Polls and commands of the same players at once: a poll reads one
// consistent snapshot (what was spent matches what was started), and work
// that falls due while many poll is settled exactly once.

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Here the contention is between threads calling one server, which the fixture starts anew for
// each test.
class RaceTest : public ServerFixture {
  protected:
    void SetUp() override { start(); }
};

// The amount of each resource a player starts with, and so the total that spending is checked
// against.
constexpr double STOCK = 5000;

TEST_F(RaceTest, PollsSeeEitherSideOfEachCommandWhileCommandsSpendOnce) {
    // Taken from the running game, so expected costs follow the same rules the server charges by.
    const Rules& rules = app_->game().rules();
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i) {
        Player p = login("race-" + std::to_string(i));
        set_levels(p, {{"townHall", 3}, {"barracks", 1}});
        give_resources(p, STOCK, STOCK, STOCK);
        players.push_back(p);
    }

    std::atomic<int> builds{0}, trains{0}, polls{0}, torn{0}, bad_status{0};
    std::atomic<bool> commands_done{false};
    std::vector<std::thread> threads;
    // The two workers of a player start one type apart: the first asks for lumberMill while the
    // second asks for quarry. Orders for different buildings must still compete for the player's
    // single construction.
    const char* types[] = {"lumberMill", "quarry", "goldMine", "warehouse"};
    // Adds four threads per player, two that command and then two that poll. The joins below rely
    // on this order.
    for (const Player& p : players) {
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, p, w] {
                // Two workers with eight rounds make 16 build and 16 train orders per player, far
                // more than can succeed. 409 is the expected refusal and is not counted as an
                // error.
                for (int i = 0; i < 8; ++i) {
                    ClientResponse r = post("/city/build", {{"building", types[(i + w) % 4]}}, p);
                    if (r.status == 200) builds++;
                    else if (r.status != 409) bad_status++;
                    r = post("/city/train", {{"troop", "spearmen"}, {"count", 1}}, p);
                    if (r.status == 200) trains++;
                    else if (r.status != 409) bad_status++;
                }
            });
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, p] {
                // Runs until the flag is set, which happens only after the command threads are
                // joined. Joining in plain order would wait forever on the first poller.
                while (!commands_done.load()) {
                    ClientResponse r = get("/me/state", p);
                    if (r.status != 200) {
                        bad_status++;
                        continue;
                    }
                    polls++;
                    // Wood left plus the cost of the work shown must equal the starting stock in
                    // each single answer. A difference means that the answer mixed the state
                    // before a command with the state after it.
                    if (std::abs(STOCK - wood_committed(r.json, rules) - wood_of(r.json)) > 1e-6)
                        torn++;
                }
            });
    }
    // The command threads come first in each player's group of four.
    for (size_t i = 0; i < threads.size(); ++i)
        if (i % 4 < 2) threads[i].join();
    commands_done = true;
    for (size_t i = 0; i < threads.size(); ++i)
        if (i % 4 >= 2) threads[i].join();

    EXPECT_EQ(bad_status.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "a poll saw a command half done";
    // Makes sure the check for torn answers ran at least once.
    EXPECT_GT(polls.load(), 0);
    // One construction and a full queue of five per player, however many tried.
    EXPECT_EQ(builds.load(), 3);
    // Fifteen of the 48 training orders succeed, five for each of the three players.
    EXPECT_EQ(trains.load(), 3 * 5);
    for (const Player& p : players) {
        // Checked again at rest, so a charge that was wrong but consistent in timing would show as
        // well.
        Json s = state(p);
        EXPECT_DOUBLE_EQ(wood_of(s), STOCK - wood_committed(s, rules));
    }
}

TEST_F(RaceTest, WorkThatFallsDueWhileManyPollIsSettledOnce) {
    Player p = login("due");
    give_resources(p, STOCK, STOCK, STOCK);
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, p).status, 200);
    // Read while the upgrade is still running, so this is the old level and the finished one must
    // be exactly one higher.
    int64_t before = level_of(state(p), "lumberMill");
    int64_t power_before = json::integer(json::object(state(p), "player"), "power");
    // Moves the clock past the end of the upgrade without a request, leaving it to the polls below
    // to find it due.
    advance(3600);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] {
            // Whichever poll settles the upgrade, all sixteen must show it finished: one level
            // more and no end time left. An old level, or a level raised twice, counts as wrong.
            ClientResponse r = get("/me/state", p);
            if (r.status != 200 || level_of(r.json, "lumberMill") != before + 1 ||
                !building_of(r.json, "lumberMill")["upgradeEndsAt"].is_null())
                wrong++;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    Json s = state(p);
    EXPECT_EQ(level_of(s, "lumberMill"), before + 1);
    // One finished upgrade is worth 100 power here, so settling it twice would show as 200 even if
    // the level were right.
    EXPECT_EQ(json::integer(json::object(s, "player"), "power"), power_before + 100);
}

TEST_F(RaceTest, APollSettlesWhatItShowsAndLeavesTheRestOfTheWorldToCommands) {
    Player raider = login("raider"), bystander = login("bystander");
    give_troops(raider, 3000, 0, 0);
    ASSERT_EQ(post("/attack",
                   {{"targetType", "camp"}, {"targetId", "camp-1"},
                    {"troops", {{"spearmen", 3000}, {"cavalry", 0}, {"archers", 0}}}},
                   raider)
                  .status,
              200);
    // Looked at beside the game: a request of the game's own would settle.
    Db db;
    ASSERT_EQ(db.open(options_.db_path), "");
    // The raider's is the only march, so the sum is 0 until its battle is fought and 1 afterwards.
    auto fought = [&] { return db.scalar("SELECT SUM(fought) FROM marches", -1); };
    // This poll of the raider comes before the arrival, so it has no battle to settle.
    int64_t arrives = json::integer(json::list(state(raider), "marches")[0], "arrivesAt");
    // The times are in milliseconds and advance takes seconds: 90000 ms still to go becomes 90 s.
    advance(static_cast<double>(arrives - now_ms()) / 1000.0);  // arrived, not yet home
    EXPECT_EQ(get("/me/state", bystander).status, 200);
    EXPECT_EQ(fought(), 0) << "another player's poll waits for nothing of the raider's";
    // The raider's own poll has to settle the battle before it answers, so the report is in this
    // very answer and the stored march changes with it.
    Json s = state(raider);
    EXPECT_EQ(json::integer(s, "unreadReports"), 1);
    EXPECT_EQ(fought(), 1);
}

}  // namespace
}  // namespace tw::server::test
