// Scripts: what the parser reads and the errors it gives, the CLI's options,
// and scripts played through the Driver against a headless App.
#include "platform/script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cli.hpp"
#include "platform/control.hpp"
#include "platform/driver.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// Nine actions come out of eleven lines, because the comment and the blank line give none. The
// expected order is by time, not by position: the drag at 0.5 moves ahead of the tap at 2 that
// stands before it, so a[0] is the drag and the tap ends up as a[3].
TEST(ScriptParse, ReadsEveryActionAndSortsByTime) {
    // The sample also mixes line shapes: one line ends in a carriage return, one has blanks on
    // both sides, and the last has no newline. None of these may leak into a value or lose an
    // action.
    ScriptParse p = parse_script(
        "# a comment\n"
        "\n"
        "at 2 tap 540 1700\n"
        "at 0.5 drag 10 20 30 40 0.25\r\n"
        "  at 1 pinch 540 960 1.5  \n"
        "at 1 wheel down 5 6\n"
        "at 3 back\n"
        "at 3 type Mira  the Wise\n"
        "at 3 key Ctrl+V\n"
        "at 4 screenshot /tmp/a b.png\n"
        "at 5 quit");
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.actions.size(), 9u);
    const auto& a = p.actions;
    EXPECT_EQ(a[0].op, ScriptOp::Drag);
    EXPECT_EQ(a[0].a, Vec2(10, 20));
    EXPECT_EQ(a[0].b, Vec2(30, 40));
    EXPECT_DOUBLE_EQ(a[0].duration, 0.25);
    // Lines count from 1 and include those that give no action: comment 1, blank 2, tap 3, drag 4.
    // The number belongs to the file, so sorting does not change it.
    EXPECT_EQ(a[0].line, 4);
    EXPECT_EQ(a[1].op, ScriptOp::Pinch);  // equal times keep file order
    EXPECT_FLOAT_EQ(a[1].factor, 1.5f);
    EXPECT_EQ(a[2].op, ScriptOp::Wheel);
    EXPECT_FALSE(a[2].up);
    EXPECT_EQ(a[3].op, ScriptOp::Tap);
    EXPECT_EQ(a[3].a, Vec2(540, 1700));
    EXPECT_EQ(a[4].op, ScriptOp::Back);
    EXPECT_EQ(a[5].text, "Mira  the Wise");  // inner spaces are part of the text
    EXPECT_EQ(a[6].text, "Ctrl+V");
    // The path is the whole rest of the line, so a space inside it does not end it.
    EXPECT_EQ(a[7].text, "/tmp/a b.png");
    EXPECT_EQ(a[8].op, ScriptOp::Quit);
}

TEST(ScriptParse, AnUnreadableLineIsNamedWithItsNumberAndText) {
    struct Case {
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"at 1 tap 1 2\nat x tap 1 2", 2},  // time not a number
        {"at -1 tap 1 2", 1},               // negative time
        {"tap 1 2", 1},                     // no "at"
        {"at 1 tap 1", 1},                  // missing coordinate
        {"at 1 tap 1 2 3", 1},              // one too many
        {"at 1 tap 1 two", 1},              // not a number
        {"\n\nat 1 drag 1 2 3 4", 3},       // no duration
        {"at 1 drag 1 2 3 4 -1", 1},        // negative duration
        {"at 1 pinch 1 2 0", 1},            // factor must be above 0
        {"at 1 wheel sideways 1 2", 1},     // up or down only
        {"at 1 back now", 1},               // nothing after back
        {"at 1 type", 1},                   // no text
        {"at 1 key", 1},                    // no key
        {"at 1 screenshot", 1},             // no path
        {"at 1 dance", 1},                  // unknown action
        {"at 1 tap nan 2", 1},              // not finite
        {"at 1 drag 1 2 3e44 4 1", 1},      // beyond a float: would be infinite
        {"at 1 pinch 1 2 1e-300", 1},       // a factor that is 0 as a float
        {"at 1", 1},                        // no action
    };
    for (const auto& c : cases) {
        ScriptParse p = parse_script(c.script);
        EXPECT_FALSE(p.ok()) << c.script;
        EXPECT_TRUE(p.actions.empty());
        std::string prefix = "line " + std::to_string(c.line) + ": cannot read \"";
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the error begins with the prefix.
        EXPECT_EQ(p.error.rfind(prefix, 0), 0u) << p.error;
    }
    // The prefix above stops at the opening quote, so the quoted text of the line is looked for
    // separately.
    ScriptParse p = parse_script("at 1 tap 1 two");
    EXPECT_NE(p.error.find("at 1 tap 1 two"), std::string::npos);
}

