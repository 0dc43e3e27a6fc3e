// Constructions, production, storage and training.

#include <atomic>
#include <thread>
#include <vector>

#include "core/formulas.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Checks a city's constructions, production, storage and troop training through the HTTP API. A
// test usually prepares the city with set_levels and give_resources, posts an order, moves the
// test clock with advance and reads the state again to see what has come due. Expected costs,
// times and rates are computed with Formulas from the definitions the running server uses, so the
// server must be started before def is called; SetUp does that.
class CityTest : public ServerFixture {
  protected:
    void SetUp() override { start(); }

    Json def(const std::string& id) { return app_->game().rules().building(id); }
    Json resources(const Player& p) {
        return json::object(json::object(state(p), "city"), "resources");
    }
    ClientResponse build(const Player& p, const std::string& type) {
        return post("/city/build", {{"building", type}}, p);
    }
};

TEST_F(CityTest, ConstructionSpendsTheCostAndFinishesAfterItsTime) {
    Player p = login("builder");
    ResourceAmounts cost = Formulas::building_cost(def("lumberMill"), 1);
    int64_t secs = Formulas::build_time_seconds(def("lumberMill"), 1);
    ClientResponse r = build(p, "lumberMill");
    ASSERT_EQ(r.status, 200) << r.body;
    // Build times are in seconds and timestamps in milliseconds, hence the factor of 1000. The
    // equality is exact because the clock moves only when the test advances it.
    EXPECT_EQ(json::integer(r.json, "upgradeEndsAt"), now_ms() + secs * 1000);

    Json s = state(p);
    EXPECT_EQ(json::integer(building_of(s, "lumberMill"), "upgradeEndsAt"), now_ms() + secs * 1000);
    // The price is taken at once, but the level stays at 0 until the construction ends.
    EXPECT_EQ(level_of(s, "lumberMill"), 0);
    EXPECT_DOUBLE_EQ(json::real(json::object(json::object(s, "city"), "resources"), "wood"),
                     app_->game().rules().starting_resources.wood - cost.wood);

    // Stops half a second short of the end, then goes exactly to it. The level must rise at the
    // end time itself, not only after it.
    advance(static_cast<double>(secs) - 0.5);
    EXPECT_EQ(level_of(state(p), "lumberMill"), 0);
    advance(0.5);
    s = state(p);
    EXPECT_EQ(level_of(s, "lumberMill"), 1);
    EXPECT_TRUE(building_of(s, "lumberMill")["upgradeEndsAt"].is_null());
    EXPECT_DOUBLE_EQ(json::real(json::object(json::object(s, "city"), "production"), "wood"),
                     Formulas::production_per_hour(def("lumberMill"), 1));
}

TEST_F(CityTest, ProductionAccruesLazilyAndStopsAtTheCapacity) {
    Player p = login("producer");
    set_levels(p, {{"lumberMill", 1}});
    // This sets the stock rather than adding to it: the checks below count from exactly 100,
    // whatever the city started with.
    give_resources(p, 100, 100, 100);
    double per_hour = Formulas::production_per_hour(def("lumberMill"), 1);
    advance(3600);
    EXPECT_NEAR(json::real(resources(p), "wood"), 100 + per_hour, 1e-6);
    // Stone stays at 100 because only the lumber mill was given a level; the hour of production
    // must not reach the other resources.
    EXPECT_NEAR(json::real(resources(p), "stone"), 100, 1e-9);
    // A hundred more hours push wood up to the limit. The result is then the cap itself and not a
    // sum, so it can be compared without a tolerance.
    advance(3600 * 100);
    double cap = static_cast<double>(app_->game().rules().base_storage);
    EXPECT_DOUBLE_EQ(json::real(resources(p), "wood"), cap);
    // A warehouse raises the cap for all three.
    set_levels(p, {{"warehouse", 1}});
    // The capacity is the larger of the base storage and the warehouse's own figure, not the two
    // added together.
    EXPECT_DOUBLE_EQ(
        json::real(json::object(state(p), "city"), "capacity"),
        std::max(cap, static_cast<double>(Formulas::storage_capacity(def("warehouse"), 1))));
}

