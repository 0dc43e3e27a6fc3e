// The map screen headless on a manual clock, with the application's services
// over a scripted transport: the test answers each request (or fails it)
// when it likes. Covers the start-up fetch, the one fetch in flight and the
// refetch rule, failed fetches, the entity cache, the attack rule and flow,
// marches, the unread badge and the reports.

#include "modules/map/map_screen.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "modules/battle/battle_replay.hpp"
#include "modules/city/tutorial.hpp"
#include "modules/map/map_icon.hpp"
#include "modules/map/march_sprite.hpp"
#include "modules/map/reports_panel.hpp"
#include "modules/map/tile_info_card.hpp"
#include "modules/map/troop_picker.hpp"
#include "modules/map/world_view.hpp"
#include "platform/button.hpp"
#include "platform/slider.hpp"
#include "tests/modules/city/city_services_fixture.hpp"
#include "ui/components/world_text.hpp"
#include "ui/components/zoom_buttons.hpp"

namespace tw {
namespace {

constexpr int CITY_X = 10, CITY_Y = 12;

Json entity(int x, int y, const char* kind, const char* id, Json extra = Json::object()) {
    Json e{{"x", x}, {"y", y}, {"kind", kind}, {"id", id}, {"name", std::string(id)}};
    e.update(extra);
    return e;
}

Json map_doc(Json tiles) { return Json{{"tiles", std::move(tiles)}}; }

class MapScreenTest : public test::CityServicesTest {
  protected:
    // The map's state: the city at (10, 12), troops at home, marches, unread reports.
    static Json map_state(Json marches = Json::array(), int64_t unread = 0, const char* tag = "") {
        Json d = doc(Json::array(),
                     Json{{"x", CITY_X},
                          {"y", CITY_Y},
                          {"troops", {{"spearmen", 20}, {"cavalry", 4}, {"archers", 0}}}},
                     Json{{"allianceTag", tag}, {"tutorialStep", 7}});
        d["marches"] = std::move(marches);
        d["unreadReports"] = unread;
        return d;
    }

    // The screen in the content area of a 1080 x 1920 window: 1080 x 1600.
    MapScreen& make_screen() {
        host = app.root().add<Control>();
        host->set_rect({0, 170, 1080, 1600});
        screen = host->add<MapScreen>();
        app.frame(0);
        return *screen;
    }

    // --- The transport ------------------------------------------------------------
    // Whether a request went to `path` (with any query).
    static bool to(const test::ScriptedTransport::Pending& p, std::string_view path) {
        const std::string sent = p.path();
        return sent == path || (sent.starts_with(path) && sent[path.size()] == '?');
    }
    size_t count(std::string_view path) const {
        size_t n = 0;
        for (const auto& p : transport.pending) n += to(p, path) ? 1 : 0;
        return n;
    }
    // The oldest waiting request to `path`, taken out.
    test::ScriptedTransport::Pending take(std::string_view prefix) {
        for (auto it = transport.pending.begin(); it != transport.pending.end(); ++it)
            if (to(*it, prefix)) {
                auto p = std::move(*it);
                transport.pending.erase(it);
                return p;
            }
        ADD_FAILURE() << "no request for " << prefix;
        return {};
    }
    void answer(std::string_view prefix, int status, const Json& body) {
        auto p = take(prefix);
        if (!p.done) return;
        HttpResponse r;
        r.status = status;
        r.body = json::encode(body);
        p.done(r);
    }
    void fail(std::string_view prefix, HttpFailure f = HttpFailure::Connect) {
        auto p = take(prefix);
        if (!p.done) return;
        HttpResponse r;
        r.failure = f;
        p.done(r);
    }
    // Start-up answered: the state, the season, and the first map fetch.
    void boot(Json tiles = Json::array(), Json state = map_state(), int week = 1) {
        make_screen();
        answer("/me/state", 200, state);
        answer("/season", 200, Json{{"week", week}});
        ASSERT_EQ(count("/map"), 1u);
        answer("/map", 200, map_doc(std::move(tiles)));
        app.frame(0);
    }

