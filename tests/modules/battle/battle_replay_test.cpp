// The battle replay headless, on a manual clock, with the application's
// services: behaviour is stepped on the loop alone (process, tweens,
// particles), layout and pictures through whole frames. With TW_SHOT_DIR set
// the intro, the clash and the banner are also written there as PNG.

#include "modules/battle/battle_replay.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "main/main_shell.hpp"
#include "modules/battle/field_sprite.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/particles.hpp"
#include "platform/random.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/replay_setting.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

// Feeds hand-made battle reports to BattleReplay and checks what it shows as time passes: troop
// counts, figures, effects, banner and loot. round_of and side build the parts of a report, open
// creates the replay and lays it out with a frame of zero length, and run then advances the loop
// in small steps, so a moment in the battle is reached by adding up seconds. An event can be
// noticed up to one step late, which is why the checks on time allow FRAME as a margin. The
// parameterised suite at the end looks at whole screens instead.
constexpr double FRAME = 1.0 / 60;

// The remaining troops come first and the losses last, as these may be left out: the counts and
// the figures shown follow the remaining numbers, so tests that pass no losses still see the right
// result.
Json round_of(int64_t att_left, int64_t def_left, int64_t att_lost = 0, int64_t def_lost = 0) {
    return {{"attackerLosses", att_lost},
            {"defenderLosses", def_lost},
            {"attackerRemaining", att_left},
            {"defenderRemaining", def_left}};
}

Json side(const std::string& name, int64_t spearmen, int64_t cavalry, int64_t archers) {
    return {{"name", name},
            {"troops", {{"spearmen", spearmen}, {"cavalry", cavalry}, {"archers", archers}}}};
}

// Ana's ten against a camp of twelve, won in three rounds.
Json three_rounds() {
    // The losses agree with what remains: Ana goes 10 - 2 = 8, then 7, then 6, and the camp 12 - 5
    // = 7, then 2, then 0.
    return {{"attacker", side("Ana", 3, 2, 5)},
            {"defender", side("Barbarian Camp", 12, 0, 0)},
            {"rounds", {round_of(8, 7, 2, 5), round_of(7, 2, 1, 5), round_of(6, 0, 1, 2)}},
            {"win", true},
            {"loot", {{"wood", 120}, {"stone", 0}, {"gold", 35}}}};
}

class BattleReplayTest : public testing::Test {
  protected:
    test::ShellEnv env;
    BattleReplay* replay = nullptr;

    void SetUp() override {
        env.start(540, 960);
        env.app->frame(0);
        // A fixed seed makes the replay's random choices the same on each run.
        random::seed(11);
    }
    // The node tree owns the replay and the fixture only points at it. After a close and a frame
    // the node is gone, so the pointer is stale until open sets it again.
    BattleReplay& open(const Json& report) {
        replay = BattleReplay::open(env.app->root(), report);
        env.app->frame(0);  // the first layout
        return *replay;
    }
    // The loop alone: the replay's step, its tweens and particles.
    static void run(double seconds, double frame = FRAME) { Loop::get().advance(seconds, frame); }
    std::string count(bool attacking) const { return replay->count_label(attacking).text(); }
    // Counts effect nodes by name. One that has ended but is still waiting to be removed does not
    // count.
    size_t effects(std::string_view kind) const {
        size_t n = 0;
        for (auto& c : replay->effects().children())
            if (c->name == kind && !c->is_queued_for_free()) ++n;
        return n;
    }
    std::vector<Vec2> positions(bool attacking) const {
        std::vector<Vec2> out;
        for (auto& f : replay->figures(attacking)) out.push_back(f.node->position);
        return out;
    }
};