TEST_F(CityTest, ProductionChangesAtTheInstantAConstructionEnds) {
    Player p = login("mid-interval");
    give_resources(p, 1000, 1000, 1000);
    ASSERT_EQ(build(p, "lumberMill").status, 200);
    // Read right after the order, while the clock has not moved, so it is the stock with the cost
    // already taken.
    double after_cost = json::real(resources(p), "wood");
    int64_t secs = Formulas::build_time_seconds(def("lumberMill"), 1);
    // Nobody asks until an hour after the mill was done.
    advance(static_cast<double>(secs) + 3600);
    // Only the 3600 seconds after completion may count. Applying the new rate to the whole gap
    // would add production for the building time too, and applying the old rate would add none.
    EXPECT_NEAR(json::real(resources(p), "wood"),
                after_cost + Formulas::production_per_hour(def("lumberMill"), 1), 1e-6);
}

TEST_F(CityTest, BuildRefusalsFollowTheRules) {
    Player p = login("rules");
    // Each row gives the levels to set, the stock of each resource, the building to order and a
    // piece of the expected error text. Checking the text matters because all four refusals share
    // status 409.
    struct Case {
        std::map<std::string, int64_t> levels;
        double stock;
        std::string building;
        std::string error_part;
    } cases[] = {
        {{}, 100000, "walls", "locked"},                           // needs town hall 3 and barracks
        {{{"lumberMill", 1}}, 100000, "lumberMill", "town hall"},  // capped by town hall 1
        {{{"townHall", 25}}, 1e9, "townHall", "highest level"},
        {{}, 0, "lumberMill", "not enough resources"},
    };
    for (const Case& c : cases) {
        // The same player serves every row, so these two levels are put back first and the row's
        // own levels go on top. Otherwise town hall 25 from the third row would still be there in
        // the fourth.
        set_levels(p, {{"townHall", 1}, {"lumberMill", 0}});
        set_levels(p, c.levels);
        give_resources(p, c.stock, c.stock, c.stock);
        ClientResponse r = build(p, c.building);
        EXPECT_EQ(r.status, 409) << c.building;
        EXPECT_NE(json::str(r.json, "error").find(c.error_part), std::string::npos) << r.body;
    }
    // An unknown building or a malformed body gets 400, while a valid order that the city's
    // present state forbids gets 409 as above.
    EXPECT_EQ(build(p, "castle").status, 400);
    EXPECT_EQ(post("/city/build", {{"building", 7}}, p).status, 400);
    EXPECT_EQ(post("/city/build", Json::object(), p).status, 400);

    // One construction at a time, and not the same one twice.
    set_levels(p, {{"townHall", 3}});
    give_resources(p, 5000, 5000, 5000);
    ASSERT_EQ(build(p, "quarry").status, 200);
    // The running quarry is ordered again and the refusal says so; a different building gets the
    // other message, so the two reasons stay distinguishable.
    ClientResponse same = build(p, "quarry");
    EXPECT_EQ(same.status, 409);
    EXPECT_NE(json::str(same.json, "error").find("already"), std::string::npos);
    ClientResponse other = build(p, "lumberMill");
    EXPECT_EQ(other.status, 409);
    EXPECT_NE(json::str(other.json, "error").find("another"), std::string::npos);
}

TEST_F(CityTest, ParallelBuildsStartOneConstructionAndSpendOnce) {
    Player p = login("racer");
    give_resources(p, 1000, 1000, 1000);
    // Atomic because the threads below increment them at the same time.
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> threads;
    const char* types[] = {"lumberMill", "quarry", "townHall"};
    // Twelve threads cycle through three types, so each building is requested four times. This
    // covers both identical and different orders competing for the one construction slot. The loop
    // index is captured by value since it changes while the threads run.
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&, i] {
            ClientResponse r = build(p, types[i % 3]);
            (r.status == 200 ? accepted : refused)++;
        });
    // All threads must be joined before the counters are read, and before the locals they hold by
    // reference go out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), 11);
    Json s = state(p);
    int running = 0;
    ResourceAmounts spent;
    for (const char* t : types)
        if (!building_of(s, t)["upgradeEndsAt"].is_null()) {
            ++running;
            // The level does not change while building, so the price paid is that of the next one:
            // a lumber mill at 0 cost level 1, a town hall at 1 cost level 2.
            spent = Formulas::building_cost(def(t), level_of(s, t) + 1);
        }
    EXPECT_EQ(running, 1);
    // The stock must be short by one price only. Production cannot blur the figure, as the clock
    // has not been advanced.
    EXPECT_DOUBLE_EQ(json::real(json::object(json::object(s, "city"), "resources"), "wood"),
                     1000 - spent.wood);
}

