// The recovery dialogs opened from the settings panel on a headless game:
// showing a code (with its validity, copied to the clipboard), entering one
// (the login it gives is held and stored, the settings panel closes and says
// so), and every refusal told in the game's words while the login stays.

#include "ui/components/recovery_panel.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "core/net.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/settings_panel.hpp"

namespace tw {
namespace {

// SetUp() spells the same code out in its JSON reply; the two must change together.
constexpr const char* CODE = "ABCD-EFGH-JKMN-PQRS";

// Each test starts logged in, with the settings panel open and a server that hands out a code.
// Tests then replace single routes to play other answers.
class RecoveryPanelTest : public testing::Test {
  protected:
    test::ShellEnv env;
    SettingsPanel* settings = nullptr;

    void SetUp() override {
        env.server.on(
            "POST", "/api/me/recovery-code",
            test::Reply::json(200, R"({"code":"ABCD-EFGH-JKMN-PQRS","expiresInSeconds":86400})"));
        env.start();
        bool logged_in = false;
        Net::instance().ensure_auth([&](bool ok) { logged_in = ok; });
        // The login must be complete before the settings open, since later checks compare the
        // player id with the one it gave.
        ASSERT_TRUE(env.pump([&] { return logged_in; }));
        settings = SettingsPanel::open(UI::instance().overlay());
        env.advance(0.3);
    }
    // Goes through the settings panel's own button, as a player would, so the wiring is tested
    // too. Gives null when the dialog did not appear, which callers assert on before using it.
    RecoveryPanel* open(RecoveryPanel::Mode mode) {
        env.tap(mode == RecoveryPanel::Mode::Show ? settings->show_recovery_button()
                                                  : settings->enter_recovery_button());
        env.advance(0.3);
        return env.find<RecoveryPanel>(mode == RecoveryPanel::Mode::Show ? "RecoveryShow"
                                                                         : "RecoveryEnter");
    }
    void enter(RecoveryPanel& p, const std::string& code) {
        p.code_field().set_text(code);
        // The signal is sent by hand after set_text() so that the panel reacts as it does to
        // typing; the confirm button starts disabled and has to be enabled before the tap.
        p.code_field().text_changed.emit(code);
        env.tap(p.confirm_button());
        // Returns once the answer has been handled, so callers can check the outcome straight
        // away.
        env.pump([&] { return !p.busy(); });
    }
    // Every text shown on the overlay, to check what never appears there.
    std::string shown_texts() const {
        std::string all;
        // Hidden nodes are read as well, because visible() is not asked; a secret kept in an
        // invisible label would be found too.
        std::function<void(const Node&)> walk = [&](const Node& n) {
            if (auto* l = dynamic_cast<const Label*>(&n)) all += l->text() + "\n";
            if (auto* b = dynamic_cast<const Button*>(&n)) all += b->text() + "\n";
            if (auto* f = dynamic_cast<const TextField*>(&n)) all += f->text() + "\n";
            for (const auto& c : n.children()) walk(*c);
        };
        walk(UI::instance().overlay());
        return all;
    }
    // Reads the newest toast, the last in the list, or gives an empty string when there is none.
    std::string toast_text() const {
        auto toasts = UI::instance().toasts();
        return toasts.empty() ? "" : toasts.back()->find_as<Label>("toast_text")->text();
    }
};

TEST_F(RecoveryPanelTest, ShowGivesTheCodeWithItsValidityAndCopiesIt) {
    RecoveryPanel* p = open(RecoveryPanel::Mode::Show);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(env.pump([&] { return !p->busy(); }));
    EXPECT_EQ(p->code_label().text(), CODE);
    // The reply's 86400 seconds are exactly 24 hours, written "24h 00m".
    EXPECT_EQ(p->message_label().text(), "Works once, for 24h 00m. A new code voids this one.");
    // Opening the dialog asks once. A second request would matter, since a new code voids the one
    // on screen.
    EXPECT_EQ(env.count("POST", "/api/me/recovery-code"), 1u);
    env.tap(p->copy_button());
    EXPECT_EQ(env.app->clipboard_text(), CODE);
    EXPECT_EQ(toast_text(), "Code copied");
    // Closing it leaves the settings panel under it open.
    env.tap(p->close_button());
    env.advance(0.3);
    EXPECT_EQ(env.find<RecoveryPanel>("RecoveryShow"), nullptr);
    EXPECT_FALSE(settings->closing());
}

TEST_F(RecoveryPanelTest, ShowSaysWhyThereIsNoCode) {
    struct Case {
        test::Reply reply;
        std::string message;
    } cases[] = {
        {test::Reply::json(500, R"({"error":"storage error"})"), "storage error"},
        {test::Reply::json(200, R"({"code":"<b>ABCD</b>"})"),
         "The server sent an answer the game cannot read."},
        {test::Reply::text(200, "ABCD-EFGH-JKMN-PQRS"),
         "The server sent an answer the game cannot read."},
    };
    // The first case passes the server's own error on. The other two are 200 answers that still
    // give no code: one whose code has the wrong form, and one with a good code sent as plain text
    // instead of JSON.
    for (const Case& c : cases) {
        // Set before the dialog opens, because it asks for the code on opening.
        env.server.on("POST", "/api/me/recovery-code", c.reply);
        RecoveryPanel* p = open(RecoveryPanel::Mode::Show);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(env.pump([&] { return !p->busy(); }));
        EXPECT_EQ(p->code_label().text(), "");
        EXPECT_EQ(p->message_label().text(), c.message) << c.reply.body;
        EXPECT_TRUE(p->copy_button().disabled());
        p->close();
        // Gives the closed dialog time to leave the tree, so that the next round finds the new one
        // under the same name.
        env.advance(0.3);
    }
}

TEST_F(RecoveryPanelTest, AnAcceptedCodeMovesTheLoginHereAndClosesTheSettings) {
    env.server.on("POST", "/api/auth/recover",
                  test::Reply::json(200, R"({"token":"tok-moved","playerId":"p9"})"));
    int moved = 0;
    Connection c = settings->player_moved.connect([&] { ++moved; });
    RecoveryPanel* p = open(RecoveryPanel::Mode::Enter);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->confirm_button().disabled());  // nothing typed yet
    enter(*p, "  abcd efgh jkmn pqrs ");