TEST_F(BattleReplayTest, ThreeRoundsLandOnScheduleAndEndWithTheBanner) {
    open(three_rounds());
    EXPECT_TRUE(replay->playing());
    // Two seconds of intro, 5.5 of clash shared by the rounds, and 2.5 more before the banner.
    EXPECT_NEAR(replay->schedule().total, 10.0, 1e-9);
    // Ana's 3 + 2 + 5 troops are below the limit of fourteen figures, so each troop gets its own.
    EXPECT_EQ(replay->figures(true).size(), 10u);
    EXPECT_EQ(replay->figures(false).size(), 12u);
    EXPECT_EQ(count(true), "Ana: 10");
    EXPECT_EQ(count(false), "Barbarian Camp: 12");

    std::vector<double> landed_at;
    int64_t last = -1;
    // The limit of 20 seconds, twice the scheduled length, ends the loop should the replay never
    // finish.
    while (replay->playing() && replay->time() < 20) {
        run(FRAME);
        // last_landed stays at -1 until the first hit, so each change marks one landing.
        if (replay->last_landed() != last) {
            last = replay->last_landed();
            landed_at.push_back(replay->time());
            // Each landing shows that round's remaining troops at once.
            EXPECT_EQ(
                count(true),
                "Ana: " +
                    std::to_string(
                        three_rounds()["rounds"][static_cast<size_t>(last)]["attackerRemaining"]
                            .get<int>()));
            // Rounds land about 1.8 seconds apart and the effects of one are gone before the next,
            // so the counts are those of a single hit.
            EXPECT_EQ(effects("flash"), 1u);
            EXPECT_EQ(effects("arrow"), 5u);
            EXPECT_EQ(effects("dust"), 1u);
            EXPECT_FLOAT_EQ(replay->shake_strength(), 1);
        }
        if (replay->time() < 2.0) {
            EXPECT_EQ(last, -1);
        }
    }
    ASSERT_EQ(landed_at.size(), 3u);
    // Three rounds split the clash evenly: 5.5 / 3 is about 1.83, which gives landings at about
    // 3.83, 5.67 and 7.5 seconds.
    EXPECT_NEAR(landed_at[0], 2 + 5.5 / 3, FRAME + 1e-9);
    EXPECT_NEAR(landed_at[1], 2 + 11.0 / 3, FRAME + 1e-9);
    EXPECT_NEAR(landed_at[2], 7.5, FRAME + 1e-9);
    EXPECT_NEAR(replay->time(), 10.0, FRAME + 1e-9);
    EXPECT_TRUE(replay->finished());
    EXPECT_FALSE(replay->processing());  // a finished replay costs nothing

    // The end: the last round's troops, the survivors standing, the banner.
    EXPECT_EQ(count(true), "Ana: 6");
    EXPECT_EQ(count(false), "Barbarian Camp: 0");
    EXPECT_EQ(replay->alive(true), 6);
    EXPECT_EQ(replay->alive(false), 0);
    EXPECT_TRUE(replay->banner_plate().visible());
    EXPECT_EQ(replay->banner().text(), "Victory");
    EXPECT_FALSE(replay->loot_plate().visible());
    EXPECT_TRUE(replay->skip_button().visible());
    // The skip button keeps its place but no longer reacts.
    EXPECT_TRUE(replay->skip_button().disabled());

    // The banner pops in, then the loot counts up beside the replay button.
    run(BattleReplay::BANNER_S + 3 * FRAME);
    EXPECT_FLOAT_EQ(replay->banner_plate().scale.x, 1);
    EXPECT_TRUE(replay->loot_plate().visible());
    EXPECT_TRUE(replay->replay_button().visible());
    // Half a second into the count the numbers are still on their way, so only the fixed beginning
    // of the line can be checked.
    run(0.5);
    const std::string half = replay->loot_line().text();
    EXPECT_NE(half, "Loot  Wood 120   Stone 0   Gold 35");
    EXPECT_EQ(half.rfind("Loot  Wood ", 0), 0u);
    run(0.6);
    // Stone appears although its amount is 0: the line does not drop empty entries.
    EXPECT_EQ(replay->loot_line().text(), "Loot  Wood 120   Stone 0   Gold 35");
    // Effects have all removed themselves.
    EXPECT_TRUE(replay->effects().children().empty());
}

