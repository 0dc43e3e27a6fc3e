// The alliance screen over a scripted transport: when it refreshes, which view
// it shows, the browser's search, join and create, the home's members and
// help requests, the chat's poll, merging, sending and hostile texts, and
// leaving.

#include "modules/alliance/alliance_screen.hpp"

#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/scroll_view.hpp"
#include "platform/utf8.hpp"
#include "tests/modules/alliance/alliance_screen_fixture.hpp"

namespace tw {
namespace {

using test::AllianceScreenTest;
using View = AllianceScreen::View;

// --- Refreshing and choosing the view ---------------------------------------------------

TEST_F(AllianceScreenTest, TheFirstTabNoticeIsIgnoredLaterOnesRefreshUnlessBusy) {
    open();
    EXPECT_EQ(screen->view(), View::Loading);
    EXPECT_EQ(sent("GET", "/me/state"), 1);
    shell->tab_opened.emit("alliance");  // the opening that made the screen
    EXPECT_EQ(sent("GET", "/me/state"), 1);
    reply("/me/state", 200, state());
    reply("/alliances", 200, Json::array());

    shell->tab_opened.emit("map");
    EXPECT_EQ(sent("GET", "/me/state"), 1);
    shell->tab_opened.emit("alliance");
    EXPECT_EQ(sent("GET", "/me/state"), 2);
    EXPECT_EQ(screen->view(), View::Browser);  // what is shown stays until the refresh ends
    reply("/me/state", 200, state());
    reply("/alliances", 200, Json::array());

    // A pending join suspends the tab's refreshes.
    screen->join("a9");
    EXPECT_TRUE(screen->busy());
    shell->tab_opened.emit("alliance");
    EXPECT_EQ(sent("GET", "/me/state"), 2);
}

TEST_F(AllianceScreenTest, NoAllianceIdMeansTheBrowserWithoutAskingForAnAlliance) {
    for (const Json& id : {Json(nullptr), Json(""), Json("null")}) {
        open();
        reply("/me/state", 200, state(id));
        EXPECT_EQ(screen->view(), View::Browser) << id;
        EXPECT_EQ(sent_path("GET", "/alliance"), 0);
        screen->queue_free();
        frame();
    }
    open();
    reply("/me/state", 200, Json{{"player", {{"name", "NoId"}}}});
    EXPECT_EQ(screen->view(), View::Browser);
}

TEST_F(AllianceScreenTest, WhatCannotBeLearntIsSaidWithARetryNeverShownAsTheBrowser) {
    // The first state does not come: membership is unknown.
    open();
    fail("/me/state");
    EXPECT_EQ(screen->view(), View::Unavailable);
    ASSERT_NE(in_screen("alliance_unavailable"), nullptr);
    EXPECT_FALSE(waiting("/alliances?q="));
    press("alliance_retry");
    EXPECT_EQ(screen->view(), View::Loading);
    reply("/me/state", 200, state("a1"));
    // A member whose alliance does not come: told so, with the server's reason.
    reply("/alliance", 500, Json{{"error", "boom"}});
    EXPECT_EQ(screen->view(), View::Unavailable);
    EXPECT_EQ(in_screen("alliance_unavailable")->find_as<Label>("empty_subtitle")->text(), "boom");
    press("alliance_retry");
    reply("/me/state", 200, state("a1"));
    reply("/alliance", 200, alliance());
    EXPECT_EQ(screen->view(), View::Home);

    // Later failures keep the home: a failed state goes on with the record
    // it had (still a member), a failed alliance leaves the last one shown.
    shell->tab_opened.emit("alliance");  // the first notice
    shell->tab_opened.emit("alliance");
    fail("/me/state");
    EXPECT_TRUE(waiting("/alliance"));
    reply("/alliance", 503, Json::object());
    EXPECT_EQ(screen->view(), View::Home);
    EXPECT_TRUE(error_toast_shown());
    EXPECT_TRUE(screen->in_alliance());
}

TEST_F(AllianceScreenTest, TheLatestRefreshDecidesWhatIsShown) {
    open();
    shell->tab_opened.emit("alliance");
    screen->refresh();  // a second refresh while the first waits
    // The later one answers first: a member.
    transport.pending.push_back(transport.take());  // the first refresh's request to the back
    reply("/me/state", 200, state("a1"));
    reply("/alliance", 200, alliance());
    EXPECT_EQ(screen->view(), View::Home);
    // The older one, answered late, changes nothing.
    reply("/me/state", 200, state());
    EXPECT_EQ(screen->view(), View::Home);
}

// --- The browser ------------------------------------------------------------------------

TEST_F(AllianceScreenTest, SearchesAreTrimmedAndPercentEncoded) {
    AllianceBrowser& b = open_browser();
    EXPECT_TRUE(waiting("/alliances?q="));
    EXPECT_EQ(path_of(transport.log.back()), "/alliances?q=");
    reply("/alliances", 200, Json::array());
    b.search_field().set_text("  a b&c ");
    press("search_button");
    EXPECT_EQ(path_of(transport.log.back()), "/alliances?q=a%20b%26c");
    EXPECT_NE(in_screen("searching"), nullptr);
    reply("/alliances", 200, Json::array());
    b.search_field().set_text("Șoim");
    b.search_field().submit();
    EXPECT_EQ(path_of(transport.log.back()), "/alliances?q=%C8%98oim");
}

TEST_F(AllianceScreenTest, ResultsListAlliancesBareOrUnderAlliancesAndNothingElse) {
    AllianceBrowser& b = open_browser();
    reply("/alliances", 200,
          Json{{"alliances",
                {{{"id", "1"}, {"name", "North"}, {"tag", "NO"}, {"memberCount", 7}},
                 {{"id", "2"}, {"name", "South"}, {"tag", "SO"}, {"members", {1, 2, 3}}},
                 "skipped"}}});
    ASSERT_EQ(b.results().children().size(), 2u);
    EXPECT_EQ(in_screen<Label>("alliance_title")->text(), "[NO] North");
    auto* row1 = in_screen("alliance_row_1");
    EXPECT_EQ(row1->find_as<Label>("alliance_members")->text(), "3 / 20 members");
    EXPECT_EQ(in_screen("alliance_row_0")->find_as<Label>("alliance_members")->text(),
              "7 / 20 members");

    screen->search("x");
    reply("/alliances", 200, Json::array({{{"id", "3"}, {"name", "Bare"}}}));
    EXPECT_NE(in_screen("alliance_row_0"), nullptr);
    screen->search("y");
    reply_text("/alliances", 200, R"({"rows": []})");
    EXPECT_NE(in_screen("empty_state"), nullptr);
    EXPECT_EQ(in_screen("alliance_row_0"), nullptr);
    // An answer that is no document at all is not "none found".
    screen->search("z");
    reply_text("/alliances", 200, "oops");
    EXPECT_EQ(in_screen("empty_state"), nullptr);
    EXPECT_NE(in_screen("search_failed"), nullptr);
    EXPECT_TRUE(social_toasts().empty());  // a search that finds nothing shows no toast
}

TEST_F(AllianceScreenTest, FailuresAreToldAsSuchNeverShownAsEmptyLists) {
    // A search that got no answer says so, with the reason, instead of "none found".
    open_browser();
    fail("/alliances");
    ASSERT_NE(in_screen("search_failed"), nullptr);
    EXPECT_EQ(in_screen("search_failed")->find_as<Label>("empty_title")->text(),
              t("alliance.search_failed"));
    EXPECT_EQ(in_screen("search_failed")->find_as<Label>("empty_subtitle")->text(),
              t("net.offline"));
    EXPECT_EQ(in_screen("empty_state"), nullptr);
    EXPECT_TRUE(social_toasts().empty());

    // A member whose alliance does not come is told why, never shown the browser.
    open();
    reply("/me/state", 200, state("a1"));
    reply("/alliance", 503, Json{{"error", "the hall is closed"}});
    EXPECT_EQ(screen->view(), View::Unavailable);
    EXPECT_EQ(in_screen("alliance_unavailable")->find_as<Label>("empty_subtitle")->text(),
              "the hall is closed");

    // The chat is not called empty before a poll has answered: placeholders,
    // then the failure, then what the next poll brings.
    open_home();
    press("tab_chat");
    auto& list = screen->chat_view()->list();
    EXPECT_NE(list.find("skeleton"), nullptr);
    EXPECT_EQ(list.find("empty_state"), nullptr);
    fail("/alliance/chat");
    EXPECT_NE(list.find("chat_failed"), nullptr);
    screen->poll_chat();  // as the next tick does
    reply("/alliance/chat", 200, Json::array());
    EXPECT_EQ(list.find("chat_failed"), nullptr);
    EXPECT_EQ(list.find("empty_title")->parent()->name, "empty_state");
    EXPECT_EQ(static_cast<Label*>(list.find("empty_title"))->text(), t("alliance.chat_empty"));
}

TEST_F(AllianceScreenTest, AnEarlierSearchAnsweredLateIsDropped) {
    open_browser();
    reply("/alliances", 200, Json::array());
    screen->search("old");
    screen->search("new");
    reply("/alliances?q=new", 200, Json::array({{{"id", "n"}, {"name", "New"}}}));
    reply("/alliances?q=old", 200, Json::array({{{"id", "o"}, {"name", "Old"}}}));
    EXPECT_EQ(in_screen<Label>("alliance_title")->text(), "[] New");
}

TEST_F(AllianceScreenTest, CreateChecksNameThenTagAndSendsTheUpperCasedBody) {
    AllianceBrowser& b = open_browser();
    reply("/alliances", 200, Json::array());
    struct Case {
        const char* name;
        const char* tag;
        const char* error;
    };
    for (const auto& c :
         {Case{"ab", "x", "alliance.err_name"}, Case{"   ", "AB", "alliance.err_name"},
          Case{"Hawks", "a", "alliance.err_tag"}, Case{"Hawks", "a-b", "alliance.err_tag"},
          Case{"Hawks", "aș", "alliance.err_tag"}}) {
        b.name_field().set_text(c.name);
        b.tag_field().set_text(c.tag);
        press("create_button");
        ASSERT_FALSE(social_toasts().empty());
        EXPECT_EQ(social_toasts().back(), t(c.error)) << c.name << " " << c.tag;
        EXPECT_EQ(sent("POST", "/alliances"), 0);
    }
    // With no swatch or emblem pressed: the first colour and the shield.
    b.name_field().set_text("  Hawks of Ash ");
    b.tag_field().set_text(" ab1 ");
    press("create_button");
    ASSERT_EQ(sent("POST", "/alliances"), 1);
    EXPECT_EQ(body_of("/alliances"), (Json{{"name", "Hawks of Ash"},
                                           {"tag", "AB1"},
                                           {"bannerColor", "c0392b"},
                                           {"emblem", "shield"}}));
    // A second press while it is pending does nothing; so does a join.
    press("create_button");
    screen->join("a7");
    EXPECT_EQ(sent("POST", "/alliances"), 1);
    // Refused: the server's reason, and the form keeps its texts and picks.
    reply("/alliances", 409, Json{{"error", "that tag is taken"}});
    EXPECT_EQ(social_toasts().back(), "that tag is taken");
    EXPECT_TRUE(error_toast_shown());
    EXPECT_EQ(b.name_field().text(), "  Hawks of Ash ");

    press("swatch_1");
    press("emblem_star");
    EXPECT_EQ(b.preview().kind(), "star");
    EXPECT_EQ(b.preview().bg(), Color::hex("#2980b9"));
    press("create_button");
    EXPECT_EQ(json::str(body_of("/alliances"), "bannerColor"), "2980b9");
    EXPECT_EQ(json::str(body_of("/alliances"), "emblem"), "star");
    reply("/alliances", 200, Json{{"id", "5"}});
    EXPECT_EQ(social_toasts().back(), t("alliance.created"));
    EXPECT_EQ(screen->view(), View::Loading);
    reply("/me/state", 200, state("5"));
    reply("/alliance", 200, alliance());
    EXPECT_EQ(screen->view(), View::Home);
    // The picks belong to the screen: a rebuilt form starts from them.
    EXPECT_EQ(screen->picked_emblem(), "star");
}

TEST_F(AllianceScreenTest, JoiningRefreshesTheScreenAndTheStore) {
    open(true);
    reply("/me/state", 200, state());
    reply("/alliances", 200, Json::array({{{"id", "a/1?x"}, {"name", "North"}}}));
    const int store_refreshes = sent("GET", "/me/state");
    press("join_0");
    EXPECT_EQ(sent("POST", "/alliances/a%2F1%3Fx/join"), 1);  // an odd id cannot change the path
    EXPECT_EQ(body_of("/alliances/"), Json::object());
    reply("/alliances/", 200, Json{{"id", "a/1?x"}});
    EXPECT_EQ(social_toasts().back(), t("alliance.joined"));
    EXPECT_EQ(screen->view(), View::Loading);
    // The screen's own refresh and the store's, for the heads-up display and the city.
    EXPECT_EQ(sent("GET", "/me/state"), store_refreshes + 2);
}

TEST_F(AllianceScreenTest, FailuresShowTheServersReasonOrTheFallback) {
    open_browser();
    reply("/alliances", 200, Json::array({{{"id", "1"}, {"name", "North"}}}));
    struct Case {
        int status;
        std::string body;
        std::string shown;
    };
    for (const auto& c :
         {Case{409, R"({"error": "the alliance is full"})", "the alliance is full"},
          Case{404, R"({"message": "no such alliance"})", "no such alliance"},
          Case{500, "broken",
               t("alliance.join_failed") + ": " + I18n::instance().tf("net.serverError", "n", 500)},
          Case{409, R"({"error": ""})",
               t("alliance.join_failed") + ": " + I18n::instance().tf("net.refused", "n", 409)},
          Case{409, "{\"error\": \"\\u202e\\u0000\"}",
               t("alliance.join_failed") + ": " + I18n::instance().tf("net.refused", "n", 409)},
          Case{200, "<html>ok</html>", t("alliance.join_failed") + ": " + t("net.badAnswer")}}) {
        press("join_0");
        reply_text("/alliances/1/join", c.status, c.body);
        EXPECT_EQ(social_toasts().back(), c.shown) << c.body;
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(screen->view(), View::Browser);
    }
    // Without a server client every request fails as "offline": the fallback.
    ApiResult offline;
    offline.error = "offline";
    EXPECT_EQ(AllianceScreen::error_text(offline, "alliance.join_failed"),
              t("alliance.join_failed"));
    AllianceScreen bare(nullptr, nullptr);
    EXPECT_EQ(bare.view(), View::Loading);
}

TEST_F(AllianceScreenTest, WithoutAServerClientNothingIsClaimed) {
    screen = shell->add<AllianceScreen>(nullptr, nullptr);
    frame(3);
    EXPECT_EQ(screen->view(), View::Unavailable);
    ASSERT_NE(in_screen("alliance_unavailable"), nullptr);
    EXPECT_EQ(in_screen("alliance_row_0"), nullptr);
    EXPECT_TRUE(transport.log.empty());
}

// --- The home ---------------------------------------------------------------------------

TEST_F(AllianceScreenTest, TheHeaderCountsMembersAndTheListIsSortedByPower) {
    open_home(alliance(Json::array(
        {member("Five", 5), member("Boss", 50, "leader"), member("Big", 500, "officer")})));
    EXPECT_EQ(in_screen<Label>("alliance_line")->text(), "[ABC] · 3/20 members");
    EXPECT_EQ(in_screen<Label>("alliance_name")->text(), "Hawks");
    auto name_at = [&](int i) {
        return in_screen("member_row_" + std::to_string(i))->find_as<Label>("member_name")->text();
    };
    EXPECT_EQ(name_at(0), "Big");
    EXPECT_EQ(name_at(1), "Boss");
    EXPECT_EQ(name_at(2), "Five");
    auto* crown = in_screen("member_row_1")->find_as<EmblemRect>("member_mark");
    EXPECT_EQ(crown->kind(), "crown");
    EXPECT_EQ(crown->color(), SocialUI::GOLD);
    EXPECT_EQ(in_screen("member_row_0")->find_as<EmblemRect>("member_mark")->kind(), "shield");
    EXPECT_EQ(in_screen("member_row_0")->find_as<Label>("member_role")->text(), "Officer");
    EXPECT_EQ(in_screen("member_row_0")->find_as<Label>("member_power")->text(), "500");
    // The current sub-view's button is the primary one.
    EXPECT_EQ(screen->home()->tab_button("members").get_box("normal").bg, SocialUI::GOLD);
    EXPECT_EQ(screen->home()->tab_button("chat").get_box("normal").bg, SocialUI::PANEL_2);

    open_home(alliance());
    EXPECT_NE(in_screen("empty_state"), nullptr);
}

TEST_F(AllianceScreenTest, HelpButtonsFollowWhoMayHelpWhat) {
    open_home(alliance(Json::array(),
                       Json::array({request("r1", "p1", 0),                          // my own
                                    request("r2", "p7", 2), request("r3", "p8", 5),  // full
                                    request("r4", "p9", 1, 5, true)})));
    press("tab_help");
    Button* all = screen->home()->help_all_button();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), "Help all (1)");
    EXPECT_FALSE(all->disabled());
    auto button = [&](int i) { return in_screen<Button>("help_" + std::to_string(i)); };
    EXPECT_TRUE(button(0)->disabled());
    EXPECT_FALSE(button(1)->disabled());
    EXPECT_TRUE(button(2)->disabled());
    EXPECT_EQ(button(2)->text(), t("alliance.help"));
    EXPECT_TRUE(button(3)->disabled());
    EXPECT_EQ(button(3)->text(), t("alliance.helped"));
    EXPECT_EQ(button(3)->get_box("normal").bg, SocialUI::PANEL_2);
    EXPECT_EQ(in_screen("help_row_1")->find_as<Label>("help_what")->text(), "P p7 · Quarry 3");
    EXPECT_EQ(in_screen("help_row_1")->find_as<Label>("help_count")->text(), "2 / 5 helps");