TEST_F(CityTest, TrainingQueuesBatchesThatJoinTheTroops) {
    Player p = login("trainer");
    EXPECT_EQ(post("/city/train", {{"troop", "spearmen"}, {"count", 5}}, p).status,
              409);  // no barracks
    set_levels(p, {{"townHall", 2}, {"barracks", 1}});
    give_resources(p, 2000, 2000, 2000);
    for (const Json& bad :
         {Json{{"troop", "spearmen"}, {"count", 0}}, Json{{"troop", "spearmen"}, {"count", 51}},
          Json{{"troop", "dragons"}, {"count", 1}}, Json{{"troop", "spearmen"}, {"count", "5"}},
          Json{{"troop", "spearmen"}}})
        EXPECT_EQ(post("/city/train", bad, p).status, 400) << bad.dump();

    const Rules& rules = app_->game().rules();
    // Index 0 is spearmen and index 1 cavalry, the fixed order of the troops array.
    const TroopStats& spear = rules.troops[0];
    const TroopStats& cav = rules.troops[1];
    ASSERT_EQ(post("/city/train", {{"troop", "spearmen"}, {"count", 10}}, p).status, 200);
    // A count written as 2.0 is accepted, unlike the string "5" refused above.
    ASSERT_EQ(post("/city/train", {{"troop", "cavalry"}, {"count", 2.0}}, p).status,
              200);  // a whole number
    Json s = state(p);
    Json queue = json::list(json::object(s, "city"), "trainingQueue");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(json::str(queue[0], "troop"), "spearmen");
    EXPECT_EQ(json::integer(queue[0], "count"), 10);
    EXPECT_EQ(json::integer(queue[1], "count"), 2);
    // Batches train one after the other: the second starts when the first ends, so its end time is
    // the first end plus its own duration. Each duration is the time per troop multiplied by the
    // count.
    int64_t first_end = now_ms() + spear.train_seconds * 10 * 1000;
    EXPECT_EQ(json::integer(queue[0], "endsAt"), first_end);
    EXPECT_EQ(json::integer(queue[1], "endsAt"), first_end + cav.train_seconds * 2 * 1000);
    // Both batches are already paid for, including the one that has not begun training.
    EXPECT_DOUBLE_EQ(json::real(json::object(json::object(s, "city"), "resources"), "wood"),
                     2000 - 10 * spear.cost.wood - 2 * cav.cost.wood);

    // At exactly the first end time the whole batch of ten joins the troops and leaves the queue,
    // while the cavalry is still waiting.
    advance(static_cast<double>(spear.train_seconds * 10));
    s = state(p);
    EXPECT_EQ(json::integer(json::object(json::object(s, "city"), "troops"), "spearmen"), 10);
    EXPECT_EQ(json::list(json::object(s, "city"), "trainingQueue").size(), 1u);
    advance(static_cast<double>(cav.train_seconds * 2));
    s = state(p);
    EXPECT_EQ(json::integer(json::object(json::object(s, "city"), "troops"), "cavalry"), 2);
    EXPECT_TRUE(json::list(json::object(s, "city"), "trainingQueue").empty());

    // With the stock emptied, a well-formed order for a single archer is refused with 409, because
    // the body is valid and only the price cannot be met.
    give_resources(p, 0, 0, 0);
    ClientResponse broke = post("/city/train", {{"troop", "archers"}, {"count", 1}}, p);
    EXPECT_EQ(broke.status, 409);
    EXPECT_EQ(json::str(broke.json, "error"), "not enough resources");
}

}  // namespace
}  // namespace tw::server::test