TEST(ScriptParse, EmptyScriptAndMissingFile) {
    EXPECT_TRUE(parse_script("").ok());
    EXPECT_TRUE(parse_script("# nothing\n\n").actions.empty());
    // A file that cannot be read is reported through the same result as a bad line, so a caller
    // has one ok() to check for both.
    ScriptParse p = load_script("/nonexistent/dir/script.txt");
    EXPECT_FALSE(p.ok());
}

TEST(Cli, ReadsOptionsInBothForms) {
    // Values are given both as the next argument and after "=", mixed in one command line, and the
    // flags without a value stand between them.
    CliParse p = parse_cli({"--headless", "--size", "720x1280", "--data-dir=/tmp/d", "--server",
                            "http://127.0.0.1:8080", "--script", "s.txt", "--screenshot=out.png",
                            "--run-for", "2.5", "--gallery", "--safe-area", "88,34"});
    ASSERT_TRUE(p.ok()) << p.error;
    const CliOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.data_dir, "/tmp/d");
    EXPECT_EQ(o.server, "http://127.0.0.1:8080");
    EXPECT_EQ(o.script_path, "s.txt");
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_DOUBLE_EQ(o.run_for, 2.5);
    EXPECT_TRUE(o.gallery);
    // app_options turns the parsed options into what the App is opened with. The pair "88,34"
    // becomes the top inset and then the bottom one.
    AppOptions a = app_options(o);
    EXPECT_TRUE(a.headless);
    EXPECT_EQ(a.width, 720);
    EXPECT_FLOAT_EQ(a.safe_top, 88);
    EXPECT_FLOAT_EQ(a.safe_bottom, 34);

    // Without --size the headless window is 1080 by 1920, the height that the inset cases of the
    // next test count on.
    AppOptions d = app_options(parse_cli(std::vector<std::string_view>{"--headless"}).options);
    EXPECT_EQ(d.width, 1080);
    EXPECT_EQ(d.height, 1920);
}

TEST(Cli, MistakesAreErrors) {
    // In the inset cases with a known height, the two insets together take half of it or more: 480
    // + 480 = 960 of 1920, and 300 + 240 = 540 of 1080. The order of --size and --safe-area makes
    // no difference, as the pair is tried both ways round.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--size"},
        {"--size", "1080"},
        {"--size", "0x10"},
        {"--size", "10x-3"},
        {"--size=axb"},
        {"--run-for", "soon"},
        {"--run-for", "-1"},
        {"--script"},
        {"--server="},
        {"--fullscreen"},
        {"--headless=yes"},
        {"extra"},
        {"--safe-area", "40"},
        {"--safe-area", "a,b"},
        {"--safe-area", "-1,0"},
        // Insets that leave no room for the game between them.
        {"--safe-area", "1000,1000"},
        {"--headless", "--safe-area", "480,480"},
        {"--safe-area=700,300", "--size", "1080x1920"},
        {"--size", "1080x1080", "--safe-area", "300,240"},
    };
    for (const auto& args : bad) {
        CliParse p = parse_cli(args);
        EXPECT_FALSE(p.ok()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    // 479 + 479 = 958 stays just under half of 1920, so together with the refused 480,480 this
    // pins the limit from both sides.
    EXPECT_TRUE(parse_cli({"--headless", "--safe-area", "479,479"}).ok());
    EXPECT_TRUE(parse_cli({"--size", "1080x2340", "--safe-area", "160,100"}).ok());
}

// If a value were taken blindly, "--data-dir --headless" would store "--headless" as the folder
// and lose the flag. The error has to name the option whose value is absent, not the one after it.
TEST(Cli, AnOptionMissingItsValueDoesNotSwallowTheNext) {
    for (const char* option : {"--data-dir", "--server", "--script", "--screenshot", "--size",
                               "--run-for", "--safe-area"}) {
        CliParse p = parse_cli({option, "--headless"});
        EXPECT_FALSE(p.ok()) << option;
        EXPECT_NE(p.error.find(option), std::string::npos) << p.error;
    }
    // A value that does start with two dashes is given with "=".
    CliParse p = parse_cli({"--data-dir=--odd", "--headless"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.data_dir, "--odd");
    EXPECT_TRUE(p.options.headless);
}

// Scripts and tests speak one language: a script played through the Driver.
class ScriptPlay : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test::open_headless_app(app, 540, 960)); }
    // The loop is one shared object reached through Loop::get(), so it is reset after each test to
    // keep one test's state from the next. The app still exists here, since the fixture's members
    // are destroyed after TearDown.
    void TearDown() override { Loop::get().reset(); }
    App app;
};