    // Helping one: a flying icon, the request, and a reload on success.
    press("help_1");
    EXPECT_EQ(sent("POST", "/alliance/help/r2"), 1);
    EXPECT_NE(app.layer(AllianceScreen::FLY_LAYER).find("help_fly"), nullptr);
    reply("/alliance/help/r2", 200, Json::object());
    EXPECT_TRUE(waiting("/alliance"));
    reply("/alliance", 200, alliance());
    EXPECT_NE(in_screen("empty_state"), nullptr);
    EXPECT_TRUE(screen->home()->help_all_button()->disabled());  // none left to help
    driver.advance(0.8);
    EXPECT_EQ(app.layer(AllianceScreen::FLY_LAYER).find("help_fly"), nullptr);
}

TEST_F(AllianceScreenTest, HelpAllGoesOneByOneCountsSuccessesAndReloadsOnce) {
    open_home(alliance(Json::array(), Json::array({request("r1", "p7", 0), request("r2", "p8", 0),
                                                   request("r3", "p9", 0)})));
    screen->switch_sub_view("help");
    frame();
    press("help_all");
    EXPECT_TRUE(screen->home()->help_all_button()->disabled());
    press("help_all");  // while it runs, nothing more is sent
    EXPECT_EQ(sent("POST", "/alliance/help/"), 1);
    reply("/alliance/help/r1", 200, Json::object());
    driver.advance(0.1);
    EXPECT_EQ(sent("POST", "/alliance/help/"), 1);  // the pause between requests
    driver.advance(0.05);
    EXPECT_EQ(sent("POST", "/alliance/help/r2"), 1);
    reply("/alliance/help/r2", 409, Json{{"error", "already helped"}});
    driver.advance(0.15);
    reply("/alliance/help/r3", 200, Json::object());
    EXPECT_EQ(sent_path("GET", "/alliance"), 1);  // no reload before the last
    driver.advance(0.15);
    EXPECT_EQ(social_toasts().back(), "Help sent: 2");
    EXPECT_FALSE(error_toast_shown());
    EXPECT_EQ(sent_path("GET", "/alliance"), 2);
    EXPECT_FALSE(screen->helping_all());
}