TEST_F(BattleReplayTest, FiguresThinFromTheBackAsTheRealTroopsFall) {
    Json rounds = Json::array();
    // The defender's remainder is the complement, so both armies start at 100 and the rounds are
    // told apart by the attacker's number.
    for (int64_t left : {93, 92, 50, 7, 1, 0}) rounds.push_back(round_of(left, 100 - left));
    open({{"attacker", side("", 50, 30, 20)},
          {"defender", side("", 100, 0, 0)},
          {"rounds", rounds}});
    ASSERT_EQ(replay->figures(true).size(), 14u);
    // The mix in order: 7 spearmen, 5 cavalry, 2 archers.
    std::vector<std::string> types;
    for (auto& f : replay->figures(true)) types.push_back(f.type);
    EXPECT_EQ(types,
              (std::vector<std::string>{"spearmen", "spearmen", "spearmen", "spearmen", "spearmen",
                                        "spearmen", "spearmen", "cavalry", "cavalry", "cavalry",
                                        "cavalry", "cavalry", "archers", "archers"}));
    EXPECT_EQ(count(true), "Attacker: 100");
    EXPECT_EQ(count(false), "Defender: 100");

    // Each entry is left * 14 / 100 rounded up: 93 gives 13.02 and so 14, 92 gives 12.88 and so
    // 13, 50 gives exactly 7, and both 7 and 1 still keep one figure. Only 0 leaves none.
    const int expected_alive[] = {14, 13, 7, 1, 1, 0};
    for (size_t i = 0; i < rounds.size(); ++i) {
        while (replay->last_landed() < static_cast<int64_t>(i) && replay->playing()) run(FRAME);
        // Stops here if a landing was missed, since the checks below compare against round i.
        ASSERT_EQ(replay->last_landed(), static_cast<int64_t>(i));
        EXPECT_EQ(count(true),
                  "Attacker: " + std::to_string(rounds[i]["attackerRemaining"].get<int>()));
        EXPECT_EQ(replay->alive(true), expected_alive[i]) << "round " << i;
        // The struck are the last-made ones.
        const auto& figs = replay->figures(true);
        // The living form an unbroken run from the front: with 7 alive, figures 0 to 6 stand and 7
        // to 13 are dead.
        for (size_t k = 0; k < figs.size(); ++k)
            EXPECT_EQ(figs[k].dead, static_cast<int>(k) >= expected_alive[i]) << k;
    }
    // The figure struck last turns, drops and fades out, and stays on the field.
    const BattleReplay::Figure& fallen = replay->figures(true).front();
    // Copied before the fall, as the node's position changes while the figure drops.
    Vec2 at = fallen.node->position;
    run(BattleReplay::FADE_S + 3 * FRAME);
    EXPECT_FLOAT_EQ(fallen.node->opacity, 0);
    EXPECT_NE(fallen.node->rotation, 0);
    // (Its fall may have begun within the frame it was struck in.)
    EXPECT_NEAR(fallen.node->position.y, at.y + BattleReplay::FALL_DROP, 2.0);
    EXPECT_NEAR(fallen.node->position.x, at.x, 0.01);
    // Fourteen figures a side: the fallen are faded out, not removed.
    EXPECT_EQ(replay->field().find("troops")->children().size(), 28u);
}

