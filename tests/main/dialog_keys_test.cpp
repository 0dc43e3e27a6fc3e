// Escape and Enter on every kind of dialog the game opens, pressed as keys
// on the running shell: Escape is the back button (it cancels or closes the
// dialog on top), Enter does what the dialog's confirming button does, and
// neither ever reaches what lies under the dialog.

#include <gtest/gtest.h>

#include "main/builtin_screens.hpp"
#include "main/main_shell.hpp"
#include "main/screen_registry.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "modules/city/city_screen.hpp"
#include "modules/city/tutorial.hpp"
#include "platform/button.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/text_field.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/about_panel.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/settings_panel.hpp"

namespace tw {
namespace {

using test::ShellEnv;
using test::state_doc;

class DialogKeys : public testing::Test {
  protected:
    ShellEnv env;
    MainShell* shell = nullptr;

    void TearDown() override { ScreenRegistry::clear(); }

    // The game as a player sees it: the city, the tutorial done.
    void boot(bool onboarded = true) {
        Json doc = state_doc();
        doc["player"]["tutorialStep"] = CityTutorial::FINISHED;
        env.serve_state(doc);
        if (onboarded) env.onboarded();
        register_builtin_screens();
        env.start();
        shell = MainShell::create(*env.app);
        ASSERT_TRUE(
            env.pump([&] { return shell->booted() || env.find<NamePrompt>("NamePrompt"); }));
    }
    void press(const char* key) {
        InputEvent e;
        e.type = InputType::KeyDown;
        e.key = key;
        env.app->inject(e);
        e.type = InputType::KeyUp;
        env.app->inject(e);
        env.app->frame(0);
    }
    template <class T>
    T* open_dialog(const char* name) {
        auto* d = env.find<T>(name);
        return d && !d->is_queued_for_free() ? d : nullptr;
    }
};

TEST_F(DialogKeys, TheExitQuestionCancelsOnEscapeAndLeavesOnEnter) {
    boot();
    ASSERT_EQ(shell->current_tab(), "city");
    press("Escape");  // in the city, back asks whether to leave
    ConfirmDialog* question = shell->exit_dialog();
    ASSERT_NE(question, nullptr);
    press("Escape");
    EXPECT_EQ(shell->exit_dialog(), nullptr);
    EXPECT_FALSE(env.app->quitting());

    press("Escape");
    ASSERT_NE(shell->exit_dialog(), nullptr);
    press("Return");
    EXPECT_TRUE(env.app->quitting());
}

TEST_F(DialogKeys, TheNamePromptConfirmsOnEnterAndHasNoCancel) {
    boot(/*onboarded=*/false);
    NamePrompt* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    env.app->set_focus(nullptr);  // Enter reaches the dialog, not the field
    prompt->field().set_text("   ");
    press("Return");  // nothing to confirm: it stays
    EXPECT_EQ(env.count("POST", "/api/me/name"), 0u);
    EXPECT_FALSE(shell->booted());

    prompt->field().set_text("Osric the Bold");
    press("Keypad Enter");
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    EXPECT_EQ(env.count("POST", "/api/me/name"), 1u);
    EXPECT_EQ(shell->current_tab(), "city");
}

TEST_F(DialogKeys, SettingsCloseOnEscapeAndTheAboutPanelOnTopGoesFirst) {
    boot();
    env.tap(shell->settings_button());
    SettingsPanel* settings = open_dialog<SettingsPanel>("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    press("Return");  // the settings have no confirming button
    EXPECT_FALSE(settings->closing());

    env.tap(*settings->find_as<Button>("about"));
    AboutPanel* about = open_dialog<AboutPanel>("AboutPanel");
    ASSERT_NE(about, nullptr);
    press("Return");  // its one button closes it
    env.advance(0.3);
    EXPECT_EQ(open_dialog<AboutPanel>("AboutPanel"), nullptr);
    EXPECT_FALSE(settings->closing());

    env.tap(*settings->find_as<Button>("about"));
    ASSERT_NE(open_dialog<AboutPanel>("AboutPanel"), nullptr);
    press("Escape");
    env.advance(0.3);
    EXPECT_EQ(open_dialog<AboutPanel>("AboutPanel"), nullptr);
    press("Escape");
    env.advance(0.3);
    EXPECT_EQ(open_dialog<SettingsPanel>("SettingsPanel"), nullptr);
    EXPECT_EQ(shell->exit_dialog(), nullptr);  // the back chain stopped at the panels
}

TEST_F(DialogKeys, TheBuildingSheetClosesOnEscapeAndEnterLeavesItOpen) {
    boot();
    auto* city = dynamic_cast<CityScreen*>(shell->screen("city"));
    ASSERT_NE(city, nullptr);
    city->sheet().open_for("townHall");
    env.advance(0.4);
    press("Return");
    EXPECT_TRUE(city->sheet().is_open());
    EXPECT_EQ(env.count("POST", "/api/city/build"), 0u);
    press("Escape");
    EXPECT_FALSE(city->sheet().is_open());
    EXPECT_EQ(shell->exit_dialog(), nullptr);
}

}  // namespace
}  // namespace tw