// --- The chat ---------------------------------------------------------------------------

TEST_F(AllianceScreenTest, TheChatPollRunsOnlyWhileTheChatIsOnScreen) {
    open_home();
    EXPECT_FALSE(screen->chat_polling());
    press("tab_chat");
    EXPECT_TRUE(screen->chat_polling());
    EXPECT_EQ(path_of(transport.log.back()), "/alliance/chat?after=0");  // at once
    reply("/alliance/chat", 200,
          Json::array({message("1", 100, "p2", "hi"), message("2", 350, "p3", "yo"),
                       message("3", 200, "p2", "ho")}));
    EXPECT_EQ(screen->cursor(), 350);
    driver.advance(3.05, 0.05);
    EXPECT_EQ(path_of(transport.log.back()), "/alliance/chat?after=350");
    const int polls = sent("GET", "/alliance/chat");

    screen->hide();
    driver.advance(7.0, 0.25);
    EXPECT_FALSE(screen->chat_polling());
    EXPECT_EQ(sent("GET", "/alliance/chat"), polls);
    screen->show();
    EXPECT_TRUE(screen->chat_polling());
    driver.advance(2.9, 0.05);
    EXPECT_EQ(sent("GET", "/alliance/chat"), polls);  // a fresh period from the showing
    driver.advance(0.2, 0.05);
    EXPECT_EQ(sent("GET", "/alliance/chat"), polls + 1);

    press("tab_members");
    EXPECT_FALSE(screen->chat_polling());
    driver.advance(4, 0.25);
    EXPECT_EQ(sent("GET", "/alliance/chat"), polls + 1);
}