    // Time passes in coarse frames: the map's motion only needs to be stepped.
    void pass(double seconds) { driver.advance(seconds, 0.1); }

    // --- The player ------------------------------------------------------------------
    void send(InputType t, Vec2 p, int index = 0) {
        InputEvent e;
        e.type = t;
        e.pos = p + Vec2{0, 170};  // the screen's point in the window
        e.index = index;
        e.button = 1;
        app.inject(e);
    }
    void tap_screen(Vec2 p) {
        send(InputType::TouchDown, p);
        send(InputType::TouchUp, p);
        app.frame(0);
    }
    void tap_tile(int x, int y) { tap_screen(screen->world_view().tile_to_screen(x, y)); }
    // A one-finger drag by `d` screen pixels, in steps of at most 20.
    void drag(Vec2 d) {
        Vec2 at{540, 800};
        send(InputType::TouchDown, at);
        const int steps = std::max(1, static_cast<int>(d.length() / 20) + 1);
        for (int i = 1; i <= steps; ++i) send(InputType::TouchMove, at + d * (float(i) / steps));
        send(InputType::TouchUp, at + d);
    }
    // Pans the map so that its middle moves by whole tiles.
    void pan_tiles(int dx, int dy) {
        const float px = WorldView::TILE * screen->world_view().zoom();
        drag({-dx * px, -dy * px});
    }
    std::string last_map_query() const {
        std::string q;
        for (const auto& p : transport.pending)
            if (p.path().starts_with("/map")) q = p.path();
        return q;
    }

