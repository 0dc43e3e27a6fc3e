// The settings panel on the UI overlay of a headless game: the hidden server
// section, the language buttons, the text size, the sound, skip-replays and
// notices switches, the address, closing.

#include "ui/components/settings_panel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/net.hpp"
#include "core/notices.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/switch.hpp"
#include "platform/text_field.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/replay_setting.hpp"
#include "ui/components/text_size_setting.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

// Gives each test a freshly started headless game and a log of the sound names it plays. panel is
// borrowed from the overlay: once a closed panel has faded out the pointer is stale, until open()
// points it at a new one.
class SettingsPanelTest : public testing::Test {
  protected:
    test::ShellEnv env;
    SettingsPanel* panel = nullptr;
    std::vector<std::string> sounds;
    Connection sound_conn;

    // The environment starts first, and only then is the listener added to the sound player. It
    // keeps the sound's name and drops the number sent with it.
    void SetUp() override {
        env.start();
        sound_conn = Sfx::instance().played.connect(
            [this](int, const std::string& s) { sounds.push_back(s); });
    }
    // The wait lets the opening play out, and the log is emptied last, so a test sees only the
    // sounds its own actions make.
    void open() {
        panel = SettingsPanel::open(UI::instance().overlay());
        env.advance(0.3);
        sounds.clear();
    }
    // Searches the tree by name and type instead of using panel, which may already be gone when
    // this is asked.
    bool present() const { return env.find<SettingsPanel>("SettingsPanel") != nullptr; }
    // A file that cannot be read gives an empty text, so a setting that was never stored fails the
    // comparison and does not stop the test.
    std::string file(const std::string& name) const {
        return files::strip(files::read_file(env.dir + "/" + name).value_or(""));
    }
};

TEST_F(SettingsPanelTest, FiveTitleTapsRevealTheServerSectionUntilClosed) {
    open();
    // Four taps are one short of the five that reveal the section.
    for (int i = 0; i < 4; ++i) env.tap(panel->title_button());
    EXPECT_FALSE(panel->server_section_shown());
    env.tap(panel->title_button());
    EXPECT_TRUE(panel->server_section_shown());
    // A sixth tap must leave the section shown: the taps reveal it, they do not toggle it.
    env.tap(panel->title_button());
    EXPECT_TRUE(panel->server_section_shown());
    EXPECT_EQ(panel->url_field().text(), Net::instance().base_url());

    panel->close();
    env.advance(0.2);
    EXPECT_FALSE(present());
    // This is a new panel, so the tap count starts again at 0 and the section is hidden once more.
    open();
    EXPECT_EQ(panel->title_taps(), 0);
    EXPECT_FALSE(panel->server_section_shown());
}

TEST_F(SettingsPanelTest, LanguageButtonsStoreAndAnnounceEvenTheCurrentOne) {
    std::vector<std::string> announced;
    // Records each announcement in order, repeats included, which is how a second tap on the
    // chosen language can be told from one that is ignored.
    Connection c = I18n::instance().language_changed.connect(
        [&](const std::string& l) { announced.push_back(l); });
    open();
    EXPECT_TRUE(panel->language_button("en").is_pressed());
    EXPECT_FALSE(panel->language_button("ro").is_pressed());
    EXPECT_EQ(panel->language_button("ro").text(), "RO");

    env.tap(panel->language_button("ro"));
    env.tap(panel->language_button("ro"));  // the current one again
    EXPECT_TRUE(panel->language_button("ro").is_pressed());
    EXPECT_FALSE(panel->language_button("en").is_pressed());
    // Two taps give two announcements and two clicks, though the second changes nothing.
    EXPECT_EQ(announced, (std::vector<std::string>{"ro", "ro"}));
    EXPECT_EQ(file("lang.txt"), "ro");
    EXPECT_EQ(sounds, (std::vector<std::string>{"click", "click"}));
    // The panel speaks the chosen language at once, every text of it.
    auto label = [&](const char* name) { return panel->find_as<Label>(name)->text(); };
    const I18n& i18n = I18n::instance();
    EXPECT_EQ(panel->title_button().text(), i18n.t("settings.title"));
    // The comparison with i18n.t() alone would also pass if both sides stayed in the old language;
    // the literal text pins the language itself.
    EXPECT_EQ(panel->title_button().text(), "Setări");
    EXPECT_EQ(panel->close_button().text(), "Închide");
    EXPECT_EQ(panel->apply_button().text(), i18n.t("settings.applyUrl"));
    EXPECT_EQ(panel->find_as<Button>("about")->text(), i18n.t("settings.about"));
    // Pairs the name of a label in the panel with the translation key it must show. The
    // skip-replays label takes its text from a battle key, not a settings one.
    for (auto [name, key] : {std::pair{"language_heading", "settings.language"},
                             std::pair{"sound_label", "settings.sound"},
                             std::pair{"skip_replays_label", "battle.skipToResult"},
                             std::pair{"server_heading", "settings.serverUrl"}})
        EXPECT_EQ(label(name), i18n.t(key)) << name;
    // Going back to English shows that the texts follow each change, not just the first.
    env.tap(panel->language_button("en"));
    EXPECT_EQ(panel->close_button().text(), "Close");
    EXPECT_EQ(label("sound_label"), "Sound");
}