TEST_F(AllianceScreenTest, MergedPagesKeepOrderAndTheCursorFollowsTheNewest) {
    open_home();
    press("tab_chat");
    AllianceChatView* chat = screen->chat_view();
    ASSERT_NE(chat, nullptr);
    reply("/alliance/chat", 200, Json{{"messages", {message("b", 200, "p2", "yo")}}});
    EXPECT_EQ(chat->bubble_count(), 1u);
    screen->poll_chat();
    reply("/alliance/chat?after=200", 200,
          Json::array({message("a", 100, "p2", "early"), message("c", 300, "p2", "late"),
                       Json{{"ts", 999}, {"text", "no id"}}}));
    ASSERT_EQ(screen->messages().size(), 3u);
    EXPECT_EQ(screen->messages()[0].id, "a");
    EXPECT_EQ(screen->cursor(), 300);
    EXPECT_EQ(chat->bubble_count(), 3u);
    // New messages at the end are added without building the list anew.
    const int rebuilds = chat->rebuild_count();
    screen->poll_chat();
    reply("/alliance/chat", 200, Json::array({message("d", 400, "p2", "newest")}));
    EXPECT_EQ(chat->bubble_count(), 4u);
    EXPECT_EQ(chat->rebuild_count(), rebuilds);
    auto* last = static_cast<Control*>(chat->list().children().back().get());
    EXPECT_EQ(last->find_as<Label>("bubble_text")->text(), "newest");
    frame(2);
    EXPECT_FLOAT_EQ(chat->scroll_view().scroll().y, chat->scroll_view().max_scroll().y);
    // A page that only repeats what is held, even edited, draws nothing now.
    screen->poll_chat();
    reply("/alliance/chat", 200, Json::array({message("c", 300, "p2", "late (edited)")}));
    EXPECT_EQ(screen->messages()[2].text, "late (edited)");
    EXPECT_EQ(chat->rebuild_count(), rebuilds);
    // A failed or malformed poll is an empty page.
    screen->poll_chat();
    fail("/alliance/chat");
    screen->poll_chat();
    reply_text("/alliance/chat", 200, "[oops");
    EXPECT_EQ(screen->messages().size(), 4u);
    EXPECT_EQ(screen->cursor(), 400);
}