TEST_F(BattleReplayTest, ArmiesMarchInChargeAndScuffleInPlace) {
    open(three_rounds());
    const auto& att = replay->figures(true);
    const auto& def = replay->figures(false);
    // Rows and columns: figure i stands in row i % 3, column i / 3.
    EXPECT_EQ(att[4].home.x, 420 - 46);
    EXPECT_EQ(att[4].home.y, 14);
    // Figure 8 stands in row 2 and column 2, so it is two steps of 46 nearer the middle than 420,
    // at 328, and negative because the defenders hold the left side.
    EXPECT_EQ(def[8].home.x, -(420 - 2 * 46));
    EXPECT_EQ(def[8].home.y, 68);
    EXPECT_TRUE(def[0].node->mirrored);
    EXPECT_FALSE(att[0].node->mirrored);
    // Each army starts 700 outside its formation, the attackers to the right and the defenders to
    // the left.
    EXPECT_EQ(att[0].node->position.x, 420 + 700);
    EXPECT_EQ(def[0].node->position.x, -420 - 700);

    // The slide slows down as a cube: with a quarter of the time left, 0.25 * 0.25 * 0.25 =
    // 0.015625 of the way remains, about 11 of the 700.
    run(1.5);  // three quarters of the intro: 98 % of the slide, no charge yet
    EXPECT_NEAR(att[0].node->position.x, 420 + 700 * 0.015625f, 2);
    // Asks for half a frame less than the two seconds of the intro, when the charge is all but
    // complete.
    run(0.5 - FRAME / 2);
    EXPECT_NEAR(att[0].node->position.x, BattleReplay::CHARGE_X, 8);
    // Defender 5 belongs to column 1, yet ends close to the same x as column 0 would: the charge
    // draws the columns together.
    EXPECT_NEAR(def[5].node->position.x, -BattleReplay::CHARGE_X, 8);
    // In the clash every living figure stays within the jitter of its charge point.
    for (int i = 0; i < 30; ++i) {
        run(FRAME);
        for (auto* list : {&att, &def})
            for (auto& f : *list) {
                // A fallen figure drops away from its charge point, so the bound holds for the
                // living alone.
                if (f.dead) continue;
                EXPECT_LE(std::abs(f.node->position.x - f.charge.x), BattleReplay::JITTER);
                EXPECT_LE(std::abs(f.node->position.y - f.charge.y), BattleReplay::JITTER);
            }
    }
}

TEST_F(BattleReplayTest, SkipInTheIntroEndsAtOnceWhereTheArmiesStand) {
    open(three_rounds());
    // Early enough that both armies are still outside the screen.
    run(0.2);
    std::vector<Vec2> before = positions(true);
    replay->skip_button().activate();
    EXPECT_TRUE(replay->finished());
    EXPECT_FALSE(replay->processing());
    // Skipping sets the clock to the end, so the last round, index 2, counts as landed.
    EXPECT_EQ(replay->time(), replay->schedule().total);
    EXPECT_EQ(replay->last_landed(), 2);
    EXPECT_EQ(count(true), "Ana: 6");
    EXPECT_EQ(count(false), "Barbarian Camp: 0");
    EXPECT_EQ(replay->alive(true), 6);
    EXPECT_EQ(replay->alive(false), 0);
    // The effects of one hit, and the banner.
    EXPECT_EQ(effects("flash"), 1u);
    EXPECT_EQ(effects("arrow"), 5u);
    EXPECT_EQ(effects("dust"), 1u);
    EXPECT_TRUE(replay->banner_plate().visible());
    run(1.0);
    // The living stay where they were, still off the screen.
    std::vector<Vec2> after = positions(true);
    // Only the living are compared, as the struck figures drop and move.
    for (int i = 0; i < replay->alive(true); ++i)
        EXPECT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]);
    EXPECT_GT(after[0].x, 540);
    // The shake moves the whole field, so it has to be back at its origin once the shaking has
    // died down.
    EXPECT_EQ(replay->field().position, replay->field_origin());
    // A second skip once it has ended changes nothing.
    run(1.0);
    replay->skip();
    // The first skip's effects have ended by now, so a flash found here could come only from the
    // second call.
    EXPECT_EQ(effects("flash"), 0u);
}