    // Relies on the recovery being the latest request recorded. The request is copied, since
    // requests() returns a temporary list and a reference into it would dangle.
    auto sent = env.server.requests().back();
    EXPECT_EQ(sent.path, "/api/auth/recover");
    Json body = json::decode(sent.body).value_or(Json());
    // Only the outer blanks are stripped; lower case and the inner spaces reach the server as
    // typed.
    EXPECT_EQ(json::str(body, "code"), "abcd efgh jkmn pqrs");
    EXPECT_EQ(json::str(body, "deviceId"), Net::instance().device_id());
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Net::instance().player_id(), "p9");
    // Kept as the login is: for this server, readable by the owner alone.
    std::string stored = files::read_file(env.dir + "/auth.json").value_or("");
    EXPECT_NE(stored.find("tok-moved"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((env.dir + "/auth.json").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: read and write for
    // the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(toast_text(), "Your city is on this device now");
    // Checked before time moves on, while the dialogs may still be on the overlay, so the token is
    // not shown even briefly.
    EXPECT_EQ(shown_texts().find("tok-moved"), std::string::npos);
    env.advance(0.3);
    EXPECT_EQ(env.find<RecoveryPanel>("RecoveryEnter"), nullptr);
    EXPECT_EQ(env.find<SettingsPanel>("SettingsPanel"), nullptr);
}

TEST_F(RecoveryPanelTest, ARefusedCodeSaysWhyAndKeepsTheLogin) {
    // The 400, 401 and 429 answers are told in the game's own words whatever text the server sent,
    // while the 503 shows the server's text unchanged.
    struct Case {
        test::Reply reply;
        std::string message;
    } cases[] = {
        {test::Reply::json(400, R"({"error":"a recovery code is 16 letters"})"),
         "A recovery code is 16 letters, like ABCD-EFGH-JKMN-PQRS."},
        {test::Reply::json(401, R"({"error":"unknown or expired recovery code"})"),
         "This code is unknown, used or expired. Show a new one on the other device."},
        {test::Reply::json(429, R"({"error":"too many recovery attempts; try again later"})"),
         "Too many attempts. Try again in a minute."},
        {test::Reply::json(503, R"({"error":"the world is full"})"), "the world is full"},
        // A 2xx answer without a token is no login.
        {test::Reply::json(200, R"({"playerId":"p9"})"),
         "The server sent an answer the game cannot read."},
    };
    int moved = 0;
    Connection c = settings->player_moved.connect([&] { ++moved; });
    RecoveryPanel* p = open(RecoveryPanel::Mode::Enter);
    ASSERT_NE(p, nullptr);
    // One dialog serves all the cases, so each refusal must leave it ready for the next try.
    for (const Case& k : cases) {
        env.server.on("POST", "/api/auth/recover", k.reply);
        // The code is well formed each time, so only the server's answer differs between cases.
        enter(*p, CODE);
        EXPECT_EQ(p->message_label().text(), k.message) << k.reply.body;
        EXPECT_TRUE(p->message_label().visible());
        EXPECT_FALSE(p->confirm_button().disabled());  // another try is open
        // Still the player from SetUp(). The last answer names "p9" but has no token, and its id
        // must not be taken over alone.
        EXPECT_EQ(Net::instance().player_id(), "p1");
    }
    // Checked after all the cases: not one of them announced a moved player or began to close the
    // dialog.
    EXPECT_EQ(moved, 0);
    EXPECT_FALSE(p->closing());
}

}  // namespace
}  // namespace tw