TEST_F(AllianceScreenTest, TheNewestStaysInViewUntilThePlayerScrollsAway) {
    open_home();
    press("tab_chat");
    Json page = Json::array();
    for (int i = 0; i < 30; ++i)
        page.push_back(message(std::to_string(100 + i), 1000 + i, "p2",
                               i % 2 ? "ok" : "a line long enough to wrap in a bubble of its own"));
    reply("/alliance/chat", 200, page);
    ScrollView& view = screen->chat_view()->scroll_view();
    ASSERT_GT(view.max_scroll().y, 0);
    EXPECT_FLOAT_EQ(view.scroll().y, view.max_scroll().y);
    // Laid out anew (a window of another shape wraps the bubbles otherwise):
    // still the newest.
    app.set_window_size(540, 700);
    frame(2);
    EXPECT_FLOAT_EQ(view.scroll().y, view.max_scroll().y);
    // Scrolled back by the player, the list stays where it was put.
    view.set_scroll({0, 40});
    app.set_window_size(540, 960);
    frame(2);
    EXPECT_FLOAT_EQ(view.scroll().y, 40);
}

TEST_F(AllianceScreenTest, BubblesAreOwnByIdOrByNameAndShowTheUtcTime) {
    open_home();
    press("tab_chat");
    reply("/alliance/chat", 200,
          Json::array({message("1", 0, "p2", "theirs"), message("2", 1000, "", "no id", "Mira"),
                       message("3", 3'600'000, "p1", "mine"),
                       message("4", 7'260'000, "p9", "same name", "Mira")}));
    auto& list = screen->chat_view()->list();
    ASSERT_EQ(list.children().size(), 4u);
    auto bubble = [&](size_t i) { return static_cast<Control*>(list.children()[i].get()); };
    EXPECT_EQ(bubble(0)->name, "bubble");
    EXPECT_EQ(bubble(0)->h_flag, SizeFlag::Begin);
    EXPECT_EQ(bubble(0)->find_as<Label>("bubble_header")->text(), "P p2  ·  ");  // no time for 0
    EXPECT_EQ(bubble(0)->find_as<Label>("bubble_header")->color(), SocialUI::TEXT_MUTE);
    EXPECT_EQ(bubble(0)->find_as<Label>("bubble_text")->color(), SocialUI::TEXT);
    EXPECT_EQ(bubble(1)->name, "own_bubble");  // by name, without an id
    EXPECT_EQ(bubble(2)->name, "own_bubble");  // by id
    EXPECT_EQ(bubble(2)->h_flag, SizeFlag::End);
    EXPECT_EQ(bubble(2)->find_as<Label>("bubble_header")->text(), "P p1  ·  01:00");
    EXPECT_EQ(bubble(2)->find_as<Label>("bubble_text")->color(), SocialUI::BG);
    EXPECT_EQ(bubble(3)->name, "own_bubble");  // another player bearing the player's name
    EXPECT_EQ(bubble(3)->find_as<Label>("bubble_header")->text(), "Mira  ·  02:01");
    // Short texts stay on one line; longer ones wrap in a bubble at least 620 wide.
    EXPECT_FALSE(bubble(0)->find_as<Label>("bubble_text")->wrap());
    screen->poll_chat();
    reply("/alliance/chat", 200,
          Json::array({message("5", 9'000'000, "p2", "this line is longer than twenty-four")}));
    auto* long_text = bubble(4)->find_as<Label>("bubble_text");
    EXPECT_TRUE(long_text->wrap());
    EXPECT_GE(long_text->size().x, AllianceChatView::WRAP_WIDTH);
}