TEST_F(BattleReplayTest, ReplayRebuildsBothArmiesAndPlaysTheWholeBattleAgain) {
    open(three_rounds());
    // One second past the end, enough for the banner to finish and the replay button to appear.
    run(11);
    ASSERT_TRUE(replay->finished());
    ASSERT_TRUE(replay->replay_button().visible());
    // Kept for comparing addresses only; the restart replaces the sprites, so it must not be
    // followed afterwards.
    FieldSprite* old_first = replay->figures(true).front().node;
    replay->replay_button().activate();
    EXPECT_TRUE(replay->playing());
    EXPECT_EQ(replay->time(), 0);
    EXPECT_EQ(replay->last_landed(), -1);
    EXPECT_EQ(replay->alive(true), 10);
    EXPECT_EQ(replay->alive(false), 12);
    EXPECT_EQ(replay->figures(true).front().node->position.x, 420 + 700);
    EXPECT_EQ(replay->figures(true).front().node->opacity, 1);
    EXPECT_NE(replay->figures(true).front().node, old_first);
    EXPECT_FALSE(replay->banner_plate().visible());
    EXPECT_FALSE(replay->loot_plate().visible());
    EXPECT_FALSE(replay->replay_button().visible());
    EXPECT_FALSE(replay->skip_button().disabled());
    EXPECT_EQ(count(true), "Ana: 10");
    // 10 + 12 new sprites and none of the old ones: the restart replaces the armies rather than
    // adding to them.
    EXPECT_EQ(replay->field().find("troops")->children().size(), 22u);

    // Replay pressed while the banner still grows: the old ending never shows.
    run(10 + FRAME);
    ASSERT_TRUE(replay->finished());
    // The banner is still growing, and its end is what brings up the loot and the replay button.
    // The restart has to cancel that, or both would appear over the new battle.
    replay->restart();
    // Runs past the moment at which the old banner would have finished.
    run(BattleReplay::BANNER_S + 0.1);
    EXPECT_FALSE(replay->loot_plate().visible());
    EXPECT_FALSE(replay->replay_button().visible());
    run(10);
    EXPECT_TRUE(replay->finished());
    EXPECT_EQ(count(false), "Barbarian Camp: 0");
}

TEST_F(BattleReplayTest, SeveralRoundsInOneFrameLandOnceForTheLatest) {
    Json rounds = Json::array();
    for (int i = 0; i < 30; ++i) rounds.push_back(round_of(100 - i, 100 - 3 * i));
    open({{"attacker", side("A", 100, 0, 0)},
          {"defender", side("D", 100, 0, 0)},
          {"rounds", rounds}});
    // A step as long as the whole span makes the loop take it as one frame.
    run(2.0, 2.0);  // the intro in one frame
    run(3.0, 3.0);  // many rounds pass at once
    const int64_t landed = replay->last_landed();
    // The number of the last round comes from the clock alone, so one long frame ends at the same
    // round as many short ones.
    EXPECT_EQ(landed, ReplaySchedule::rounds_landed(5.0, replay->schedule()));
    EXPECT_GT(landed, 3);
    // Each round costs the defender three, so the label shows which round was applied: the latest,
    // not the first one passed.
    EXPECT_EQ(count(false), "D: " + std::to_string(100 - 3 * landed));
    EXPECT_EQ(effects("flash"), 1u);
    EXPECT_EQ(effects("arrow"), 5u);
}