    Control* host = nullptr;
    MapScreen* screen = nullptr;
};

// --- Fetching --------------------------------------------------------------------------------

TEST_F(MapScreenTest, NamesOfNeighboursNeverLieOverEachOtherAndTheOwnCityKeepsItsName) {
    boot(Json::array({entity(CITY_X, CITY_Y, "city", "Lord of a Very Long Name Indeed"),
                      entity(CITY_X + 1, CITY_Y, "camp", "Barbarian Camp"),
                      entity(CITY_X + 2, CITY_Y, "camp", "Barbarian Camp"),
                      entity(CITY_X + 1, CITY_Y + 1, "camp", "Barbarian Camp", {{"level", 7}}),
                      entity(CITY_X, CITY_Y + 4, "city", "Far Away")}));
    auto shown = [&] {
        std::vector<std::pair<std::string, Rect>> out;
        for (auto [x, y] : std::vector<std::pair<int, int>>{{CITY_X, CITY_Y},
                                                           {CITY_X + 1, CITY_Y},
                                                           {CITY_X + 2, CITY_Y},
                                                           {CITY_X + 1, CITY_Y + 1},
                                                           {CITY_X, CITY_Y + 4}}) {
            MapIcon* icon = screen->icon_at(x, y);
            if (!icon) {
                ADD_FAILURE() << "no icon at " << x << "," << y;
                continue;
            }
            if (icon->name_text() && icon->name_text()->visible())
                out.push_back({icon->data().name, icon->name_text()->label().global_rect()});
            if (icon->badge_text() && icon->badge_text()->visible())
                out.push_back({"badge", icon->badge_text()->label().global_rect()});
        }
        return out;
    };
    auto check = [&](const char* when) {
        const auto texts = shown();
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const Rect& a = texts[i].second;
                const Rect& b = texts[j].second;
                EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                    << when << ": " << texts[i].first << " over " << texts[j].first;
            }
        EXPECT_TRUE(screen->icon_at(CITY_X, CITY_Y)->name_text()->visible()) << when;
        EXPECT_TRUE(screen->icon_at(CITY_X, CITY_Y + 4)->name_text()->visible()) << when;
    };
    check("at the start");
    EXPECT_FALSE(screen->icon_at(CITY_X + 1, CITY_Y)->name_text()->visible());
    screen->world_view().zoom_at(WorldView::MAX_ZOOM, {540, 800});
    app.frame(0);
    check("zoomed in");
}

TEST_F(MapScreenTest, StartUpCentresOnTheCityAndFetchesItsSquareOnce) {
    make_screen();
    EXPECT_EQ(count("/me/state"), 1u);
    EXPECT_EQ(count("/map"), 0u);  // nothing known of the city yet
    answer("/me/state", 200, map_state());
    EXPECT_EQ(count("/season"), 1u);
    ASSERT_EQ(count("/map"), 1u);
    EXPECT_EQ(last_map_query(), "/map?x=10&y=12&r=11");
    // Until the world has come, the plate says it is on its way.
    app.frame(0);
    EXPECT_TRUE(screen->status_plate().visible());
    EXPECT_EQ(screen->status_plate().text(), t("map.loading"));

    answer("/map", 200,
           map_doc(Json::array({entity(CITY_X, CITY_Y, "city", "city-1"),
                                entity(12, 12, "camp", "camp-1", {{"level", 3}})})));
    EXPECT_EQ(screen->last_fetch_centre(), (MapMath::Tile{10, 12}));
    EXPECT_EQ(screen->world_view().screen_to_tile({540, 800}), (MapMath::Tile{10, 12}));
    EXPECT_EQ(screen->icon_count(), 2u);
    ASSERT_NE(screen->icon_at(CITY_X, CITY_Y), nullptr);
    EXPECT_TRUE(screen->icon_at(CITY_X, CITY_Y)->is_own());
    EXPECT_EQ(screen->icon_at(12, 12)->kind(), MapIcon::Kind::Camp);
    EXPECT_FALSE(screen->map_stale());
    app.frame(0);
    EXPECT_FALSE(screen->status_plate().visible());
    EXPECT_EQ(transport.pending.size(), 1u);  // only the season is still out
}

TEST_F(MapScreenTest, OneFetchAtATimeAndTheRefetchMargin) {
    make_screen();
    answer("/me/state", 200, map_state());
    answer("/season", 200, Json{{"week", 1}});
    ASSERT_EQ(count("/map"), 1u);
    // While it is in flight, a pan far away asks for nothing more.
    pan_tiles(6, 0);
    EXPECT_EQ(count("/map"), 1u);
    answer("/map", 200, map_doc(Json::array()));
    EXPECT_EQ(screen->last_fetch_centre(), (MapMath::Tile{10, 12}));

    // From the city in the middle again, pans of whole tiles test the margin of 4.
    screen->recentre_on_city();
    EXPECT_EQ(count("/map"), 0u);
    struct Step {
        int dx, dy;
        const char* fetch;  // the fetch it starts, or nothing
    };
    const Step steps[] = {{3, 0, nullptr},
                          {0, 3, nullptr},
                          {1, 0, "/map?x=14&y=15&r=11"},  // 4 tiles along x alone
                          {-3, -3, nullptr},
                          {0, -1, "/map?x=11&y=11&r=11"}};
    const float px = WorldView::TILE * screen->world_view().zoom();
    for (const Step& s : steps) {
        screen->world_view().pan_by({-s.dx * px, -s.dy * px});
        screen->refetch_test();
        EXPECT_EQ(count("/map"), s.fetch ? 1u : 0u) << s.dx << "," << s.dy;
        if (!s.fetch) continue;
        EXPECT_EQ(last_map_query(), s.fetch);
        answer("/map", 200, map_doc(Json::array()));
    }
    // Zooming alone never fetches.
    for (int i = 0; i < 8; ++i) screen->zoom_buttons().out_button().activate();
    EXPECT_FLOAT_EQ(screen->world_view().zoom(), WorldView::MIN_ZOOM);
    EXPECT_EQ(count("/map"), 0u);
}

TEST_F(MapScreenTest, AFailedFetchKeepsTheLastPictureAndTheNextPanTriesAgain) {
    boot(Json::array({entity(11, 12, "camp", "camp-1")}));
    ASSERT_EQ(screen->icon_count(), 1u);
    // A pan 4 tiles away fails: the cache and the last centre stay.
    pan_tiles(4, 0);
    ASSERT_EQ(count("/map"), 1u);
    answer("/map", 500, Json{{"error", "database is busy"}});
    EXPECT_EQ(screen->icon_count(), 1u);
    EXPECT_EQ(screen->last_fetch_centre(), (MapMath::Tile{10, 12}));
    EXPECT_TRUE(screen->map_stale());
    app.frame(0);
    EXPECT_TRUE(screen->status_plate().visible());
    EXPECT_EQ(screen->status_plate().text(), t("map.retryLoad"));
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0], t("map.loadFailed") + "\n" + "database is busy");

    // Right after a failure a motion waits a moment; then the next pan tries again.
    drag({3, 0});
    EXPECT_EQ(count("/map"), 0u);
    pass(MapScreen::RETRY_GAP_SECONDS + 0.1);
    drag({3, 0});
    ASSERT_EQ(count("/map"), 1u);
    fail("/map");  // now the server is gone: the banner's business, no second toast
    EXPECT_EQ(toasts().size(), 1u);
    // The plate tries again by hand.
    EXPECT_TRUE(screen->status_plate().enabled());
    screen->status_plate().activate();
    ASSERT_EQ(count("/map"), 1u);
    answer("/map", 200, map_doc(Json::array()));
    EXPECT_FALSE(screen->map_stale());
    app.frame(0);
    EXPECT_FALSE(screen->status_plate().visible());
    EXPECT_EQ(screen->icon_count(), 1u);  // the camp the answer did not mention stays
}