TEST_F(SettingsPanelTest, SoundOffIsSilentAndOnClicks) {
    open();
    // The taps below flip the switch, so their expected results hold only if it starts on.
    ASSERT_TRUE(panel->sound_switch().on());
    env.tap(panel->sound_switch());
    EXPECT_FALSE(Sfx::instance().enabled());
    // The tap that turns the sound off is silent and the one that turns it on clicks, so the two
    // taps together leave one entry in the log.
    EXPECT_TRUE(sounds.empty());
    // The file is decoded before it is compared, so its spacing does not matter.
    EXPECT_EQ(json::decode(file("sfx.json")).value(), (Json{{"enabled", false}}));
    env.tap(panel->sound_switch());
    EXPECT_TRUE(Sfx::instance().enabled());
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
    EXPECT_EQ(json::decode(file("sfx.json")).value(), (Json{{"enabled", true}}));

    // The switch opens showing what is stored.
    Sfx::instance().set_enabled(false);
    // The setting was changed without touching the switch, so the panel is opened anew to show
    // that it reads the stored state.
    panel->close();
    env.advance(0.2);
    open();
    EXPECT_FALSE(panel->sound_switch().on());
}

TEST_F(SettingsPanelTest, TheSkipReplaysSwitchIsStoredAndShownAgain) {
    open();
    ASSERT_FALSE(panel->skip_replays_switch().on());
    env.tap(panel->skip_replays_switch());
    EXPECT_TRUE(ReplaySetting::skip_to_result());
    EXPECT_EQ(json::decode(file("replay.json")).value(), (Json{{"skipToResult", true}}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
    panel->close();
    env.advance(0.2);
    open();
    // The new panel's switch starts from the stored setting, so the next tap turns it off.
    EXPECT_TRUE(panel->skip_replays_switch().on());
    env.tap(panel->skip_replays_switch());
    EXPECT_FALSE(ReplaySetting::skip_to_result());
    // A file that is not what it should be reads as off.
    env.write("replay.json", "{skip");
    EXPECT_FALSE(ReplaySetting::skip_to_result());
}

TEST_F(SettingsPanelTest, TheNoticesSwitchIsStoredAndShownAgain) {
    open();
    // Notices start on, unlike skipping replays, so the first tap here stores false.
    ASSERT_TRUE(panel->notices_switch().on());
    env.tap(panel->notices_switch());
    EXPECT_FALSE(Notices::instance().enabled());
    EXPECT_EQ(json::decode(file("notices.json")).value(), (Json{{"enabled", false}}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
    panel->close();
    env.advance(0.2);
    open();
    EXPECT_FALSE(panel->notices_switch().on());
    env.tap(panel->notices_switch());
    EXPECT_TRUE(Notices::instance().enabled());
}

TEST_F(SettingsPanelTest, ApplyingAnEmptyAddressRestoresTheDefaultAndSaysSaved) {
    open();
    // Reveals the server section by calling the tap handler directly, without pointer events.
    for (int i = 0; i < 5; ++i) panel->tap_title();
    // A frame in which no time passes lets the section just revealed take its place before its
    // button is tapped.
    env.app->frame(0);
    panel->url_field().set_text("");
    env.tap(panel->apply_button());
    EXPECT_EQ(Net::instance().base_url(), std::string(Net::DEFAULT_SERVER_URL));
    EXPECT_EQ(file("server_url.txt"), std::string(Net::DEFAULT_SERVER_URL));
    // The field keeps what was typed.
    EXPECT_EQ(panel->url_field().text(), "");
    auto toasts = UI::instance().toasts();
    // Stops the test here if there is no toast, because the next line reads the first one.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->find_as<Label>("toast_text")->text(), "Server address saved");

    // The spaces around the address and its final slash are dropped from the address in use, while
    // the field keeps them as typed.
    panel->url_field().set_text("  https://other.example/api/ ");
    panel->apply_button().activate();
    EXPECT_EQ(Net::instance().base_url(), "https://other.example/api");
    EXPECT_EQ(panel->url_field().text(), "  https://other.example/api/ ");
}

TEST_F(SettingsPanelTest, BackClosesThePanelOnly) {
    open();
    // The first back press is taken by the panel. The second finds nothing to close and returns
    // false, although the panel is still fading on the screen.
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_TRUE(panel->closing());
    EXPECT_EQ(sounds, (std::vector<std::string>{"switch"}));
    EXPECT_FALSE(UI::instance().handle_back());
    // The small extra time carries the clock just past the end of the fade, when the panel is
    // removed.
    env.advance(SettingsPanel::CLOSE_FADE_S + 0.02);
    EXPECT_FALSE(present());
}

TEST_F(SettingsPanelTest, APressOnTheVeilClosesButNotOneOnThePanel) {
    open();
    // A copy of the panel's place, taken before the taps, so the width check at the end does not
    // depend on the closing panel.
    Rect r = panel->panel().global_rect();
    env.tap_at({r.x + 10, r.y + 10});
    EXPECT_FALSE(panel->closing());
    // 40 units above the panel's top edge is on the veil; the tap before it was 10 units inside
    // the corner.
    env.tap_at({r.center().x, r.y - 40});
    EXPECT_TRUE(panel->closing());
    EXPECT_GE(r.w, SettingsPanel::PANEL_MIN_WIDTH);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(SettingsPanelTest, TheTextSizeIsStoredAndReachesEveryTextAtOnce) {
    // Texts elsewhere on the window: a shown one and one on a hidden screen.
    auto* shown = env.app->root().add<Label>("A text of another screen");
    shown->set_font_size(30);
    auto* hidden_screen = env.app->root().add<VBox>();
    hidden_screen->hide();
    auto* hidden = hidden_screen->add<Label>("On a hidden screen");
    hidden->set_font_size(40);
    env.advance(0.1);
    // The width at normal size, measured after a layout, is the base for the comparison below.
    const float width_before = shown->min_size().x;

    open();
    ASSERT_TRUE(panel->text_size_button("normal").is_pressed());
    env.tap(panel->text_size_button("larger"));
    EXPECT_EQ(json::decode(file("text_size.json")).value(), (Json{{"size", "larger"}}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
    // get_font_size() gives the scaled size: 30 becomes 48, and 40 on the hidden screen becomes
    // 64.
    EXPECT_FLOAT_EQ(shown->get_font_size(), 30 * 1.6f);
    EXPECT_FLOAT_EQ(hidden->get_font_size(), 40 * 1.6f);
    env.advance(0.1);
    // Asking for 1.5 times the old width, not the full 1.6, leaves room for glyph widths that do
    // not scale exactly.
    EXPECT_GT(shown->size().x, width_before * 1.5f);  // laid out again, not only drawn larger
    // The steps exclude one another: choosing one releases the other three.
    for (const char* id : {"small", "normal", "large"})
        EXPECT_FALSE(panel->text_size_button(id).is_pressed()) << id;
    // Pressing the chosen step again keeps it chosen.
    env.tap(panel->text_size_button("larger"));
    EXPECT_TRUE(panel->text_size_button("larger").is_pressed());
    panel->close();
    env.advance(0.2);
    open();
    EXPECT_TRUE(panel->text_size_button("larger").is_pressed());

    // Small never takes a text below the minimum a player reads.
    env.tap(panel->text_size_button("small"));
    // 40 shrinks to 34. A size just above the minimum stops at the minimum instead, as the next
    // check shows.
    EXPECT_FLOAT_EQ(hidden->get_font_size(), 40 * 0.85f);
    shown->set_font_size(palette::MIN_TEXT_SIZE + 2);
    EXPECT_FLOAT_EQ(shown->get_font_size(), palette::MIN_TEXT_SIZE);
    shown->set_font_size(palette::MIN_TEXT_SIZE - 4);  // already below: not smaller still
    EXPECT_FLOAT_EQ(shown->get_font_size(), palette::MIN_TEXT_SIZE - 4);

    // A file that is not what it should be reads as the normal size.
    for (const char* bad : {"{size", R"({"size":"huge"})", R"({"size":3})"}) {
        // Three kinds of bad content: text that does not parse, a size name that is not known, and
        // a number where a name belongs. The step chosen last was small, so "normal" must come
        // from reading the file again.
        env.write("text_size.json", bad);
        EXPECT_EQ(TextSizeSetting::stored(), "normal") << bad;
    }
}

}  // namespace
}  // namespace tw
