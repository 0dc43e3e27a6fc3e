// The notice schedule: which events a state document and a season document
// promise, when, and under which stable ids.

#include "core/notice_schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/net.hpp"
#include "core/state.hpp"
#include "platform/loop.hpp"
#include "platform/utf8.hpp"
#include "tests/support/scripted_transport.hpp"

namespace tw {
namespace {

// Feeds hand-written JSON documents to NoticeSchedule and checks the notices that come out, whole
// or by id alone. Each test starts with the manual clock at T0 and a new GameState. The fixture's
// plan() applies a document to that shared state and then asks for the schedule, so repeated calls
// within a test build on one another. Document times are milliseconds offset from T0, while
// Loop::advance takes seconds.
constexpr int64_t T0 = 1'800'000'000'000;

class NoticeScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        Loop::get().use_manual_clock(T0);
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("tw_schedule_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        net = std::make_unique<Net>(transport, dir.string());
        state = std::make_unique<GameState>(*net);
    }
    // Tears down in the reverse order of SetUp: the state was built on the Net and the Net on the
    // directory, so each goes before what it was given.
    void TearDown() override {
        state.reset();
        net.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    // A document made at T0 promising one event of each kind, and one of
    // each that is already over.
    static Json busy_city() {
        // The edge cases sit beside the live events: the archers' batch ends exactly at T0, which
        // already counts as over, and m2 has arrived but not returned, so it still owes one
        // notice. A null upgradeEndsAt means no upgrade is running.
        return Json{
            {"serverTime", T0},
            {"player", {{"shieldUntil", T0 + 3'600'000}}},
            {"city",
             {{"buildings",
               {{{"type", "lumberMill"}, {"level", 2}, {"upgradeEndsAt", T0 + 60'000}},
                {{"type", "quarry"}, {"level", 1}, {"upgradeEndsAt", T0 - 1'000}},
                {{"type", "townHall"}, {"level", 3}, {"upgradeEndsAt", nullptr}}}},
              {"trainingQueue",
               {{{"id", "7"}, {"troop", "cavalry"}, {"count", 25}, {"endsAt", T0 + 120'000}},
                {{"id", "6"}, {"troop", "archers"}, {"count", 5}, {"endsAt", T0}}}}}},
            {"marches",
             {{{"id", "m1"},
               {"targetName", "Barbarian Camp"},
               {"arrivesAt", T0 + 30'000},
               {"returnsAt", T0 + 90'000}},
              {{"id", "m2"}, {"arrivesAt", T0 - 5'000}, {"returnsAt", T0 + 5'000}}}}};
    }
    // The length is fixed at ten weeks, so week 10 is the last and its end leads to another season
    // instead of another week.
    static Json season(int week, int64_t ends_at, int number = 1) {
        return Json{{"number", number}, {"week", week}, {"weeks", 10}, {"weekEndsAt", ends_at}};
    }
    std::vector<Notice> plan(const Json& doc, const Json* season_doc = nullptr) {
        state->apply(doc);
        return NoticeSchedule::plan(*state, season_doc);
    }
    static std::vector<std::string> ids(const std::vector<Notice>& notices) {
        std::vector<std::string> out;
        for (const Notice& n : notices) out.push_back(n.id);
        return out;
    }

    // Members are destroyed in reverse order, so the transport stands first to outlive the Net
    // that was given it.
    test::ScriptedTransport transport;
    std::filesystem::path dir;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;
};

TEST_F(NoticeScheduleTest, EveryPromisedEventOnceEarliestFirstAndNothingThatIsOver) {
    const Json week = season(3, T0 + 7'200'000);
    // Grouped for reading, not by time. Ids and counts name what is reached: the mill at level 2
    // gives build:lumberMill:3, and season week 3 gives season:1:4.
    const std::vector<Notice> want = {
        {"march:m1:arrive", NoticeKind::MarchArrival, T0 + 30'000, "Barbarian Camp", 0},
        {"build:lumberMill:3", NoticeKind::Construction, T0 + 60'000, "lumberMill", 3},
        {"march:m1:return", NoticeKind::MarchReturn, T0 + 90'000, "", 0},
        {"train:7", NoticeKind::Training, T0 + 120'000, "cavalry", 25},
        {"march:m2:return", NoticeKind::MarchReturn, T0 + 5'000, "", 0},
        {"shield", NoticeKind::ShieldEnd, T0 + 3'600'000, "", 0},
        {"season:1:4", NoticeKind::SeasonWeek, T0 + 7'200'000, "", 4},
    };
    std::vector<Notice> got = plan(busy_city(), &week);
    std::vector<Notice> sorted = want;
    // No two expected times are equal, so sorting by time alone leaves one possible order.
    std::sort(sorted.begin(), sorted.end(),
              [](const Notice& a, const Notice& b) { return a.at_ms < b.at_ms; });
    EXPECT_EQ(got, sorted);

    // Nothing before a first document.
    GameState fresh(*net);
    // The season document is passed here too, yet it yields nothing until a state document has
    // been applied.
    EXPECT_TRUE(NoticeSchedule::plan(fresh, &week).empty());
}

TEST_F(NoticeScheduleTest, AnEventKeepsItsIdWhenItsTimeMovesAndTheNextLevelIsAnother) {
    const std::vector<std::string> first = ids(plan(busy_city()));
    // Ten seconds on, every time a minute later.
    Loop::get().advance(10);
    Json later = busy_city();
    // Moves together with the loop's ten seconds, so the server's clock and the local one still
    // agree.
    later["serverTime"] = T0 + 10'000;
    later["player"]["shieldUntil"] = T0 + 7'200'000;
    later["city"]["buildings"][0]["upgradeEndsAt"] = T0 + 120'000;
    later["city"]["trainingQueue"][0]["endsAt"] = T0 + 180'000;
    later["marches"][0]["arrivesAt"] = T0 + 90'000;
    later["marches"][0]["returnsAt"] = T0 + 150'000;
    later["marches"][1]["returnsAt"] = T0 + 60'000;
    std::vector<std::string> moved = ids(plan(later));
    // Both lists are sorted so that only the set of ids is compared, not the order the new times
    // give.
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> before = first;
    std::sort(before.begin(), before.end());
    EXPECT_EQ(moved, before);

    // The lumber mill done, its next level under way: a new event.
    Json next = later;
    // Level 3 with an upgrade running promises level 4, so the id ending in 3 must disappear from
    // the plan.
    next["city"]["buildings"][0] = {
        {"type", "lumberMill"}, {"level", 3}, {"upgradeEndsAt", T0 + 400'000}};
    std::vector<std::string> with_next = ids(plan(next));
    EXPECT_NE(std::find(with_next.begin(), with_next.end(), "build:lumberMill:4"), with_next.end());
    EXPECT_EQ(std::find(with_next.begin(), with_next.end(), "build:lumberMill:3"), with_next.end());

    // A batch without an id is named by what it trains and when it started.
    const Json unnamed = {{"serverTime", T0},
                          {"city",
                           {{"trainingQueue",
                             {{{"troop", "spearmen"},
                               {"count", 10},
                               {"startsAt", T0 - 1},
                               {"endsAt", T0 + 9'000}}}}}}};
    // The loop stands at T0 + 10 s, past this batch's end at T0 + 9 s, but the document's
    // serverTime is T0, so the batch is still expected. The marches and buildings of the earlier
    // document are absent from this one and add nothing.
    EXPECT_EQ(ids(plan(unnamed)),
              (std::vector<std::string>{"train:spearmen:10:" + std::to_string(T0 - 1)}));
}

TEST_F(NoticeScheduleTest, WhatCannotBeToldOrTrustedIsLeftOut) {
    // Each entry fails in its own way: an unknown building or troop, a time that is text or
    // missing, an entry that is not an object, an id that is missing or 100 characters long.
    Json doc = {{"serverTime", T0},
                {"city",
                 {{"buildings",
                   {{{"type", "dragonLair"}, {"level", 1}, {"upgradeEndsAt", T0 + 1'000}},
                    {{"type", "walls"}, {"level", 1}, {"upgradeEndsAt", "soon"}}}},
                  {"trainingQueue",
                   {{{"troop", "dragons"}, {"count", 1}, {"endsAt", T0 + 1'000}},
                    {{"troop", "archers"}, {"count", 1}},
                    "not a batch"}}}},
                {"marches",
                 {{{"arrivesAt", T0 + 1'000}},  // no id
                  {{"id", std::string(100, 'x')}, {"arrivesAt", T0 + 1'000}},
                  // Ends at its battle: no way back. Its target's name is someone else's text.
                  {{"id", "m3"},
                   {"targetName", "Evil\u202e\nCamp " + std::string(80, 'z')},
                   {"arrivesAt", T0 + 2'000},
                   {"returnsAt", T0 + 2'000}},
                  {{"id", "m4"}, {"arrivesAt", 1e300}}}}};
    std::vector<Notice> got = plan(doc);
    // Asserted, because the lines below index both notices.
    ASSERT_EQ(ids(got), (std::vector<std::string>{"march:m3:arrive", "march:m4:arrive"}));
    // A prefix test: the direction override is dropped and the line break becomes a single space.
    EXPECT_EQ(got[0].subject.rfind("Evil Camp z", 0), 0u);
    EXPECT_EQ(utf8::length(got[0].subject), NoticeSchedule::MAX_NAME_CHARS);
    // 1e300 does not fit in an int64_t; the time is held at the maximum and the march is kept.
    EXPECT_EQ(got[1].at_ms, GameState::MAX_TIME_MS);

    // A thousand marches are not a thousand notices: the nearest come first.
    Json crowd = {{"serverTime", T0}, {"marches", Json::array()}};
    // Added farthest first, so the limit has to be applied after sorting; cutting in document
    // order would lose march 1, which comes last.
    for (int i = 1000; i > 0; --i)
        crowd["marches"].push_back({{"id", std::to_string(i)}, {"arrivesAt", T0 + i * 1'000}});
    got = plan(crowd);
    ASSERT_EQ(got.size(), NoticeSchedule::MAX_NOTICES);
    EXPECT_EQ(got.front().id, "march:1:arrive");
}

TEST_F(NoticeScheduleTest, TheSeasonsNextWeekTheCitadelsWeekAndTheNextSeason) {
    struct Case {
        Json season;
        std::vector<Notice> want;
    };
    const int64_t ends = T0 + 60'000;
    Json citadel = season(8, ends);
    citadel["citadelWeek"] = 9;
    // In the citadel's week the id keeps its usual form, season:1:9, and only the kind differs.
    // After week 10 of season 2 the id is season:3:1, and the notice's number is the season, 3,
    // not the week.
    const Case cases[] = {
        {season(3, ends), {{"season:1:4", NoticeKind::SeasonWeek, ends, "", 4}}},
        {citadel, {{"season:1:9", NoticeKind::CitadelWeek, ends, "", 9}}},
        {season(10, ends, 2), {{"season:3:1", NoticeKind::SeasonStart, ends, "", 3}}},
        {season(3, T0 - 1), {}},  // a week already over
        {Json{{"week", 3}}, {}},  // no end given
        {Json::array(), {}},      // not a season document
    };
    // Holds no events of its own, but some state must be applied before the season is planned at
    // all.
    const Json doc = {{"serverTime", T0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.season.dump());
        EXPECT_EQ(plan(doc, &c.season), c.want);
    }
}

TEST_F(NoticeScheduleTest, AConstructionCameTrueWhenItsBuildingReachedTheLevel) {
    // Due a minute after the clock's T0, so a true result below can come only from the building's
    // level, not from time having passed.
    const Notice mill{"build:lumberMill:3", NoticeKind::Construction, T0 + 60'000, "lumberMill", 3};
    const Notice march{"march:m1:return", NoticeKind::MarchReturn, T0 + 60'000, "", 0};
    auto with_mill_at = [](int level) {
        return Json{{"city", {{"buildings", {{{"type", "lumberMill"}, {"level", level}}}}}}};
    };
    state->apply(with_mill_at(2));
    EXPECT_FALSE(NoticeSchedule::fulfilled(mill, *state));
    state->apply(with_mill_at(3));
    EXPECT_TRUE(NoticeSchedule::fulfilled(mill, *state));
    // The applied document lists no marches, yet a missing march does not count as a return that
    // came true.
    EXPECT_FALSE(NoticeSchedule::fulfilled(march, *state));
}

}  // namespace
}  // namespace tw