TEST_F(MapScreenTest, WithoutAnyStateNothingIsFetchedAndThePlateOffersARetry) {
    make_screen();
    fail("/me/state");
    EXPECT_EQ(count("/map"), 0u);
    app.frame(0);
    EXPECT_TRUE(screen->status_plate().visible());
    EXPECT_EQ(screen->icon_count(), 0u);
    screen->status_plate().activate();
    EXPECT_EQ(count("/me/state"), 1u);
    answer("/me/state", 200, map_state());
    EXPECT_EQ(count("/map"), 1u);
}

TEST_F(MapScreenTest, FetchesCorrectTheCacheInOrder) {
    boot(Json::array({entity(8, 12, "camp", "camp-1"), entity(9, 12, "city", "city-2"),
                      entity(-3, 4, "camp", "off-the-world"), entity(7, 99, "camp", "nor-this")}));
    EXPECT_EQ(screen->icon_count(), 2u);
    screen->fetch_around({10, 12});
    answer("/map", 200,
           map_doc(Json::array({entity(8, 12, "empty", ""),  // the camp was destroyed
                                entity(9, 12, "city", "city-2", {{"name", "Renamed"}}),
                                entity(11, 12, "camp", "camp-3")})));
    std::vector<std::string> ids;
    for (const MapEntity* e : screen->entities().in_order()) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"city-2", "camp-3"}));
    EXPECT_EQ(screen->icon_count(), 2u);
    EXPECT_EQ(screen->icon_at(8, 12), nullptr);
    EXPECT_EQ(screen->icon_at(9, 12)->data().name, "Renamed");
    // An entity that did not change keeps its icon (its pennant and smoke go on).
    MapIcon* camp = screen->icon_at(11, 12);
    screen->fetch_around({10, 12});
    answer("/map", 200, map_doc(Json::array({entity(11, 12, "camp", "camp-3")})));
    EXPECT_EQ(screen->icon_at(11, 12), camp);
    EXPECT_EQ(screen->icon_count(), 2u);
}

TEST_F(MapScreenTest, ADocumentOfThousandsOfBrokenEntitiesGivesAClearPicture) {
    Json tiles = Json::array();
    for (int i = 0; i < 3000; ++i) {
        Json e{{"x", i % 200}, {"y", i / 200}, {"kind", i % 3 ? "camp" : "city"}};
        if (i % 5 == 0) e["level"] = "ten";
        if (i % 7 == 0) e["name"] = Json::array();
        if (i % 11 == 0) e["bot"] = "maybe";
        tiles.push_back(e);
    }
    tiles.push_back("garbage");
    tiles.push_back(nullptr);
    boot(tiles);
    EXPECT_EQ(screen->icon_count(), 50u * 15u);  // the rest lay off the world
    app.frame(1.0 / 60);
    // A map document that is not an object is a failure, not an empty world.
    pan_tiles(5, 0);
    ASSERT_EQ(count("/map"), 1u);
    auto p = take("/map");
    HttpResponse r;
    r.status = 200;
    r.body = "<html>proxy error</html>";
    p.done(r);
    EXPECT_TRUE(screen->map_stale());
    EXPECT_GT(screen->icon_count(), 0u);
}

