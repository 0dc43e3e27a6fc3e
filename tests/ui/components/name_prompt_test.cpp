// The onboarding name prompt on the UI overlay of a headless game.

#include "ui/components/name_prompt.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "tests/main/shell_env.hpp"

namespace tw {
namespace {

// Gathers submitted names and played sounds in the order they come, so a test compares whole
// sequences and an extra or missing one fails it.
class NamePromptTest : public testing::Test {
  protected:
    test::ShellEnv env;
    NamePrompt* prompt = nullptr;
    std::vector<std::string> submitted;
    std::vector<std::string> sounds;
    Connection sub_conn, sound_conn;

    void SetUp() override {
        env.start();
        sound_conn = Sfx::instance().played.connect(
            [this](int, const std::string& s) { sounds.push_back(s); });
    }
    // Points `prompt` and `sub_conn` at the new dialog, so a test may open a second one once the
    // first is gone. The two lists are not cleared here; a test that opens twice does that itself.
    void open(const std::string& suggestion) {
        prompt = NamePrompt::open(UI::instance().overlay(), suggestion);
        sub_conn =
            prompt->submitted.connect([this](const std::string& n) { submitted.push_back(n); });
        env.advance(0.3);
    }
    // Looks the dialog up in the tree instead of through `prompt`, which keeps its old address
    // after the dialog has gone and must not be followed then.
    bool present() const { return env.find<NamePrompt>("NamePrompt") != nullptr; }
};

TEST_F(NamePromptTest, ConfirmStripsTheNameAndWaitsUntilItIsAccepted) {
    open("  Edmund the Fair  ");
    EXPECT_EQ(prompt->field().text(), "  Edmund the Fair  ");
    env.tap(prompt->confirm_button());
    env.tap(prompt->confirm_button());  // a second tap while the server is asked
    // Two taps give one name and one sound: the second tap is ignored altogether, not just kept
    // from submitting.
    EXPECT_EQ(submitted, (std::vector<std::string>{"Edmund the Fair"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"confirm"}));
    // Open and waiting, its buttons out of reach, until the answer comes.
    EXPECT_TRUE(prompt->waiting());
    EXPECT_TRUE(prompt->confirm_button().disabled());
    EXPECT_TRUE(prompt->shuffle_button().disabled());
    // Called directly, past the disabled button, to show that the waiting state itself stops a
    // second submission.
    prompt->confirm();
    EXPECT_EQ(submitted.size(), 1u);
    env.advance(1.0);
    EXPECT_TRUE(present());

    prompt->accept();
    // Closing takes time: the dialog is still in the tree 0.1 s after accept() and gone by 0.25 s.
    env.advance(0.1);
    EXPECT_TRUE(present());
    env.advance(0.15);
    EXPECT_FALSE(present());
}

TEST_F(NamePromptTest, ARefusedNameShowsWhyAndStaysForAnotherTry) {
    open("Lysa Ironhand");
    prompt->confirm();
    // A refusal ends the wait but leaves the typed text alone, so the player can edit it instead
    // of starting over.
    prompt->refuse("that name is taken");
    EXPECT_FALSE(prompt->waiting());
    EXPECT_TRUE(prompt->error_label().visible());
    EXPECT_EQ(prompt->error_label().text(), "that name is taken");
    EXPECT_EQ(prompt->field().text(), "Lysa Ironhand");
    EXPECT_TRUE(prompt->confirm_button().enabled());
    EXPECT_EQ(sounds, (std::vector<std::string>{"confirm", "error"}));
    env.advance(1.0);
    EXPECT_TRUE(present());
    // The back button confirms again (the prompt is back on the stack).
    prompt->field().set_text("Lysa the Fair");
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_EQ(submitted, (std::vector<std::string>{"Lysa Ironhand", "Lysa the Fair"}));
    // The new attempt hides the old reason at once, before any answer to it.
    EXPECT_FALSE(prompt->error_label().visible());
    prompt->accept();
    env.advance(0.3);
    EXPECT_FALSE(present());
}

TEST_F(NamePromptTest, AnEmptyNameShakesThePanelAndStays) {
    open("   ");
    // The resting place is read before the shake starts. At 0.05 s the panel is off it, and by
    // 0.45 s it must be back exactly there, or repeated shakes would make it drift.
    float base = prompt->panel().position.x;
    prompt->confirm();
    env.advance(0.05);
    EXPECT_NE(prompt->panel().position.x, base);
    env.advance(0.4);
    EXPECT_FLOAT_EQ(prompt->panel().position.x, base);
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(present());
    // The confirm sound belongs to the attempt, so it plays even though three spaces strip to
    // nothing and no name is submitted.
    EXPECT_EQ(sounds, (std::vector<std::string>{"confirm"}));
}

TEST_F(NamePromptTest, TheFieldHoldsAtMostTwentyFourCharacters) {
    // The limit holds for a suggestion too: 30 letters are cut to 24.
    open(std::string(30, 'a'));
    EXPECT_EQ(prompt->field().length(), NamePrompt::MAX_NAME_CHARS);
    prompt->field().set_text("");
    // The text has 36 characters. Its first 24, up to "Sfânt", take 27 bytes in UTF-8 because Ș, ș
    // and â need two each, so a limit counted in bytes would leave fewer than 24 characters.
    prompt->field().insert_text("Ștefan cel Mare și Sfânt al Moldovei");
    EXPECT_EQ(prompt->field().length(), 24u);
}

TEST_F(NamePromptTest, BackConfirmsAndWithAnEmptyNameKeepsAskingThePrompt) {
    open("Rowan Stormwind");
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_EQ(submitted, (std::vector<std::string>{"Rowan Stormwind"}));
    prompt->accept();

    // Lets the accepted dialog leave the tree before the next one opens, and the list is emptied
    // so that the checks below see the second dialog's names only.
    env.advance(0.3);
    submitted.clear();
    open("");
    sounds.clear();
    // Each press shakes it again; none goes on to the shell under it.
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(present());
    // One sound for each of the two presses shows that both reached the prompt, though neither
    // submitted anything.
    EXPECT_EQ(sounds, (std::vector<std::string>{"confirm", "confirm"}));
    prompt->field().set_text("Lysa the Fair");
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_EQ(submitted, (std::vector<std::string>{"Lysa the Fair"}));
    // While the server answers, back still stops at the prompt.
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_EQ(submitted.size(), 1u);
    prompt->accept();
    // No time passes between accept() and this press: the prompt leaves the back stack at once,
    // while its node stays in the tree until the closing ends.
    EXPECT_FALSE(UI::instance().handle_back());  // gone from the stack with its answer
}

TEST_F(NamePromptTest, ShuffleDrawsFromTheTwelveNamesAndEightHouses) {
    const std::set<std::string> firsts{"Aldric", "Brenna", "Cedric",  "Rowan",  "Edmund", "Isolde",
                                       "Godric", "Mira",   "Tristan", "Elowen", "Osric",  "Lysa"};
    const std::set<std::string> houses{"of Ashford", "the Bold",  "Ironhand",     "of Greymoor",
                                       "the Fair",   "Stormwind", "of Blackvale", "the Wise"};
    open("x");
    env.tap(prompt->shuffle_button());
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
    std::set<std::string> seen_first;
    // If the draws are even and independent, a given one of twelve names is missed by all 300 with
    // a chance of (11/12)^300, about 5 in 10^12, so the check for Osric and Lysa does not fail by
    // bad luck.
    for (int i = 0; i < 300; ++i) {
        prompt->shuffle();
        const std::string& n = prompt->field().text();
        // Splits at the first space only: the first names have none, while a house such as "of
        // Ashford" keeps its own.
        size_t space = n.find(' ');
        ASSERT_NE(space, std::string::npos) << n;
        EXPECT_TRUE(firsts.count(n.substr(0, space))) << n;
        EXPECT_TRUE(houses.count(n.substr(space + 1))) << n;
        seen_first.insert(n.substr(0, space));
    }
    // Osric and Lysa, which the shell's own list lacks, do come up.
    EXPECT_TRUE(seen_first.count("Osric") && seen_first.count("Lysa"));
}

TEST_F(NamePromptTest, TheVeilSwallowsTouchesAndThePanelIsWideEnough) {
    auto* below = env.app->root().add<Button>("below");
    // Covers the top 300 units of the root, so the tap at (540, 150) would press this button if
    // the prompt let it through.
    below->set_rect({{0, 0}, {1080, 300}});
    int presses = 0;
    Connection c = below->pressed.connect([&] { ++presses; });
    open("Mira the Wise");
    env.tap_at({540, 150});
    EXPECT_EQ(presses, 0);
    // A tap on the veil does not count as a confirmation either.
    EXPECT_TRUE(submitted.empty());
    EXPECT_GE(prompt->panel().size().x, NamePrompt::PANEL_MIN_WIDTH);
    EXPECT_EQ(prompt->global_rect(), Rect({0, 0}, env.app->logical_size()));
    // A taller window, followed by a frame of zero time: the prompt must take the new size from
    // layout alone, without waiting for an animation.
    env.app->set_window_size(1080, 2340);
    env.app->frame(0);
    EXPECT_EQ(prompt->global_rect(), Rect({0, 0}, env.app->logical_size()));
}

TEST_F(NamePromptTest, EnterInTheFieldConfirms) {
    open("Godric Ironhand");
    prompt->field().submit();
    EXPECT_EQ(submitted, (std::vector<std::string>{"Godric Ironhand"}));
}

}  // namespace
}  // namespace tw
