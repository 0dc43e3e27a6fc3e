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

TEST_F(AboutPanelTest, TheSettingsButtonOpensItInTheCurrentLanguage) {
    for (const char* lang : {"en", "ro"}) {
        I18n::instance().set_language(lang);
        SettingsPanel* settings = SettingsPanel::open(UI::instance().overlay());
        env.advance(0.3);
        auto* button = settings->find_as<Button>("about");
        ASSERT_NE(button, nullptr);
        env.tap(*button);
        env.advance(0.3);
        ASSERT_NE(about(), nullptr) << lang;
        EXPECT_EQ(label("title"), I18n::instance().t("about.title"));
        EXPECT_EQ(label("version"),
                  I18n::instance().tf("about.version", "v", AboutPanel::version()));
        EXPECT_NE(std::string(AboutPanel::version()), "");
        for (const char* part : {"made_by", "licence_code", "licence_art", "fonts", "libraries"}) {
            EXPECT_FALSE(label(part).empty()) << part;
            EXPECT_EQ(label(part).find("about."), std::string::npos) << lang << ": " << label(part);
        }
        EXPECT_NE(label("licence_code").find("MIT"), std::string::npos);
        about()->close();
        settings->close();
        env.advance(0.3);
    }
}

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