// Reports no server should send: each plays to its banner without a fault,
// in bounded time and with bounded effects.
TEST_F(BattleReplayTest, OddReportsPlaySomethingSensible) {
    Json hundreds = Json::array();
    // The last round, i = 599, leaves the attacker 600 - 599 = 1, which is the final count
    // expected below.
    for (int i = 0; i < 600; ++i) hundreds.push_back(round_of(600 - i, 1200 - 2 * i));
    struct Case {
        const char* what;
        Json report;
        size_t attackers, defenders;
        std::string first_count, last_count;
    };
    // A negative count is taken as 0 and a huge one is cut to a billion, so -9 and 1e300 together
    // open at 1000000000, and a remainder of -1e300 shows as 0. Missing names become Attacker and
    // Defender. Without rounds the count never changes.
    Case cases[] = {
        {"nothing at all", Json::object(), 1, 1, "Attacker: 0", "Attacker: 0"},
        {"not an object", Json::array({1, 2}), 1, 1, "Attacker: 0", "Attacker: 0"},
        {"no rounds",
         {{"attacker", side("A", 5, 0, 0)}, {"defender", side("D", 0, 0, 0)}, {"win", false}},
         5,
         1,
         "A: 5",
         "A: 5"},
        {"negative and huge counts", Json::parse(R"({
            "attacker": {"name": "A", "troops": {"spearmen": -9, "cavalry": 1e300}},
            "defender": {"troops": {"archers": "x"}},
            "rounds": [{"attackerRemaining": -1e300, "defenderRemaining": 1e300}]})"),
         14, 14, "A: 1000000000", "A: 0"},
        {"hundreds of rounds",
         {{"attacker", side("A", 600, 0, 0)},
          {"defender", side("D", 1200, 0, 0)},
          {"rounds", hundreds}},
         14,
         14,
         "A: 600",
         "A: 1"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.report);
        EXPECT_EQ(replay->figures(true).size(), c.attackers);
        EXPECT_EQ(replay->figures(false).size(), c.defenders);
        EXPECT_EQ(count(true), c.first_count);
        size_t most_effects = 0;
        // Sixteen seconds of frames, one more than the longest replay allowed below, so a replay
        // that never ends fails the test instead of hanging it.
        for (int i = 0; i < 16 * 60 && replay->playing(); ++i) {
            run(FRAME);
            // Takes the raw number of children, including those waiting to be removed, so it
            // measures the real load.
            most_effects = std::max(most_effects, replay->effects().children().size());
        }
        EXPECT_TRUE(replay->finished());
        EXPECT_LE(replay->time(), 15.0 + FRAME);
        // Room for two hits' worth of effects, whether the report has one round or 600.
        EXPECT_LE(most_effects, 2 * (2 + BattleReplay::ARROWS + 2u));
        EXPECT_EQ(count(true), c.last_count);
        EXPECT_TRUE(replay->banner_plate().visible());
        // No case here reports a win, and a missing result is shown as a defeat.
        EXPECT_EQ(replay->banner().text(), "Defeat");
        replay->close();
        // Lets the closed replay leave the tree before the next case opens its own.
        env.app->frame(0);
    }
    // A side without troops and without rounds shows one spearman.
    open(Json::object());
    EXPECT_EQ(replay->figures(false).front().type, "spearmen");
}

TEST_F(BattleReplayTest, ClosesByButtonOrBackAndTakesEveryTouchMeanwhile) {
    // A button beneath the replay must not react.
    auto* beneath = env.app->root().add<Button>("beneath");
    // Covers y from 1700 to 1900, so the taps at (100, 1800) would hit it if the replay let them
    // through.
    beneath->set_rect({0, 1700, 1080, 200});
    int beneath_pressed = 0;
    Connection c = beneath->pressed.connect([&] { ++beneath_pressed; });
    open(three_rounds());
    EXPECT_TRUE(UI::instance().is_registered(replay));
    env.tap_at({100, 1800});
    env.tap_at({540, 400});
    EXPECT_EQ(beneath_pressed, 0);

    // The back action reports that it was used, and the replay closes with the next frame.
    EXPECT_TRUE(UI::instance().handle_back());
    env.app->frame(0);
    EXPECT_EQ(env.find<BattleReplay>("BattleReplay"), nullptr);
    // Nothing is left to close, so a second back is not taken.
    EXPECT_FALSE(UI::instance().handle_back());

    open(three_rounds());
    env.tap(replay->close_button());
    env.app->frame(0);
    EXPECT_EQ(env.find<BattleReplay>("BattleReplay"), nullptr);
    EXPECT_EQ(UI::instance().modal_count(), 0u);
    // The same tap as before now reaches the button, which shows that the replay was what held it
    // back.
    env.tap_at({100, 1800});
    EXPECT_EQ(beneath_pressed, 1);
}

TEST_F(BattleReplayTest, TheSkipToResultSettingShowsTheOutcomeAtOnceWithoutMotion) {
    // Set before opening, because the replay consults it as it opens.
    ReplaySetting::set_skip_to_result(true);
    open(three_rounds());
    EXPECT_TRUE(replay->finished());
    EXPECT_FALSE(replay->processing());
    EXPECT_EQ(count(true), "Ana: 6");
    EXPECT_EQ(replay->alive(true), 6);
    // Unlike a skip during play, this way makes no hit effects at all.
    EXPECT_TRUE(replay->effects().children().empty());
    EXPECT_FLOAT_EQ(replay->banner_plate().scale.x, 1);
    EXPECT_TRUE(replay->loot_plate().visible());
    EXPECT_EQ(replay->loot_line().text(), "Loot  Wood 120   Stone 0   Gold 35");
    EXPECT_TRUE(replay->replay_button().visible());
    // The survivors stand in formation.
    for (auto& f : replay->figures(true))
        if (!f.dead) {
            EXPECT_EQ(f.node->position, f.home);
        }
    // The banner and the loot were put in their final state directly, with no tween left to run.
    EXPECT_EQ(Tween::active_count(), 0u);
    // Asked for, the battle still plays.
    replay->replay_button().activate();
    // The setting is still on here, so it governs opening but not an explicit replay.
    EXPECT_TRUE(replay->playing());

    ReplaySetting::set_skip_to_result(false);
    replay->close();
    open(three_rounds());
    EXPECT_TRUE(replay->playing());
}

