// The game state store against a scripted transport and a manual clock.

#include "core/state.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_data.hpp"
#include "core/net.hpp"
#include "platform/files.hpp"
#include "platform/loop.hpp"
#include "tests/support/scripted_transport.hpp"

namespace tw {
namespace {

using test::ScriptedTransport;

// The manual clock's start in Unix milliseconds. Times in the documents are written relative to
// it.
constexpr int64_t T0 = 1'800'000'000'000;

// Joins a real Net and GameState to a transport that holds each request until the test answers or
// fails it. Nothing runs in the background: time moves only through the manual clock, and an
// answer is handled inside the call that delivers it.
class GameStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loop is shared by the whole process, so it is reset before and after each test to
        // keep the manual clock and timers from carrying over.
        Loop::get().reset();
        Loop::get().use_manual_clock(T0);
        dir = std::filesystem::temp_directory_path() /
              ("tw_state_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name can come up again in a later run, so a leftover directory is
        // cleared first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // A stored login lets a refresh ask for the state at once. Without it the first request
        // would be a guest login, and the counts of sent requests in the tests would be off by
        // one.
        files::write_file_atomic((dir / "auth.json").string(), R"({"token":"t","playerId":"p"})");
        net = std::make_unique<Net>(transport, dir.string());
        state = std::make_unique<GameState>(*net);
    }
    void TearDown() override {
        // The state was built on the Net and the Net on the transport, so they are taken down in
        // the reverse order.
        state.reset();
        net.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    // A document whose resources were exact `ago_ms` before the manual now.
    static Json city_doc(int64_t ago_ms, double capacity) {
        // serverTime equals the manual clock, so the server offset is 0 and the time since
        // resourcesAt is exactly ago_ms. Production is per hour.
        return Json{{"serverTime", T0},
                    {"city",
                     {{"resources", {{"wood", 100}, {"stone", 50}, {"gold", 10}}},
                      {"resourcesAt", T0 - ago_ms},
                      {"production", {{"wood", 140}, {"stone", 120}, {"gold", 0}}},
                      {"capacity", capacity}}}};
    }

    ScriptedTransport transport;
    std::filesystem::path dir;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;
};

TEST_F(GameStateTest, LiveResourcesGrowWithProductionAndStopAtTheCap) {
    // Expected amounts are stored + production * hours, then cut to the capacity. One hour gives
    // wood 100 + 140 = 240 and stone 50 + 120 = 170. Ten hours give 1500 and 1250, which a
    // capacity of 1000 cuts to 1000 each and a capacity of 0 leaves alone. Gold has no production
    // and stays at 10.
    struct Case {
        int64_t ago_ms;
        double capacity;
        double wood, stone, gold;
    } cases[] = {
        {3'600'000, 1000, 240, 170, 10},     // one hour of production
        {36'000'000, 1000, 1000, 1000, 10},  // ten hours: capped
        {-60'000, 1000, 100, 50, 10},        // resourcesAt in the future: no negative growth
        {36'000'000, 0, 1500, 1250, 10},     // capacity 0 means no cap
    };
    for (const Case& c : cases) {
        state->apply(city_doc(c.ago_ms, c.capacity));
        ResourceAmounts live = state->live_resources();
        EXPECT_NEAR(live.wood, c.wood, 1) << c.ago_ms;
        EXPECT_NEAR(live.stone, c.stone, 1) << c.ago_ms;
        EXPECT_NEAR(live.gold, c.gold, 1) << c.ago_ms;
    }
}

TEST_F(GameStateTest, TheCapLowersAStoredAmountAboveIt) {
    // No time has passed, so the 80 can only come from cutting the stored 100 wood. The cap limits
    // the balance itself and not just its growth.
    Json doc = city_doc(0, 80);
    state->apply(doc);
    EXPECT_DOUBLE_EQ(state->live_resources().wood, 80);
    EXPECT_DOUBLE_EQ(state->live_resources().gold, 10);
}

TEST_F(GameStateTest, AffordabilityComparesCostWithTheLiveBalance) {
    // There is no production and no capacity here: the balance stays at 100, and a missing
    // capacity does not cap it at zero.
    state->apply(Json{
        {"serverTime", T0},
        {"city",
         {{"resources", {{"wood", 100}, {"stone", 100}, {"gold", 100}}}, {"resourcesAt", T0}}}});
    EXPECT_TRUE(state->can_afford(Json{{"wood", 50}, {"stone", 0}, {"gold", 20}}));
    EXPECT_TRUE(state->can_afford(Json{{"wood", 100}}));  // equal is affordable
    EXPECT_FALSE(state->can_afford(Json{{"wood", 200}}));
    // The answer marks which resources fall short, not by how much.
    EXPECT_EQ(state->missing_resources(Json{{"wood", 200}, {"stone", 10}, {"gold", 0}}),
              (Json{{"wood", true}, {"stone", false}, {"gold", false}}));
    // All three resources are listed even when the cost names none of them.
    EXPECT_EQ(state->missing_resources(Json::object()),
              (Json{{"wood", false}, {"stone", false}, {"gold", false}}));
}

TEST_F(GameStateTest, ConstructionsAndLevelsComeFromTheBuildingEntries) {
    state->apply(
        Json{{"serverTime", T0},
             {"city",
              {{"buildings", Json::array({
                                 {{"type", "townHall"}, {"level", 2.9}, {"upgradeEndsAt", nullptr}},
                                 {{"type", "quarry"}, {"level", 1}, {"upgradeEndsAt", T0 + 20'000}},
                                 {{"level", 4}},  // no type: ignored
                                 "junk",
                                 {{"type", "walls"}, {"level", 1}, {"upgradeEndsAt", T0 - 5}},
                                 {{"type", 7}, {"level", 9}},  // a type that is not text: ignored
                                 {{"type", "barracks"}, {"level", 5}, {"upgradeEndsAt", T0 + 1}},
                                 {{"type", "barracks"}, {"level", 6}},  // the later entry wins
                             })}}}});
    // The fraction is dropped, not rounded: 2.9 is level 2.
    EXPECT_EQ(state->town_hall_level(), 2);
    EXPECT_TRUE(state->is_building("quarry"));
    EXPECT_FALSE(state->is_building("townHall"));
    EXPECT_FALSE(state->is_building("walls"));  // ended already
    EXPECT_EQ(json::str(state->current_construction(), "type"), "quarry");
    // A building without an entry has level 0, yet it does not appear in the level map below.
    EXPECT_EQ(state->building_level("goldMine"), 0);
    EXPECT_EQ(state->building_level("barracks"), 6);
    // The earlier barracks entry was still under construction until T0 + 1. The later entry
    // replaces it whole and has no end time, so nothing is merged from the first.
    EXPECT_FALSE(state->is_building("barracks"));
    EXPECT_EQ(state->building_entry("barracks"), (Json{{"type", "barracks"}, {"level", 6}}));
    // Each building appears once with its whole-number level. Entries that are not objects, or
    // whose type is missing or not text, leave no trace.
    EXPECT_EQ(state->building_level_map(),
              (Json{{"townHall", 2}, {"quarry", 1}, {"walls", 1}, {"barracks", 6}}));
    // Only the clock moves and no new document arrives: whether a building is under construction
    // is judged at the moment of the call. An end equal to now counts as over.
    Loop::get().set_unix_ms(T0 + 20'000);  // the quarry's end is not later than now
    EXPECT_FALSE(state->is_building("quarry"));
    EXPECT_TRUE(state->current_construction().empty());
}

TEST_F(GameStateTest, AccessorsFallBackOnAMalformedDocument) {
    // Each field is present but has the wrong type, so each accessor has to fall back to its own
    // empty value instead of throwing or converting.
    state->apply(Json{{"player", {{"name", 5}, {"allianceId", nullptr}, {"shieldUntil", "soon"}}},
                      {"city",
                       {{"troops", Json::array({1, 2})},
                        {"buildings", "none"},
                        {"production", 3},
                        {"capacity", "big"}}},
                      {"marches", Json::object()},
                      {"unreadReports", "2"}});
    EXPECT_EQ(state->player_name(), "");
    EXPECT_FALSE(state->in_alliance());
    EXPECT_EQ(state->shield_until(), 0);
    // The three troop kinds are listed with zeros even though the field is an array, so callers
    // can read any of them without checking.
    EXPECT_EQ(state->troops(), (Json{{"spearmen", 0}, {"cavalry", 0}, {"archers", 0}}));
    EXPECT_TRUE(state->buildings().empty());
    EXPECT_EQ(state->production(), ResourceAmounts{});
    EXPECT_EQ(state->capacity(), 0);
    EXPECT_TRUE(state->marches().is_array());
    // The text "2" is not read as a number.
    EXPECT_EQ(state->unread_reports(), 0);
    // Without a usable resourcesAt the amounts count as exact now, so no production is added for
    // an unknown stretch of time.
    EXPECT_EQ(state->resources_at_ms(), state->now_ms());
}

// A hostile or broken answer: every number far outside what the game allows.
Json absurd_doc() {
    // 1e300 does not fit an int64_t, and converting such a double is undefined behaviour in C++. A
    // limit therefore has to be applied while the value is still a double.
    return Json{
        {"serverTime", T0},
        {"unreadReports", 1e300},
        {"player", {{"shieldUntil", 1e300}, {"tutorialStep", -1e300}}},
        {"city",
         {{"resources", {{"wood", 1e308}, {"stone", -5}, {"gold", 12.5}}},
          {"resourcesAt", -1e300},
          {"production", {{"wood", 1e308}, {"stone", 50}, {"gold", -3}}},
          {"capacity", 1e308},
          {"troops", {{"spearmen", 1e300}, {"cavalry", -4}, {"archers", 2.7}}},
          {"trainingQueue", Json::array({{{"troop", "archers"}, {"count", 1e300}}})},
          {"buildings", Json::array({
                            {{"type", "townHall"}, {"level", 80}, {"upgradeEndsAt", 1e300}},
                            {{"type", "lumberMill"}, {"level", -3}, {"upgradeEndsAt", -1e300}},
                            {{"type", "warehouse"}, {"level", 1e300}},
                        })}}}};
}

TEST_F(GameStateTest, NumbersFromTheServerKeepToWhatTheRulesAllow) {
    // The limits expected below follow from these numbers at each building's top level, as base *
    // factor^(level - 1). The town hall's longest build is 10 * 2^2 = 40 s, the mill makes 100 *
    // 2^2 = 400 an hour, and the warehouse holds 5000 * 2 = 10,000. The base storage of 2000 is
    // not added to that.
    GameData rules;
    rules.load_text(R"({"economy": {"baseStorageCapacity": 2000, "newPlayerShieldHours": 24},
        "buildings": {
          "townHall": {"maxLevel": 3, "buildTime": {"baseSeconds": 10, "factor": 2}},
          "lumberMill": {"maxLevel": 3, "buildTime": {"baseSeconds": 5, "factor": 1},
                         "production": {"basePerHour": 100, "factor": 2}, "produces": "wood"},
          "warehouse": {"maxLevel": 2, "capacity": {"basePerResource": 5000, "factor": 2}}}})");
    ASSERT_TRUE(rules.is_ready());
    // The state gets a pointer to a local object. The set_rules(nullptr) further down also lets go
    // of it before the object is destroyed, since the state lives on until TearDown.
    state->set_rules(&rules);
    state->apply(absurd_doc());

    EXPECT_EQ(state->building_level("townHall"), 3);  // its top level
    // A level below zero is held at 0.
    EXPECT_EQ(state->building_level("lumberMill"), 0);
    EXPECT_EQ(state->building_level("warehouse"), 2);
    EXPECT_EQ(state->building_level_map(),
              (Json{{"townHall", 3}, {"lumberMill", 0}, {"warehouse", 2}}));
    // An end beyond the longest build of the town hall (40 s) ends then.
    EXPECT_EQ(state->construction_end_ms("townHall"), T0 + 40'000);
    EXPECT_TRUE(state->is_building("townHall"));
    EXPECT_EQ(json::str(state->current_construction(), "type"), "townHall");
    // An end before all time is held at 0, which is a known end long past. The warehouse has no
    // upgradeEndsAt at all and gives nullopt, so the two cases stay apart.
    EXPECT_EQ(state->construction_end_ms("lumberMill"), 0);
    EXPECT_EQ(state->construction_end_ms("warehouse"), std::nullopt);
    // A shield lasts at most the 24 hours of the rules, counted from now.
    EXPECT_EQ(state->shield_until(), T0 + 24 * 3'600'000);
    // Wood at most what the mill makes at its top level; no building makes the others.
    EXPECT_EQ(state->production(), (ResourceAmounts{400, 0, 0}));
    EXPECT_EQ(state->capacity(), 10'000);  // the warehouse's top level
    // Stored amounts meet only the fixed bounds, not the warehouse: 1e308 drops to MAX_AMOUNT, -5
    // rises to 0, and the fraction of 12.5 is kept.
    EXPECT_EQ(state->stored_resources(), (ResourceAmounts{GameState::MAX_AMOUNT, 0, 12.5}));
    // The live balance adds the capacity. With resourcesAt held at 0, 500,000 hours have passed,
    // but stone and gold do not grow because their production is limited to 0.
    EXPECT_EQ(state->live_resources(), (ResourceAmounts{10'000, 0, 12.5}));
    EXPECT_EQ(state->resources_at_ms(), 0);
    // Counts are whole and never negative: 1e300 is held at MAX_COUNT, -4 becomes 0 and 2.7
    // becomes 2.
    EXPECT_EQ(state->troops(),
              (Json{{"spearmen", GameState::MAX_COUNT}, {"cavalry", 0}, {"archers", 2}}));
    EXPECT_EQ(json::integer(state->training_queue().at(0), "count"), GameState::MAX_COUNT);
    EXPECT_EQ(state->unread_reports(), GameState::MAX_COUNT);
    EXPECT_EQ(state->tutorial_step(), 0);

    // Without rules only the fixed bounds hold.
    state->set_rules(nullptr);
    // No document is applied again, yet the level goes from 3 to 80. The document keeps what the
    // server sent, and the limits are worked out on each read from the rules then set.
    EXPECT_EQ(state->building_level("townHall"), 80);
    EXPECT_EQ(state->building_level("warehouse"), GameData::LEVEL_CEILING);
    EXPECT_EQ(state->construction_end_ms("townHall"), GameState::MAX_TIME_MS);
    EXPECT_EQ(state->shield_until(), GameState::MAX_TIME_MS);
    // Stone's 50 passes now that no rule says which building makes it, while a negative rate is
    // still 0.
    EXPECT_EQ(state->production(), (ResourceAmounts{GameState::MAX_AMOUNT, 50, 0}));
    EXPECT_EQ(state->capacity(), GameState::MAX_AMOUNT);
}

TEST_F(GameStateTest, AServerClockOutsideAllTimeIsHeldAtItsEnds) {
    // 9.3e18 lies just above the largest int64_t, about 9.22e18, so it tests the edge of the
    // conversion where 1e300 is far beyond it.
    for (double server_time : {1e300, 9.3e18, -1e300}) {
        SCOPED_TRACE(server_time);
        state->apply(Json{{"serverTime", server_time}, {"city", {{"resourcesAt", 1e300}}}});
        // The sign alone picks the end: anything too late becomes MAX_TIME_MS, anything before
        // zero becomes 0.
        const int64_t expected = server_time > 0 ? GameState::MAX_TIME_MS : 0;
        EXPECT_EQ(state->now_ms(), expected);
        EXPECT_EQ(state->document_time_ms(), expected);
        EXPECT_EQ(state->resources_at_ms(), GameState::MAX_TIME_MS);
        EXPECT_EQ(state->live_resources(), ResourceAmounts{});
    }
}

TEST_F(GameStateTest, TheServerClockOffsetFollowsEachDocument) {
    // The offset is serverTime minus the local clock, here 7,000 ms, and now_ms adds it to the
    // local clock.
    state->apply(Json{{"serverTime", T0 + 7'000}});
    EXPECT_EQ(state->server_time_offset_ms(), 7'000);
    EXPECT_EQ(state->now_ms(), T0 + 7'000);
    state->apply(Json::object());  // no serverTime: the offset returns to 0
    EXPECT_EQ(state->server_time_offset_ms(), 0);
}

TEST_F(GameStateTest, ARefreshAskedDuringOneQueuesExactlyOneMore) {
    int changed = 0;
    auto c = state->state_changed.connect([&](const Json&) { ++changed; });
    std::vector<std::string> results;
    auto note = [&](const char* who) {
        return [&, who](bool ok) { results.push_back(who + std::string(ok ? "+" : "-")); };
    };
    // Nothing is under way, so this one sends its GET at once and is answered by it.
    state->refresh(note("first"));
    // An action's refresh and a poll while the first is under way: neither
    // is answered with the old document, and they share one more GET.
    state->refresh(note("action"));
    // A refresh without a callback joins the same queued GET. It leaves no entry in results, which
    // is why four calls give three results.
    state->refresh();
    state->refresh(note("other"));
    ASSERT_EQ(transport.sent, 1);
    EXPECT_TRUE(results.empty());
    transport.answer(200, R"({"serverTime":1,"player":{"name":"Mira"}})");
    EXPECT_EQ(results, std::vector<std::string>{"first+"});
    // The queued GET goes out while the first answer is being handled, so it is already sent when
    // answer() returns, and the refresh still counts as in progress.
    ASSERT_EQ(transport.sent, 2);
    EXPECT_TRUE(state->refresh_in_progress());
    transport.answer(200, R"({"serverTime":1,"player":{"name":"Mira the Wise"}})");
    EXPECT_EQ(results, (std::vector<std::string>{"first+", "action+", "other+"}));
    EXPECT_EQ(state->player_name(), "Mira the Wise");
    // The signal fires once per applied document, not once per caller.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(transport.sent, 2);
    EXPECT_FALSE(state->refresh_in_progress());

    // A queued refresh that fails tells its callers so.
    state->refresh(note("a"));
    // This call waits for the second GET. The first answer serves "a" alone, so the connection
    // failure that follows reaches only "b".
    state->refresh(note("b"));
    transport.answer(200, R"({"serverTime":1})");
    transport.fail(HttpFailure::Connect);
    EXPECT_EQ(results.back(), "b-");
}

TEST_F(GameStateTest, FailedRefreshesKeepTheDocumentAndSayWhy) {
    std::vector<std::string> failures;
    auto c = state->refresh_failed.connect([&](const std::string& e) { failures.push_back(e); });
    state->apply(Json{{"player", {{"name", "Mira"}}}});
    state->refresh();
    transport.answer(200, "[1,2]");  // 2xx but not an object: fails with the empty text
    EXPECT_EQ(state->last_failure().status, 200);
    EXPECT_FALSE(state->last_failure().ok);
    state->refresh();
    // The byte 0xff cannot occur in UTF-8, so the body is not decoded and the failure holds it as
    // text.
    transport.answer(200, "{\"player\":{\"name\":\"\xff\"}}");  // not UTF-8
    EXPECT_TRUE(state->last_failure().data_is_text);
    state->refresh();
    transport.answer(200, R"({"error":"no city here"})");  // an error report is no document
    // The server's report is kept in last_failure() although the status was 200.
    EXPECT_EQ(state->last_failure().data, (Json{{"error", "no city here"}}));
    state->refresh();
    transport.answer(503, R"({"error":"maintenance"})");
    EXPECT_EQ(state->last_failure().status, 503);
    state->refresh();
    transport.fail(HttpFailure::Connect);
    ASSERT_EQ(failures.size(), 5u);
    // The signal's text depends on the kind of failure. A 2xx answer that is no document gives an
    // empty text, even when it carries an error message. Another status passes on the server's
    // message, and a lost connection gives a text starting with "network:".
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    EXPECT_EQ(failures[2], "");
    EXPECT_EQ(failures[3], "maintenance");
    // rfind from position 0 is a test for the start of the text; what follows the prefix is left
    // open.
    EXPECT_EQ(failures[4].rfind("network:", 0), 0u);
    EXPECT_EQ(state->player_name(), "Mira");  // the last good document stays
}

TEST_F(GameStateTest, ARejectedLoginIsDroppedAndTheSameDeviceLogsInOnce) {
    // Taken from the fixture's Net. The Nets built in the loop use the same directory and must log
    // in with the same device id.
    const std::string device = net->device_id();
    for (int status : {401, 403}) {
        SCOPED_TRACE(status);
        // The state goes before the Net it was built on is replaced. The new login is written
        // before the new Net is made, so that Net starts with the token to be rejected.
        state.reset();
        files::write_file_atomic((dir / "auth.json").string(), R"({"token":"old","playerId":"p"})");
        net = std::make_unique<Net>(transport, dir.string());
        state = std::make_unique<GameState>(*net);
        bool result = false;
        state->refresh([&](bool ok) { result = ok; });
        ASSERT_EQ(transport.pending.size(), 1u);
        EXPECT_EQ(transport.pending.front().path(), "/me/state");
        // The rejection is handled inside this call: the refresh is not reported as failed, and a
        // guest login takes its place as the only pending request.
        transport.answer(status, R"({"error":"unknown or expired login"})");
        // The token is forgotten, on disk too; the device stays.
        ASSERT_EQ(transport.pending.size(), 1u);
        EXPECT_EQ(transport.pending.front().path(), "/auth/guest");
        EXPECT_EQ(json::str(transport.pending.front().body(), "deviceId"), device);
        // The raw text is searched, so the old token must not remain under any key.
        EXPECT_EQ(files::read_file((dir / "auth.json").string())->find("old"), std::string::npos);
        transport.answer(200, R"({"token":"fresh","playerId":"p"})");
        ASSERT_EQ(transport.pending.size(), 1u);
        EXPECT_EQ(transport.pending.front().path(), "/me/state");
        EXPECT_EQ(transport.pending.front().request.headers[1].second, "Bearer fresh");
        transport.answer(200, R"({"player":{"name":"Mira"}})");
        // The caller hears once, about the whole chain of rejected request, login and repeated
        // request.
        EXPECT_TRUE(result);
        EXPECT_EQ(state->player_name(), "Mira");
    }

    // Rejected again after the new login: one failure, and no loop of logins.
    std::vector<std::string> failures;
    // The state and Net from the last round of the loop go on being used here, with the token
    // "fresh".
    auto c = state->refresh_failed.connect([&](const std::string& e) { failures.push_back(e); });
    bool result = true;
    state->refresh([&](bool ok) { result = ok; });
    // A refresh allows itself one new login. The second 401 ends it, and because the body is empty
    // the failure text is made from the status.
    transport.answer(401, "");
    transport.answer(200, R"({"token":"again","playerId":"p"})");
    transport.answer(401, "");
    EXPECT_FALSE(result);
    EXPECT_TRUE(transport.pending.empty());
    EXPECT_EQ(failures, std::vector<std::string>{"http_401"});
    EXPECT_EQ(state->last_failure().status, 401);
}

TEST_F(GameStateTest, AFailedGuestLoginFailsTheRefresh) {
    // Without a token the refresh has to begin with a guest login.
    net->logout();
    std::vector<std::string> failures;
    auto c = state->refresh_failed.connect([&](const std::string& e) { failures.push_back(e); });
    bool result = true;
    state->refresh([&](bool ok) { result = ok; });
    ASSERT_EQ(transport.sent, 1);  // the login
    transport.answer(500, "oops");
    EXPECT_FALSE(result);
    EXPECT_EQ(failures, std::vector<std::string>{"auth_failed"});
    // Why, for the player: the login's own answer.
    EXPECT_EQ(state->last_failure().status, 500);
    // The login's body is not JSON and is kept as plain text. The signal says only "auth_failed",
    // so the details have to be read from last_failure().
    EXPECT_EQ(state->last_failure().data, "oops");
    EXPECT_FALSE(state->refresh_in_progress());
}

TEST_F(GameStateTest, PollingRefreshesEveryFiveSecondsAndTicksOnlyWithADocument) {
    int ticks = 0;
    auto c = state->resources_ticked.connect([&](const ResourceAmounts&) { ++ticks; });
    EXPECT_EQ(state->live_resources(), ResourceAmounts{});  // no document yet
    state->start_polling();
    state->start_polling();  // already polling: nothing changes
    Loop::get().advance(1.0, 0.05);
    EXPECT_EQ(ticks, 0);  // no document yet
    EXPECT_EQ(transport.sent, 0);
    // Together with the second before, this makes 5.05 s, one step past the 5 s mark, so rounding
    // in the summed steps cannot hide the poll.
    Loop::get().advance(4.05, 0.05);
    ASSERT_EQ(transport.sent, 1);  // the first poll, 5 s after the start
    transport.answer(200, R"({"serverTime":0})");
    Loop::get().advance(1.0, 0.05);
    // Four ticks in a second is one about every quarter of a second, far more often than the
    // polls.
    EXPECT_EQ(ticks, 4);
    state->stop_polling();
    // Two more polls would fall within these ten seconds if the timer still ran.
    Loop::get().advance(10.0, 0.05);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(transport.sent, 1);
}

TEST_F(GameStateTest, AnswersAfterTheStoreIsGoneRunNothing) {
    bool called = false;
    state->refresh([&](bool) { called = true; });
    // The request is still pending in the transport, so its answer comes back to a store that no
    // longer exists. The waiting callback is dropped, not told of a failure.
    state.reset();
    transport.answer(200, R"({"serverTime":0})");
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tw