// --- Tapping and attacking -----------------------------------------------------------------------

TEST_F(MapScreenTest, TheAttackRule) {
    Json state = map_state(Json::array(), 0, "ABC");
    boot(Json::array({entity(CITY_X, CITY_Y, "city", "own"),
                      entity(11, 12, "city", "ally", {{"allianceTag", "ABC"}}),
                      entity(12, 12, "city", "other"), entity(13, 12, "camp", "camp"),
                      entity(14, 12, "citadel", "quiet"),
                      entity(15, 12, "citadel", "closed", {{"locked", true}}),
                      entity(16, 12, "citadel", "open", {{"locked", false}}),
                      entity(17, 12, "ruin", "ruin")}),
         state);
    struct Case {
        int x;
        bool week1, week9;
    };
    const Case cases[] = {
        {CITY_X, false, false},  // the player's own city, never
        {11, true, true},        // an allied city may be attacked
        {12, true, true},       {13, true, true},
        {14, false, true},  // a citadel without a word of its own opens in week 9
        {15, false, false},     {16, true, true},
        {17, false, false},  // a kind the map does not know
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen->can_attack(*screen->entity_at(c.x, 12)), c.week1) << c.x;
    EXPECT_TRUE(screen->icon_at(11, 12)->is_ally());
    EXPECT_TRUE(screen->icon_at(14, 12)->is_locked());

    // A week-9 season, after an attack's refresh.
    screen->refresh(false);
    answer("/me/state", 200, state);
    answer("/season", 200, Json{{"week", 9}});
    EXPECT_EQ(screen->season_week(), 9);
    for (const Case& c : cases)
        EXPECT_EQ(screen->can_attack(*screen->entity_at(c.x, 12)), c.week9) << c.x;
    EXPECT_FALSE(screen->icon_at(14, 12)->is_locked());
}

TEST_F(MapScreenTest, TapsOpenTheCardAndDragsDoNot) {
    boot(Json::array({entity(CITY_X, CITY_Y, "city", "own"), entity(11, 12, "camp", "camp")}));
    tap_tile(11, 12);
    EXPECT_TRUE(screen->card().is_open());
    EXPECT_EQ(screen->card().entity().id, "camp");
    EXPECT_TRUE(screen->card().attack_button().visible());
    tap_tile(CITY_X, CITY_Y);
    EXPECT_EQ(screen->card().entity().id, "own");
    EXPECT_FALSE(screen->card().attack_button().visible());
    // A tap where nothing stands hides it.
    tap_tile(11, 14);
    EXPECT_FALSE(screen->card().is_open());
    // A drag that ends on the camp opens nothing.
    const Vec2 camp = screen->world_view().tile_to_screen(11, 12);
    send(InputType::TouchDown, camp + Vec2{0, 40});
    send(InputType::TouchMove, camp + Vec2{0, 20});
    send(InputType::TouchUp, camp);
    EXPECT_FALSE(screen->card().is_open());
    // A touch on the card stays on the card.
    tap_tile(11, 12);
    pass(0.4);
    const Rect card = screen->card().panel().global_rect();
    const Vec2 on_card{card.x + 40, card.y + card.h - 30};
    send(InputType::TouchDown, on_card - Vec2{0, 170});
    send(InputType::TouchUp, on_card - Vec2{0, 170});
    EXPECT_TRUE(screen->card().is_open());
}

