// Two players and their alliance screens against the real server, in one
// window: the first founds an alliance, the second finds it by search and
// joins, the first asks for help with a construction and the second helps,
// both chat, and the second leaves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/net.hpp"
#include "modules/alliance/alliance_browser.hpp"
#include "modules/alliance/alliance_chat_view.hpp"
#include "modules/alliance/alliance_home.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/alliance/chat_list.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/http.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/text_field.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

using View = AllianceScreen::View;

// Drives the alliance screens of two logged-in players in one headless App against a
// LocalGameServer, both over a single CurlTransport. SetUp logs the players in, and the test then
// works their screens by widget name or posts to the server directly. Answers arrive through
// callbacks while pump turns the network and the frames, so a step that needs the server is
// followed by a pump on the state it should lead to. Everything runs on one thread, and nothing
// moves between pumps except the frames a helper asks for.
class AllianceFlowTest : public ::testing::Test {
  protected:
    // The screen is null until open() and is a plain pointer into the app's tree, while the Net is
    // owned here and lent to that screen as a raw pointer.
    struct Player {
        std::unique_ptr<Net> net;
        AllianceScreen* screen = nullptr;
    };

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(test::open_headless_app(app));
        for (const char* who : {"founder", "friend"}) {
            // A folder for each player keeps the two logins apart.
            auto dir = server.dir() / who;
            std::filesystem::create_directories(dir);
            Player p;
            p.net = std::make_unique<Net>(transport, dir.string());
            p.net->use_server_url_for_run(server.base_url());
            bool done = false;
            p.net->ensure_auth(who, [&](bool) { done = true; });
            ASSERT_TRUE(pump([&] { return done; }));
            // The callback ignores its result and only ends the wait, so this is the check that
            // the login succeeded.
            ASSERT_TRUE(p.net->has_auth());
            players.push_back(std::move(p));
        }
    }
    void TearDown() override {
        // The screens go first because they hold raw pointers to the Nets that players.clear()
        // destroys.
        for (Layer* l : app.layers()) l->clear_children();
        players.clear();
        Loop::get().reset();
    }

    // Frames (a tenth of a second each on the manual clock) and network, until `cond` holds.
    template <class Cond>
    bool pump(Cond cond, double timeout_s = 10.0) {
        // The limit is in real time, while the frames move the app's manual clock: a 3 s chat poll
        // comes round after 30 turns of this loop, however long those take.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        // A condition that already holds returns true at once, without a frame or a poll.
        while (!cond()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            transport.wait(0.005);
            transport.poll();
            app.frame(0.1);  // the chat polls every 3 s of this clock
        }
        return true;
    }
    void open(Player& p) {
        p.screen = app.root().add<AllianceScreen>(p.net.get(), nullptr);
        p.screen->set_full_rect();
    }
    template <class T = Control>
    static T* part(const Player& p, std::string_view name) {
        return p.screen->find_as<T>(name);
    }
    // A failed assertion here ends only this helper, not the test that called it. The frame of
    // zero length lets the screen react without advancing the clock.
    void press(const Player& p, std::string_view name) {
        auto* b = part<BaseButton>(p, name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_FALSE(b->disabled()) << name;
        b->activate();
        app.frame(0);
    }
    // Goes past the screens, so they show the change only once they fetch it. EXPECT is used since
    // gtest's ASSERT cannot return from a function with a value.
    ApiResult post(Player& p, const std::string& path, const Json& body) {
        bool done = false;
        ApiResult out;
        p.net->request("POST", path, body, [&](ApiResult r) {
            out = std::move(r);
            done = true;
        });
        EXPECT_TRUE(pump([&] { return done; }));
        return out;
    }
    // Children queued for freeing are still in the list, so they are skipped, or replaced bubbles
    // would count twice. Without a chat view the count is 0.
    static size_t bubbles(const Player& p, bool own) {
        size_t n = 0;
        if (AllianceChatView* v = p.screen->chat_view())
            for (auto& b : v->list().children())
                if (!b->is_queued_for_free() && b->name == (own ? "own_bubble" : "bubble")) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the Nets go before the transport they use, and
    // the server goes last.
    test::LocalGameServer server;
    App app;
    CurlTransport transport;
    std::vector<Player> players;
};

TEST_F(AllianceFlowTest, FoundJoinHelpChatAndLeave) {
    Player& founder = players[0];
    Player& ally = players[1];

    // The founder fills the form.
    open(founder);
    ASSERT_TRUE(pump([&] { return founder.screen->view() == View::Browser; }));
    founder.screen->browser()->name_field().set_text("Hawks of Ashford");
    // Typed in lower case; the alliance is expected to come back with "HWK".
    founder.screen->browser()->tag_field().set_text("hwk");
    press(founder, "swatch_2");
    press(founder, "emblem_tower");
    press(founder, "create_button");
    ASSERT_TRUE(pump([&] { return founder.screen->view() == View::Home; }));
    EXPECT_EQ(founder.screen->alliance().tag, "HWK");
    EXPECT_EQ(founder.screen->alliance().emblem, "tower");
    // rfind from position 0 giving 0 means "starts with", which leaves the rest of the line free.
    EXPECT_EQ(part<Label>(founder, "alliance_line")->text().rfind("[HWK] · 1/20", 0), 0u);

    // The friend finds it by a part of its name and joins.
    open(ally);
    ASSERT_TRUE(pump([&] { return ally.screen->view() == View::Browser; }));
    // The outer spaces must not spoil the match: "of Ash" sits inside "Hawks of Ashford".
    ally.screen->browser()->search_field().set_text("  of Ash ");
    press(ally, "search_button");
    ASSERT_TRUE(pump([&] { return part(ally, "alliance_row_0") != nullptr; }));
    EXPECT_EQ(part<Label>(ally, "alliance_title")->text(), "[HWK] Hawks of Ashford");
    press(ally, "join_0");
    ASSERT_TRUE(pump([&] { return ally.screen->view() == View::Home; }));
    EXPECT_EQ(ally.screen->alliance().members.size(), 2u);

    // The founder builds and asks for help: the founder's own request is never
    // one the founder may help; the friend sees it and helps.
    ASSERT_TRUE(post(founder, "/city/build", Json{{"building", "townHall"}}).ok);
    ASSERT_TRUE(post(founder, "/alliance/help-request", Json{{"building", "townHall"}}).ok);
    founder.screen->switch_sub_view("help");
    founder.screen->refresh();
    ASSERT_TRUE(pump([&] { return founder.screen->alliance().help_requests.size() == 1; }));
    // One more frame before the buttons are looked up, as pump stops as soon as the data is there.
    app.frame(0);
    EXPECT_TRUE(part<Button>(founder, "help_0")->disabled());
    EXPECT_TRUE(part<Button>(founder, "help_all")->disabled());
    ally.screen->switch_sub_view("help");
    ally.screen->refresh();
    ASSERT_TRUE(pump([&] { return ally.screen->alliance().help_requests.size() == 1; }));
    app.frame(0);
    press(ally, "help_0");
    // Either outcome counts as helped: the request is gone from the list, or it stays and is
    // marked as helped by this player.
    ASSERT_TRUE(pump([&] {
        return ally.screen->alliance().help_requests.empty() ||
               ally.screen->alliance().help_requests[0].helped_by_me;
    }));

    // Both chat; each sees the other's line through the poll.
    ally.screen->switch_sub_view("chat");
    founder.screen->switch_sub_view("chat");
    app.frame(0);
    ally.screen->chat_view()->field().set_text("  Bună! Am ajutat la primărie.  ");
    press(ally, "send_button");
    ASSERT_TRUE(pump([&] { return bubbles(ally, true) == 1; }));
    EXPECT_EQ(ally.screen->messages().back().text, "Bună! Am ajutat la primărie.");
    // The founder's copy has to wait for a poll, hence the longer limit.
    ASSERT_TRUE(pump([&] { return bubbles(founder, false) == 1; }, 15.0));
    founder.screen->chat_view()->field().set_text("Thank you, ally");
    // Sends through the field itself, where the friend used the button.
    founder.screen->chat_view()->field().submit();
    ASSERT_TRUE(pump([&] { return bubbles(ally, false) == 1; }, 15.0));
    EXPECT_EQ(bubbles(founder, true), 1u);
    EXPECT_GT(ally.screen->cursor(), 0);

    // The friend leaves after saying yes.
    press(ally, "leave_button");
    // The button only opens the dialog; the friend is still a member until it is confirmed.
    ConfirmDialog* d = ally.screen->leave_dialog();
    ASSERT_NE(d, nullptr);
    d->confirm();
    ASSERT_TRUE(pump([&] { return ally.screen->view() == View::Browser; }));
    EXPECT_TRUE(ally.screen->messages().empty());
    founder.screen->refresh();
    ASSERT_TRUE(pump([&] {
        // The alliance outlives the departure, with the founder as its one member.
        return founder.screen->view() == View::Home &&
               founder.screen->alliance().members.size() == 1;
    }));
}

}  // namespace
}  // namespace tw
