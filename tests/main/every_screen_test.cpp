// Opens every screen of the shell — the name prompt, the heads-up display
// with each tab's placeholder, toasts, the offline banner, the settings panel
// with its hidden section and the two recovery dialogs, the exit question — at several portrait
// sizes and in both languages, and checks that nothing runs off the screen or out of its band. With
// TW_SHOT_DIR set, each state is also written there as PNG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "main/main_shell.hpp"
#include "platform/button.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/label.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/recovery_panel.hpp"
#include "ui/components/settings_panel.hpp"

namespace tw {
namespace {

using test::ShellEnv;
using test::state_doc;

struct Size {
    int w, h;
};

// Each case is one window size with one language, and the fixture is built anew for it. The checks
// ask about geometry only, so they hold for whatever text a language puts in a label.
class EveryScreen : public testing::TestWithParam<std::tuple<Size, const char*>> {
  protected:
    ShellEnv env;
    MainShell* shell = nullptr;

    std::string tag() const {
        // For the 720 by 1280 window in Romanian this gives "720x1280_ro", which keeps the
        // pictures of different cases apart in one folder.
        auto [size, lang] = GetParam();
        return std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
    }
    void shot(const std::string& what) {
        // The frame is drawn even when no picture is wanted, so a run with TW_SHOT_DIR set goes
        // through the same steps as one without.
        env.app->frame(0);
        if (const char* dir = std::getenv("TW_SHOT_DIR")) {
            EXPECT_TRUE(
                env.app->save_screenshot(std::string(dir) + "/" + what + "_" + tag() + ".png"));
        }
    }
    // Every shown label and button lies within the window's width.
    void expect_on_screen(const std::string& what) {
        env.app->frame(0);
        float width = env.app->logical_size().x;
        // A std::function, because the lambda has to call itself. A hidden node, or one queued to
        // be freed, ends the walk for its whole subtree, so the contents of a closed dialog are
        // not measured.
        std::function<void(const Node&)> walk = [&](const Node& n) {
            if (!n.visible() || n.is_queued_for_free()) return;
            if (auto* c = dynamic_cast<const Control*>(&n);
                c && (dynamic_cast<const Label*>(c) || dynamic_cast<const Button*>(c))) {
                Rect r = c->global_rect();
                // Half a unit is allowed for rounding: at a width of 1080 a right edge of 1080.5
                // passes and 1081 fails. Only the sides are checked, so content may reach past the
                // top or bottom.
                EXPECT_GE(r.x, -0.5f) << what << ": " << c->name;
                EXPECT_LE(r.right(), width + 0.5f) << what << ": " << c->name;
            }
            // Children are visited whatever the node's own type, since labels and buttons sit
            // inside plain containers.
            for (auto& k : n.children()) walk(*k);
        };
        for (Layer* l : env.app->layers()) walk(*l);
    }
    void expect_inside(const Control& inner, const Control& band, const std::string& what) {
        // The counterpart of the width check: it compares top and bottom only, with the same half
        // unit of slack.
        Rect i = inner.global_rect(), b = band.global_rect();
        EXPECT_GE(i.y, b.y - 0.5f) << what;
        EXPECT_LE(i.bottom(), b.bottom() + 0.5f) << what;
    }
};

TEST_P(EveryScreen, OpensAndFits) {
    auto [size, lang] = GetParam();
    env.write("lang.txt", lang);
    Json doc = state_doc("Tristan of Blackvale", "ABC");
    // 3,725,000 ms is 1 h 2 min 5 s ahead, so the shield is still running at every step of the
    // test.
    doc["player"]["shieldUntil"] = Loop::get().unix_ms() + 3'725'000;
    env.serve_state(doc);
    // W and M are wide letters, which makes this code a hard case for the width check.
    env.server.on(
        "POST", "/api/me/recovery-code",
        test::Reply::json(200, R"({"code":"WWWW-MWMW-WWWW-MWMW","expiresInSeconds":86400})"));
    env.start(size.w, size.h);
    I18n::instance().set_language(lang);
    shell = MainShell::create(*env.app);

    // A fresh installation: the name prompt over the empty shell.
    ASSERT_TRUE(env.pump([&] { return env.find<NamePrompt>("NamePrompt") != nullptr; }));
    env.advance(0.4, 0.05);
    expect_on_screen("name prompt");
    shot("name_prompt");
    // Nothing is typed here, so the prompt is confirmed with the name it already holds.
    env.find<NamePrompt>("NamePrompt")->confirm();
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    env.advance(1.2, 0.05);

    // The bands' content stays in its band.
    expect_inside(shell->name_label(), shell->hud(), "name row");
    expect_inside(shell->amount_label("wood"), shell->hud(), "chips");
    expect_inside(shell->tab_button("events"), shell->tab_bar(), "tabs");

    for (const char* tab : MainShell::TABS) {
        shell->select_tab(tab);
        env.advance(0.3, 0.05);
        expect_on_screen(tab);
        if (std::string(tab) == "city") {
            // Three toasts of different kinds are up together with the banner, which is shown
            // directly, without a failed request. This happens on the city's turn only, and the
            // banner is hidden again before the next tab.
            UI::instance().toast(I18n::instance().t("net.online"), UI::KIND_SUCCESS);
            UI::instance().toast(I18n::instance().t("settings.urlSaved"));
            UI::instance().toast(I18n::instance().t("app.exitConfirm"), UI::KIND_ERROR);
            shell->offline_banner().show();
            env.advance(0.4, 0.05);
            expect_on_screen("toasts");
            shot("city");
            shell->offline_banner().hide();
            env.advance(3.5, 0.05);
        }
    }
    // The picture shows the tab the loop ended on, so its name is right only while "shop" comes
    // last in TABS.
    shot("shop");

    shell->settings_button().activate();
    auto* settings = env.find<SettingsPanel>("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    // The taps bring out the hidden section before the width check, so its controls are measured
    // too.
    for (int i = 0; i < SettingsPanel::TAPS_TO_REVEAL; ++i) settings->tap_title();
    env.advance(0.4, 0.05);
    expect_on_screen("settings");
    shot("settings");
    for (auto mode : {RecoveryPanel::Mode::Show, RecoveryPanel::Mode::Enter}) {
        RecoveryPanel* dialog = settings->open_recovery(mode);
        // Waiting until the dialog is no longer busy lets the served code be measured, not the
        // state before the answer.
        env.pump([&] { return !dialog->busy(); });
        env.advance(0.4, 0.05);
        const char* what = mode == RecoveryPanel::Mode::Show ? "recovery_show" : "recovery_enter";
        expect_on_screen(what);
        shot(what);
        dialog->close();
        env.advance(0.4, 0.05);
    }
    settings->close();
    env.advance(0.4, 0.05);

    // Back asks about leaving when pressed in the city. The loop ended on another tab, so the city
    // is selected first, with the settings already closed.
    shell->select_tab("city");
    shell->handle_back();
    ASSERT_NE(shell->exit_dialog(), nullptr);
    env.advance(0.3, 0.05);
    expect_on_screen("exit");
    shot("exit");
}

// The test name is built like the fixture's tag, as in "1080x2340_en". GoogleTest needs these
// names unique and made of letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<std::tuple<Size, const char*>>& info) {
    const Size& size = std::get<0>(info.param);
    return std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + std::get<1>(info.param);
}

// Four sizes times two languages make eight cases.
INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreen,
                         testing::Combine(testing::Values(Size{1080, 1920}, Size{1080, 2340},
                                                          Size{1080, 1620}, Size{720, 1280}),
                                          testing::Values("en", "ro")),
                         case_name);

}  // namespace
}  // namespace tw
