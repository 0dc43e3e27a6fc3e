// The About dialog on the UI overlay of a headless game: opened from the
// settings panel, its texts translated, and closed by its button, a press
// beside the panel, or the back button (which leaves the settings open).

#include "ui/components/about_panel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/settings_panel.hpp"

namespace tw {
namespace {

class AboutPanelTest : public testing::Test {
  protected:
    test::ShellEnv env;
    void SetUp() override { env.start(); }
    AboutPanel* about() const { return env.find<AboutPanel>("AboutPanel"); }
    std::string label(const char* name) const {
        auto* l = about() ? about()->find_as<Label>(name) : nullptr;
        return l ? l->text() : "";
    }
};

TEST_F(AboutPanelTest, ClosesByItsButtonThePressBesideItAndTheBackButton) {
    SettingsPanel::open(UI::instance().overlay());
    AboutPanel::open(UI::instance().overlay());
    env.advance(0.3);
    EXPECT_EQ(UI::instance().modal_count(), 2u);
    // Back closes the About dialog only; the settings stay for the next press.
    EXPECT_TRUE(UI::instance().handle_back());
    env.advance(0.3);
    EXPECT_EQ(about(), nullptr);
    EXPECT_NE(env.find<SettingsPanel>("SettingsPanel"), nullptr);

    env.tap(AboutPanel::open(UI::instance().overlay())->close_button());
    env.advance(0.3);
    EXPECT_EQ(about(), nullptr);

    AboutPanel::open(UI::instance().overlay());
    env.advance(0.3);
    env.tap_at({20, 20});  // on the veil, beside the panel
    env.advance(0.3);
    EXPECT_EQ(about(), nullptr);
}

}  // namespace
}  // namespace tw