TEST_F(BattleReplayTest, OpensOverTheMainShellWhenThereIsOne) {
    env.serve_state(test::state_doc());
    env.onboarded();
    MainShell* shell = MainShell::create(*env.app);
    open(three_rounds());
    // open was given the application's root, yet the replay attaches itself to the shell, as its
    // last child and so above the others.
    EXPECT_EQ(replay->parent(), shell);
    EXPECT_EQ(shell->children().back().get(), replay);
    replay->close();
    env.app->frame(0);
    env.settle();
}

// Pictures of the intro, the clash and the banner at two phone sizes in both
// languages; every text stays on the screen and readable.
class BattleReplayLook : public testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(BattleReplayLook, IntroClashAndBanner) {
    auto [height, lang] = GetParam();
    test::ShellEnv env;
    env.write("lang.txt", lang);
    env.start(1080, height);
    I18n::instance().set_language(lang);
    MainShell::apply_theme(*env.app);
    random::seed(3);
    Json report = three_rounds();
    // A longer name that begins with a letter outside ASCII, to test the fit of the count label.
    report["attacker"]["name"] = "Ștefan cel Mare";
    BattleReplay* replay = BattleReplay::open(env.app->root(), report);
    // Null when the variable is not set; the layout is then still checked, but no picture is
    // written.
    const char* dir = std::getenv("TW_SHOT_DIR");
    auto look = [&](const std::string& what) {
        // A frame of zero length lays out and draws without moving the battle on.
        env.app->frame(0);
        float width = env.app->logical_size().x, bottom = env.app->logical_size().y;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            // Returns before the children, so everything beneath a hidden plate is skipped as
            // well.
            if (!n.visible()) return;
            if (auto* l = dynamic_cast<const Label*>(&n)) {
                Rect r = l->global_rect();
                EXPECT_GE(r.x, -0.5f) << what << ": " << l->name;
                EXPECT_LE(r.right(), width + 0.5f) << what << ": " << l->name;
                EXPECT_LE(r.bottom(), bottom + 0.5f) << what << ": " << l->name;
                // Checks the size in the label's style, so text made smaller than the palette's
                // minimum fails.
                EXPECT_GE(l->style().size, palette::MIN_TEXT_SIZE) << l->name;
            }
            for (auto& k : n.children()) walk(*k);
        };
        walk(*replay);
        if (dir) {
            EXPECT_TRUE(env.app->save_screenshot(std::string(dir) + "/replay_" + what + "_" +
                                                 std::to_string(height) + "_" + lang + ".png"));
        }
    };
    // Only the pictures are drawn; the time between them runs on the loop.
    Loop::get().advance(1.2, FRAME);
    look("intro");
    // Stops 0.08 seconds after the first landing, while the effects of the hit are still on the
    // field.
    Loop::get().advance(replay->schedule().round_times[0] - replay->time() + 0.08, FRAME);
    look("clash");
    // The battle ends at 10 seconds; 1.6 more let the banner pop in and the loot finish counting.
    Loop::get().advance(10 - replay->time() + 1.6, FRAME);
    look("banner");
}

INSTANTIATE_TEST_SUITE_P(Phones, BattleReplayLook,
                         testing::Combine(testing::Values(1920, 2340), testing::Values("en", "ro")),
                         [](const auto& info) {
                             // Gives names such as 1920_en; GoogleTest accepts only letters,
                             // digits and underscores here.
                             return std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param);
                         });

}  // namespace
}  // namespace tw