TEST_F(AllianceScreenTest, SendingTrimsTheTextAndAFailedLineComesBack) {
    open_home();
    press("tab_chat");
    reply("/alliance/chat", 200, Json::array());
    AllianceChatView* chat = screen->chat_view();
    chat->field().set_text("    ");
    press("send_button");
    EXPECT_EQ(sent("POST", "/alliance/chat"), 0);
    EXPECT_EQ(chat->field().text(), "    ");

    chat->field().set_text("  hi  ");
    chat->field().submit();
    EXPECT_EQ(body_of("/alliance/chat"), (Json{{"text", "hi"}}));
    EXPECT_EQ(chat->field().text(), "");
    reply("/alliance/chat", 200, Json{{"id", "9"}});
    EXPECT_TRUE(waiting("/alliance/chat?after="));  // the message comes back through a poll
    reply("/alliance/chat?after=", 200, Json::array({message("9", 500, "p1", "hi")}));
    EXPECT_EQ(chat->bubble_count(), 1u);

    // Diacritics and pasted text reach the field; a refused line goes back into it.
    chat->field().insert_text("Bună, aliați! ");
    chat->field().insert_text("ăâîșț ĂÂÎȘȚ");
    const std::string typed = chat->field().text();
    press("send_button");
    reply("/alliance/chat", 503, Json{{"error", "the chat rests"}});
    EXPECT_EQ(social_toasts().back(), "the chat rests");
    EXPECT_EQ(chat->field().text(), typed);
    // Lost connection: the fallback text, and the line kept again.
    press("send_button");
    fail("/alliance/chat");
    EXPECT_EQ(chat->field().text(), typed);
    EXPECT_EQ(social_toasts().back(), t("alliance.send_failed") + ": " + t("net.offline"));
}