// Events are kept as copies in order of arrival, so a test can play a whole script first and check
// the sequence afterwards.
struct TouchLog : Control {
    std::vector<InputEvent> events;
    bool gui_input(const InputEvent& e) override {
        events.push_back(e);
        return true;
    }
};

TEST_F(ScriptPlay, TapDragPinchAndTextReachTheTree) {
    auto* log = app.root().add<TouchLog>();
    log->name = "pad";
    log->set_full_rect();
    // Typed text carries no position, so the pad has to be able to take the focus. The tap and the
    // drag land on it before the text is sent.
    log->focus_mode = FocusMode::Click;
    Driver d(app);
    std::string error;
    ASSERT_TRUE(
        d.run_text("at 0 tap 100 200\n"
                   "at 0.5 drag 100 100 500 100 0.5\n"
                   "at 2 pinch 540 960 2\n"
                   "at 3 type hello\n",
                   &error))
        << error;
    auto& ev = log->events;
    // An ASSERT, because the checks below use fixed indexes into the list.
    ASSERT_GE(ev.size(), 8u);
    EXPECT_EQ(ev[0].type, InputType::TouchDown);
    EXPECT_EQ(ev[0].pos, Vec2(100, 200));
    EXPECT_EQ(ev[1].type, InputType::TouchUp);
    // The drag: a press, moves heading right, the release at the end point.
    size_t i = 2;
    EXPECT_EQ(ev[i].type, InputType::TouchDown);
    float last_x = 100;
    int moves = 0;
    // The loop first steps past the press, then stops at the first event that is not a move. That
    // leaves i on the release, which is checked next.
    for (++i; i < ev.size() && ev[i].type == InputType::TouchMove; ++i, ++moves) {
        EXPECT_GE(ev[i].pos.x, last_x);
        last_x = ev[i].pos.x;
    }
    EXPECT_GE(moves, 20);  // half a second of frames
    ASSERT_LT(i, ev.size());
    EXPECT_EQ(ev[i].type, InputType::TouchUp);
    EXPECT_EQ(ev[i].pos, Vec2(500, 100));
    // The pinch: two fingers whose distance doubles.
    std::vector<InputEvent> f0, f1;
    // This goes on from the drag's release, which is no move and so is passed over. What remains
    // are the pinch's moves, split by finger index.
    for (; i < ev.size(); ++i) {
        if (ev[i].type == InputType::TouchMove) (ev[i].index == 0 ? f0 : f1).push_back(ev[i]);
    }
    ASSERT_FALSE(f0.empty());
    ASSERT_FALSE(f1.empty());
    // The fingers lie side by side, so the difference in x is their distance. With a factor of 2
    // it must end at twice the starting distance.
    EXPECT_NEAR(f1.back().pos.x - f0.back().pos.x, 2 * PINCH_START_DISTANCE, 0.01);
    EXPECT_EQ(ev.back().type, InputType::TextInput);
    EXPECT_EQ(ev.back().text, "hello");
    // run_text moves the loop's own clock forward, so after the last action the time is at least 3
    // seconds.
    EXPECT_GE(Loop::get().now(), 3.0);
}