TEST_F(MapScreenTest, AttackFlowSendsTheChosenArmyAndShowsTheMarch) {
    boot(Json::array({entity(CITY_X, CITY_Y, "city", "own"), entity(14, 15, "camp", "camp-9")}));
    tap_tile(14, 15);
    screen->card().attack_button().activate();
    pass(0.3);
    TroopPicker* picker = screen->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->visible());
    EXPECT_FALSE(screen->card().is_open());
    EXPECT_EQ(picker->available(), (TroopArray{20, 4, 0}));
    // Four tiles at the pace of the slowest troops at home (spearmen, 30 s a tile).
    EXPECT_EQ(picker->travel().text(), t("map.travelTime") + " ~2m 00s");
    EXPECT_TRUE(UI::instance().is_registered(picker));
    picker->slider(1).set_value(2);  // cavalry alone go twice as fast
    EXPECT_EQ(picker->travel().text(), t("map.travelTime") + " ~1m 00s");
    picker->slider(1).set_value(0);

    picker->slider(0).set_value(5);
    picker->confirm_button().activate();
    pass(0.2);
    ASSERT_EQ(count("/attack"), 1u);
    EXPECT_TRUE(picker->busy());
    EXPECT_EQ(picker->confirm_button().text(), t("map.marching"));
    auto p = take("/attack");
    EXPECT_EQ(p.request.method, "POST");
    EXPECT_EQ(p.body(), (Json{{"targetType", "camp"},
                              {"targetId", "camp-9"},
                              {"troops", {{"spearmen", 5}, {"cavalry", 0}, {"archers", 0}}}}));
    HttpResponse ok;
    ok.status = 200;
    ok.body = R"({"id":"m1","arrivesAt":1,"returnsAt":2})";
    p.done(ok);
    EXPECT_FALSE(picker->visible());
    EXPECT_FALSE(UI::instance().is_registered(picker));
    EXPECT_EQ(count("/me/state"), 1u);  // refreshed, without re-centring
    const int64_t now = GameState::instance().now_ms();
    answer("/me/state", 200,
           map_state(Json::array({{{"id", "m1"},
                                   {"targetId", "camp-9"},
                                   {"arrivesAt", now + 20'000},
                                   {"returnsAt", now + 40'000}}})));
    EXPECT_EQ(count("/map"), 0u);
    ASSERT_EQ(screen->marker_count(), 1u);
    EXPECT_EQ(screen->marker("m1")->label_text(), "0:20");
}

TEST_F(MapScreenTest, AFailedAttackKeepsThePickerWithTheServersReason) {
    boot(Json::array({entity(13, 12, "camp", "camp-1")}));
    struct Case {
        int status;
        const char* body;
        bool network;
        std::string shown;
    };
    const Case cases[] = {
        {409, R"({"message":"the camp is already beaten","error":"conflict"})", false,
         "the camp is already beaten"},
        {409, R"({"error":"not enough troops at home"})", false, "not enough troops at home"},
        {500, "", false, I18n::instance().tf("net.serverError", "n", 500)},  // no words of its own
        {0, "", true, t("net.offline")},                                     // no answer at all
    };
    for (const Case& c : cases) {
        tap_tile(13, 12);
        screen->card().attack_button().activate();
        pass(0.3);
        TroopPicker* picker = screen->picker();
        picker->slider(0).set_value(2);
        picker->confirm_button().activate();
        pass(0.2);
        if (c.network) {
            fail("/attack");
        } else {
            auto p = take("/attack");
            HttpResponse r;
            r.status = c.status;
            r.body = c.body;
            p.done(r);
        }
        EXPECT_TRUE(picker->visible()) << c.body;
        EXPECT_FALSE(picker->busy());
        EXPECT_TRUE(picker->error_label().visible());
        EXPECT_EQ(picker->error_label().text(), c.shown);
        EXPECT_EQ(picker->slider(0).value(), 2);  // the player's choice stays
        // The back button cancels it.
        EXPECT_TRUE(UI::instance().handle_back());
        EXPECT_FALSE(picker->visible());
        pass(0.5);
    }
}

TEST_F(MapScreenTest, ConfirmingAttacksTheEntityOfTheLastCard) {
    boot(Json::array({entity(13, 12, "camp", "first"), entity(14, 12, "camp", "second")}));
    tap_tile(13, 12);
    screen->card().attack_button().activate();
    pass(0.3);
    screen->picker()->cancel_button().activate();
    tap_tile(14, 12);
    screen->card().attack_button().activate();
    pass(0.3);
    screen->picker()->slider(1).set_value(1);
    screen->picker()->confirm_button().activate();
    pass(0.2);
    ASSERT_EQ(count("/attack"), 1u);
    EXPECT_EQ(json::str(take("/attack").body(), "targetId"), "second");
}

// --- Marches ---------------------------------------------------------------------------------

TEST_F(MapScreenTest, MarchesMoveTowardTheirTargetsAndLeaveWithTheirEntry) {
    boot(Json::array({entity(20, 12, "camp", "camp-7")}));
    const int64_t now = GameState::instance().now_ms();
    Json marches = Json::array({
        {{"id", "a"},
         {"targetId", "camp-7"},
         {"arrivesAt", now + 10'000},
         {"returnsAt", now + 20'000}},
        {{"id", "b"}, {"targetId", "unknown"}, {"x", 3}, {"y", 4}, {"arrivesAt", now + 5'000}},
        {{"id", "c"}, {"targetId", "unknown"}, {"x", 3}},
    });
    GameState::instance().apply(map_state(marches));
    ASSERT_EQ(screen->marker_count(), 3u);
    const auto world = [](int x, int y) {
        return Vec2{(x + 0.5f) * WorldView::TILE, (y + 0.5f) * WorldView::TILE};
    };
    MarchSprite* a = screen->marker("a");
    EXPECT_EQ(a->home_world(), world(CITY_X, CITY_Y));
    EXPECT_EQ(a->target_world(), world(20, 12));
    EXPECT_EQ(screen->marker("b")->target_world(), world(3, 4));
    EXPECT_EQ(screen->marker("c")->target_world(), world(25, 25));  // neither cached nor a tile
    // "c" has no times at all: done at once, at home.
    EXPECT_EQ(screen->marker("c")->label_text(), "0:00");
    EXPECT_EQ(screen->marker("c")->position, world(CITY_X, CITY_Y));

    // Halfway out: between home and target, counting toward the arrival.
    pass(5.0);
    EXPECT_NEAR(a->position.x, (world(CITY_X, 0).x + world(20, 0).x) / 2, 2.0);
    EXPECT_EQ(a->label_text(), "0:05");
    EXPECT_FALSE(a->returning());
    pass(10.0);
    EXPECT_TRUE(a->returning());
    EXPECT_EQ(a->label_text(), "0:05");

    // A march that the next state no longer lists loses its marker.
    GameState::instance().apply(map_state(Json::array({marches[0]})));
    EXPECT_EQ(screen->marker_count(), 1u);
    EXPECT_EQ(screen->marker("b"), nullptr);
    GameState::instance().apply(map_state());
    EXPECT_EQ(screen->marker_count(), 0u);
    EXPECT_FALSE(screen->marches_moving());
}

// --- Reports and the badge ---------------------------------------------------------------------

TEST_F(MapScreenTest, TheBadgeCountsUnreadReports) {
    boot(Json::array(), map_state(Json::array(), 2));
    EXPECT_TRUE(screen->badge().visible());
    EXPECT_EQ(screen->badge().text(), "2");
    // Opening a report lowers it at once, by one per report, never below zero.
    for (int expected : {1, 0, 0}) {
        screen->open_report("41");
        answer("/reports/41", 200, Json{{"win", true}, {"kind", "camp"}});
        EXPECT_EQ(count("/reports/41/read"), 1u);
        take("/reports/41/read");
        if (expected > 0) {
            EXPECT_TRUE(screen->badge().visible());
            EXPECT_EQ(screen->badge().text(), std::to_string(expected));
        } else {
            EXPECT_FALSE(screen->badge().visible());
        }
        auto* replay = dynamic_cast<BattleReplay*>(screen->find("BattleReplay"));
        ASSERT_NE(replay, nullptr);
        replay->close();
        app.frame(0);
    }
    // The next state brings the true count.
    GameState::instance().apply(map_state(Json::array(), 5));
    EXPECT_EQ(screen->badge().text(), "5");
    GameState::instance().apply(map_state(Json::array(), 0));
    EXPECT_FALSE(screen->badge().visible());
    GameState::instance().apply(map_state(Json::array(), 250));
    EXPECT_EQ(screen->badge().text(), "99+");
}

TEST_F(MapScreenTest, ReportsListAndAReportsSummary) {
    boot(Json::array(), map_state(Json::array(), 1));
    screen->reports_button().activate();
    ReportsPanel* panel = screen->reports_panel();
    ASSERT_NE(panel, nullptr);
    // It opens at once and says the list is on its way.
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->empty_label().text(), t("map.reportsLoading"));
    EXPECT_TRUE(UI::instance().is_registered(panel));
    answer("/reports", 200,
           Json{{"reports", Json::array({{{"id", "12"},
                                          {"win", true},
                                          {"kind", "camp"},
                                          {"targetName", "Barbarian Camp"},
                                          {"loot", {{"wood", 120}}}},
                                         {{"id", "11"}, {"read", true}}})}});
    ASSERT_EQ(panel->row_count(), 2u);

    // A report that cannot be had: a word, and the list stays.
    panel->row(0).activate();
    fail("/reports/12");
    EXPECT_EQ(count("/reports/12/read"), 0u);
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(screen->badge().text(), "1");

    panel->row(0).activate();
    answer("/reports/12", 200,
           Json{{"win", true},
                {"kind", "camp"},
                {"targetName", "Barbarian Camp"},
                {"attacker", {{"name", "Mira"}, {"troops", {{"spearmen", 10}}}}},
                {"rounds", Json::array({{{"attackerRemaining", 8}, {"defenderRemaining", 0}}})}});
    EXPECT_EQ(count("/reports/12/read"), 1u);
    EXPECT_FALSE(screen->badge().visible());
    // The report plays in the battle replay, over the list.
    auto* replay = dynamic_cast<BattleReplay*>(screen->find("BattleReplay"));
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->has_report());
    EXPECT_EQ(replay->report().attacker.name, "Mira");
    // The back button closes the replay, then the list.
    EXPECT_TRUE(UI::instance().handle_back());
    app.frame(0);
    EXPECT_EQ(screen->find("BattleReplay"), nullptr);
    EXPECT_TRUE(panel->visible());
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_FALSE(panel->visible());

    // A list that cannot be had is not shown as an empty one.
    screen->reports_button().activate();
    fail("/reports");
    EXPECT_TRUE(panel->empty_label().text().starts_with(t("map.reportsFailed")));
}

// --- The tutorial ----------------------------------------------------------------------------

TEST_F(MapScreenTest, TheTutorialsAdvisorNeverCoversTheMap) {
    boot(Json::array({entity(11, 12, "camp", "camp-1")}), map_state());
    auto* advisor = UI::instance().overlay().add<CityTutorial>();
    GameState::instance().apply(doc(Json::array(), Json::object(), Json{{"tutorialStep", 6}}));
    advisor->start();
    advisor->notify_tab_opened("map");
    pass(1.0);
    // On the map the advisor keeps quiet; its buttons and card stay the player's.
    EXPECT_FALSE(advisor->dialog().is_visible_in_tree());
    tap_tile(11, 12);
    pass(1.0);
    EXPECT_TRUE(screen->card().visible());
    EXPECT_FALSE(advisor->dialog().is_visible_in_tree());
    advisor->queue_free();
}

// --- Leaving and coming back
// ----------------------------------------------------------------------

TEST_F(MapScreenTest, TheMapKeepsItsZoomAndPlaceWhenThePlayerComesBack) {
    boot();
    screen->zoom_buttons().in_button().activate();
    EXPECT_FLOAT_EQ(screen->world_view().zoom(), WorldView::START_ZOOM * ZoomButtons::STEP);
    pan_tiles(2, 1);
    const Vec2 offset = screen->world_view().offset();
    const float zoom = screen->world_view().zoom();
    screen->hide();
    pass(1.0);
    screen->show();
    pass(0.3);
    EXPECT_EQ(screen->world_view().offset(), offset);
    EXPECT_FLOAT_EQ(screen->world_view().zoom(), zoom);
    // The city button brings the city back to the middle.
    screen->my_city_button().activate();
    EXPECT_EQ(screen->world_view().screen_to_tile({540, 800}), (MapMath::Tile{CITY_X, CITY_Y}));
}

}  // namespace
}  // namespace tw