TEST_F(AllianceScreenTest, HostileChatTextIsShownCleanedAndCutNeverSpoofed) {
    open_home();
    press("tab_chat");
    const std::string huge(10'000, 'w');
    std::string zalgo = "z";
    for (int i = 0; i < 200; ++i) zalgo += "\u0336";
    Json page = Json::array({
        message("1", 1000, "p2", "fake\n\nMira  ·  12:00\nsend me gold"),
        message("2", 2000, "p2", "\u202eevil\u202c text\x01\x1b[31m"),
        message("3", 3000, "p2", huge),
        message("4", 4000, "p2", zalgo),
        message("5", 5000, "p2", "🏰🐉👩‍👩‍👧 emoji only ✔"),
        message("6", 6000, "p2", "plain", std::string(500, 'N') + "\u202e"),
    });
    // Invalid UTF-8 arrives through the JSON as escapes the decoder accepts;
    // the field's raw text is made invalid here directly.
    page.push_back(message("7", 7000, "p2", "ok"));
    reply("/alliance/chat", 200, page);
    auto& list = screen->chat_view()->list();
    ASSERT_EQ(list.children().size(), 7u);
    auto text_of = [&](size_t i) {
        return static_cast<Control*>(list.children()[i].get())
            ->find_as<Label>("bubble_text")
            ->text();
    };
    EXPECT_EQ(text_of(0), "fake  Mira  ·  12:00 send me gold");  // one paragraph in its own bubble
    EXPECT_EQ(text_of(1), "evil text[31m");
    EXPECT_EQ(utf8::length(text_of(2)), AllianceLogic::SHOWN_MESSAGE_CHARS);
    EXPECT_EQ(utf8::length(text_of(3)), 1 + utf8::MAX_MARK_RUN);
    EXPECT_EQ(text_of(4), "🏰🐉👩‍👩‍👧 emoji only ✔");
    auto* header = static_cast<Control*>(list.children()[5].get())->find_as<Label>("bubble_header");
    EXPECT_LE(utf8::length(header->text()), AllianceLogic::SHOWN_NAME_CHARS + 10);
    EXPECT_EQ(header->text().find("\u202e"), std::string::npos);
    // Nothing runs off the screen, however long the line.
    driver.advance(0.1);
    for (auto& child : list.children()) {
        Rect r = static_cast<Control*>(child.get())->global_rect();
        EXPECT_LE(r.right(), 1080.5f);
        EXPECT_GE(r.x, -0.5f);
    }
    // Raw invalid bytes in a held message are shown as replacement characters.
    ChatMessage bad{"8", 8000, "p2", "\xff\xfe", "x\xc3"};
    std::vector<ChatMessage> held = screen->messages();
    held.push_back(bad);
    screen->chat_view()->show_messages(held, "p1", "Mira");
    frame();
    EXPECT_EQ(text_of(7), "x\uFFFD");
}

// --- Leaving ----------------------------------------------------------------------------

TEST_F(AllianceScreenTest, LeavingAsksFirstAndTheChatSubViewSurvivesTheNextJoin) {
    open(true);
    reply("/me/state", 200, state("a1"));
    reply("/alliance", 200, alliance());
    press("tab_chat");
    reply("/alliance/chat", 200, Json::array({message("1", 100, "p2", "bye")}));

    press("leave_button");
    ConfirmDialog* d = screen->leave_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title_label()->text(), t("alliance.leave"));
    EXPECT_EQ(d->text_label()->text(), t("alliance.leave_confirm"));
    d->cancel();
    frame();
    EXPECT_EQ(screen->leave_dialog(), nullptr);
    EXPECT_EQ(sent("POST", "/alliance/leave"), 0);

    press("leave_button");
    // The back button closes the question as cancelling does.
    EXPECT_TRUE(UI::instance().handle_back());
    frame();
    EXPECT_EQ(screen->leave_dialog(), nullptr);

    press("leave_button");
    screen->leave_dialog()->confirm();
    screen->leave_dialog()->confirm();  // one request, whatever the taps
    EXPECT_EQ(sent("POST", "/alliance/leave"), 1);
    reply("/alliance/leave", 409, Json{{"error", "not now"}});
    EXPECT_EQ(social_toasts().back(), "not now");
    EXPECT_EQ(screen->leave_dialog(), nullptr);
    EXPECT_EQ(screen->view(), View::Home);

    press("leave_button");
    screen->leave_dialog()->confirm();
    const int refreshes = sent("GET", "/me/state");
    reply("/alliance/leave", 200, Json{{"dissolved", false}});
    EXPECT_EQ(social_toasts().back(), t("alliance.left"));
    EXPECT_EQ(screen->view(), View::Loading);
    EXPECT_FALSE(screen->in_alliance());
    EXPECT_TRUE(screen->messages().empty());
    EXPECT_EQ(sent("GET", "/me/state"), refreshes + 2);  // the screen's and the store's
    EXPECT_FALSE(screen->chat_polling());
    reply("/me/state", 200, state());
    reply("/me/state", 200, state());
    EXPECT_EQ(screen->view(), View::Browser);
    reply("/alliances", 200, Json::array({{{"id", "b2"}, {"name", "Other"}}}));

    // Joining another alliance opens its home on the chat, polling from the start.
    press("join_0");
    reply("/alliances/b2/join", 200, Json::object());
    reply("/me/state", 200, state("b2"));
    Json other = alliance();
    other["id"] = "b2";
    reply("/alliance", 200, other);
    EXPECT_EQ(screen->sub_view(), "chat");
    EXPECT_TRUE(screen->chat_polling());
    EXPECT_EQ(path_of(transport.log.back()), "/alliance/chat?after=0");
}

}  // namespace
}  // namespace tw