TEST_F(ScriptPlay, PressFindsAButtonByNameAndRefusesHiddenOrCoveredOnes) {
    auto* button = app.root().add<TouchLog>();
    button->name = "ok_button";
    button->set_rect({100, 100, 200, 80});
    Driver d(app);
    EXPECT_TRUE(d.press("ok_button"));
    ASSERT_EQ(button->events.size(), 2u);
    // The press lands in the middle of the rectangle: 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140.
    EXPECT_EQ(button->events[0].pos, Vec2(200, 140));
    EXPECT_FALSE(d.press("missing"));
    auto* cover = app.layer(100).add<TouchLog>();
    cover->set_rect({0, 0, 1080, 1920});
    EXPECT_FALSE(d.press("ok_button"));
    // The cover goes away before the button is hidden, so the last refusal can only come from the
    // button itself.
    cover->hide();
    button->hide();
    EXPECT_FALSE(d.press("ok_button"));
}

TEST_F(ScriptPlay, ScreenshotAndQuitActions) {
    std::string path = (std::filesystem::temp_directory_path() / "tw_script_shot.png").string();
    // A file left by an earlier run would make the exists check pass without any screenshot being
    // written.
    std::remove(path.c_str());
    Driver d(app);
    ASSERT_TRUE(d.run_text("at 0.1 screenshot " + path + "\nat 0.2 quit\nat 0.3 tap 1 1\n"));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(app.quitting());
    std::remove(path.c_str());
}

TEST_F(ScriptPlay, AScreenshotThatCannotBeWrittenIsNamed) {
    std::string good = (std::filesystem::temp_directory_path() / "tw_script_good.png").string();
    // The writable path stands between two that fail, and shares its time with the first. A failed
    // screenshot must therefore neither stop the script nor hide a later failure.
    ScriptParse p = parse_script(
        "at 0 screenshot /nonexistent/dir/a.png\n"
        "at 0 screenshot " +
        good +
        "\n"
        "at 0.1 screenshot /nonexistent/dir/b.png\n");
    ASSERT_TRUE(p.ok()) << p.error;
    ScriptRunner runner(app, p.actions);
    runner.start();
    // The limit of 20 frames is 0.4 seconds, well past the last action at 0.1, and it keeps a
    // runner that never finishes from hanging the test.
    for (int i = 0; i < 20 && !runner.finished(); ++i) app.frame(0.02);
    EXPECT_EQ(runner.failed_screenshots(),
              (std::vector<std::string>{"/nonexistent/dir/a.png", "/nonexistent/dir/b.png"}));
    EXPECT_TRUE(std::filesystem::exists(good));
    std::remove(good.c_str());
}

TEST_F(ScriptPlay, ManyActionsDueInOneFrameArePlayedInOneSweep) {
    auto* log = app.root().add<TouchLog>();
    log->set_full_rect();
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "at 0 tap 10 10\n";
    ScriptParse p = parse_script(text);
    ASSERT_TRUE(p.ok());
    // All 2000 taps are due at once, and two frames must be enough for their 4000 events. A runner
    // that played one action in each frame would still have nearly all of them waiting.
    ScriptRunner runner(app, p.actions);
    runner.start();
    app.frame(0.02);  // every press
    app.frame(0.02);  // every release
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(log->events.size(), 4000u);
}

TEST_F(ScriptPlay, RunnerPlaysOnTheLoopClock) {
    auto* log = app.root().add<TouchLog>();
    log->set_full_rect();
    ScriptParse p = parse_script("at 0.5 tap 10 10\nat 1 quit\n");
    ASSERT_TRUE(p.ok());
    ScriptRunner runner(app, p.actions);
    bool done = false;
    // The connection is held in a variable because it ends when it is destroyed, and done would
    // then never be set.
    auto c = runner.done.connect([&] { done = true; });
    runner.start();
    for (int i = 0; i < 20; ++i) app.frame(0.02);  // 0.4 s
    EXPECT_TRUE(log->events.empty());
    // 40 more frames reach 1.2 seconds, so both the tap at 0.5 and the quit at 1 fall due.
    for (int i = 0; i < 40 && !app.quitting(); ++i) app.frame(0.02);
    EXPECT_EQ(log->events.size(), 2u);
    EXPECT_TRUE(app.quitting());
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace tw
