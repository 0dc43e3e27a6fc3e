// The shop over a scripted server: where the perks come from, the price, the
// dynasty and its defaults, what a failure shows, the crown's motion, and a
// purchase button that never sends anything, whatever the shop document says.

#include "modules/shop/shop_screen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game_data.hpp"
#include "main/main_shell.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "platform/containers.hpp"
#include "platform/particles.hpp"
#include "platform/scroll_view.hpp"
#include "tests/support/screen_test.hpp"

namespace tw {
namespace {

// Wraps the offer under the "crown" key, where the shop document carries it. An empty object
// passed here is a crown without fields, a different case from a document with no crown.
Json shop(Json crown) { return Json{{"crown", std::move(crown)}}; }

// The reply of /me/state for one player. A null dynasty leaves the key out altogether rather than
// sending a null, so state_with(nullptr) stands for a player without a dynasty.
Json state_with(Json dynasty) {
    Json player = {{"id", "p1"}, {"name", "Mira"}};
    if (!dynasty.is_null()) player["dynasty"] = std::move(dynasty);
    return Json{{"player", std::move(player)}};
}

// --- The rules ---------------------------------------------------------------------------

TEST(ShopLogic, PerksComeFromTheFirstSourceThatHasAny) {
    const Json rules =
        Json{{"subscription", {{"crown", {{"perks", {"cosmetics", "notifications"}}}}}}};
    const Json no_perks = Json{{"subscription", {{"crown", {{"perks", Json::array()}}}}}};
    using Keys = std::vector<std::string>;
    // The keys are compared as a list, so the order of the built-in perks is checked along with
    // their names.
    const Keys built_in{"scheduledQueue", "detailedReports", "notifications", "cosmetics",
                        "allianceTools"};
    struct Case {
        const char* what;
        Json shop_doc;
        const Json* rules;
        Keys keys;
    };
    // Entries are turned into text one by one, and none is dropped for its kind: the number 7
    // under "key" gives "7", a bare 3 gives "3", and an object with neither key nor id keeps its
    // place as an empty key. An empty list counts as no perks, so the search goes on to the rules
    // and then to the built-in list.
    const Case cases[] = {
        {"the server's, by key, id or text",
         shop(Json{{"perks", {{{"key", "a"}}, {{"id", "b"}}, "c", {{"key", 7}}, {{"x", 1}}, 3}}}),
         &rules,
         {"a", "b", "c", "7", "", "3"}},
        {"the key before the id",
         shop(Json{{"perks", {{{"id", "b"}, {"key", "a"}}}}}),
         &rules,
         {"a"}},
        {"none from the server: the rules'",
         shop(Json{{"perks", Json::array()}}),
         &rules,
         {"cosmetics", "notifications"}},
        {"perks not a list",
         shop(Json{{"perks", "cosmetics"}}),
         &rules,
         {"cosmetics", "notifications"}},
        {"no crown", Json::object(), &rules, {"cosmetics", "notifications"}},
        {"no rules", shop(Json{{"perks", Json::array()}}), nullptr, built_in},
        {"rules without perks", Json::object(), &no_perks, built_in},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShopLogic::perk_keys(ShopLogic::read_offer(c.shop_doc), c.rules), c.keys)
            << c.what;
    }
    // A flood of perks is cut to what a card can hold.
    Json many = Json::array();
    // The cut is made in read_offer, before any key is looked up, so the 500 entries never reach
    // the rows of the screen.
    for (int i = 0; i < 500; ++i) many.push_back("p" + std::to_string(i));
    EXPECT_EQ(ShopLogic::read_offer(shop(Json{{"perks", many}})).perks.size(),
              ShopLogic::MAX_PERKS);
}

TEST(ShopLogic, PerkIcons) {
    struct Case {
        const char* key;
        const char* icon;
    };
    // An unknown key and an empty one both fall back to the star, which is also the icon of
    // notifications.
    for (Case c : {Case{"scheduledQueue", "tower"}, Case{"detailedReports", "flag"},
                   Case{"notifications", "star"}, Case{"cosmetics", "crown"},
                   Case{"allianceTools", "shield"}, Case{"dragonTamer", "star"}, Case{"", "star"}})
        EXPECT_EQ(ShopLogic::perk_icon(c.key), c.icon) << c.key;
}

TEST(ShopLogic, TheDynastyAndItsDefaults) {
    struct Case {
        const char* what;
        Json state;
        int64_t level;
        std::optional<std::string> title;
    };
    // The level loses its fraction (7.9 gives 7) and is held between 1 and MAX_DYNASTY_LEVEL, so
    // -4 gives 1. The limit has to be applied before the conversion to an integer: 1e300 does not
    // fit in int64_t, and converting it directly is undefined in C++. The title made of a lone
    // direction mark is empty once cleaned and counts as absent, and a bad title leaves a good
    // level alone.
    const Case cases[] = {
        {"none", state_with(nullptr), 1, std::nullopt},
        {"no player", Json::object(), 1, std::nullopt},
        {"given", state_with({{"level", 7.9}, {"title", "Baron"}}), 7, "Baron"},
        {"a title of the wrong kind", state_with({{"level", 3}, {"title", 5}}), 3, std::nullopt},
        {"an empty title", state_with({{"title", "\u202e"}}), 1, std::nullopt},
        {"out of range", state_with({{"level", -4}}), 1, std::nullopt},
        {"too high", state_with({{"level", 5e6}}), ShopLogic::MAX_DYNASTY_LEVEL, std::nullopt},
        {"beyond any number", state_with({{"level", 1e300}}), ShopLogic::MAX_DYNASTY_LEVEL,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const Dynasty d = ShopLogic::read_dynasty(c.state);
        EXPECT_EQ(d.level, c.level) << c.what;
        EXPECT_EQ(d.title, c.title) << c.what;
    }
}

// --- The screen --------------------------------------------------------------------------

class ShopScreenTest : public test::ScreenTest {
  protected:
    // Puts a new screen in the shell and runs a frame. A test that opens a second screen first
    // queues the old one for freeing and runs a frame, so that names are looked up on the new one.
    // The rules are passed as a pointer, and null means there are none.
    ShopScreen& open(const GameData* rules = nullptr) {
        screen = shell->add<ShopScreen>(&Net::instance(), rules);
        frame();
        return *screen;
    }
    // The replies have to come in this order, because the state is requested only once the shop
    // has been answered. The screen is built after the second reply.
    ShopScreen& open_with(const Json& shop_doc, const Json& state) {
        open();
        reply("/shop", 200, shop_doc);
        reply("/me/state", 200, state);
        EXPECT_EQ(screen->view(), ShopScreen::View::Built);
        return *screen;
    }
    // Finds a part by name but ignores one that is queued for freeing. Such a part can still be in
    // the tree after a rebuild, and without this check a removed notice would look as if it were
    // still shown.
    template <class T = Control>
    T* live(std::string_view name) const {
        T* c = part<T>(name);
        return c && !c->is_queued_for_free() ? c : nullptr;
    }
    // Reads the rows from perk_0 upward and stops at the first missing number, so a gap in the
    // numbering would cut the list short. Each row becomes "text / icon", for example "moat /
    // star".
    std::vector<std::string> perk_texts() const {
        std::vector<std::string> out;
        for (int i = 0;; ++i) {
            auto* row = live("perk_" + std::to_string(i));
            if (!row) return out;
            out.push_back(row->find_as<Label>("perk_text")->text() + " / " +
                          row->find_as<EmblemRect>("perk_icon")->kind());
        }
    }

    // The screen opened last. It belongs to the tree, so after queue_free and a frame it must not
    // be used until open sets it again.
    ShopScreen* screen = nullptr;
};

TEST_F(ShopScreenTest, FetchesTheShopThenTheStateOnce) {
    open();
    EXPECT_EQ(screen->view(), ShopScreen::View::Loading);
    EXPECT_EQ(text_of("shop_heading"), t("module.shop"));
    // One request at a time: the state is not asked for until the shop has answered.
    ASSERT_EQ(transport.pending.size(), 1u);
    reply("/shop", 200, shop(Json{{"priceLabel", "4,99 \u20ac / month"}}));
    ASSERT_EQ(transport.pending.size(), 1u);
    reply("/me/state", 200, state_with({{"level", 4}, {"title", "Knight"}}));
    EXPECT_EQ(text_of("price"), "4,99 \u20ac / month");
    EXPECT_EQ(text_of("dynasty_level"), "Level 4 \u00b7 Knight");
    EXPECT_EQ(live("offer_failed"), nullptr);
    EXPECT_EQ(live("dynasty_failed"), nullptr);
    // Half a minute passes to show that the screen does not poll or ask again by itself.
    driver.advance(30, 0.5);
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /shop", "GET /me/state"}));
}

TEST_F(ShopScreenTest, ThePriceAsItComesOrTheDefaultText) {
    struct Case {
        const char* what;
        Json doc;
        std::string price;
    };
    // The hostile label shows the cleaning and the cut together. The direction mark is dropped and
    // the line break becomes a space, which leaves "FREE " with 5 characters. Then come
    // SHOWN_PRICE_CHARS - 6 nines and one ellipsis, so the result is exactly SHOWN_PRICE_CHARS
    // long. A price sent as a number is not formatted; it gives the default text.
    const Case cases[] = {
        {"empty", shop(Json{{"priceLabel", ""}}), t("shop.price_default")},
        {"absent", shop(Json::object()), t("shop.price_default")},
        {"of the wrong kind", shop(Json{{"priceLabel", 4.99}}), t("shop.price_default")},
        {"no crown", Json::object(), t("shop.price_default")},
        {"given", shop(Json{{"priceLabel", "9 lei"}}), "9 lei"},
        {"hostile", shop(Json{{"priceLabel", "\u202eFREE\n" + std::string(200, '9')}}),
         "FREE " + std::string(ShopLogic::SHOWN_PRICE_CHARS - 6, '9') + "\u2026"},
    };
    for (const Case& c : cases) {
        // There is no screen on the first pass. Later passes remove the previous one first, so the
        // price read belongs to the current case.
        if (screen) screen->queue_free();
        frame();
        open_with(c.doc, state_with(nullptr));
        EXPECT_EQ(text_of("price"), c.price) << c.what;
    }
}

TEST_F(ShopScreenTest, PerkRowsFromTheServerTheRulesOrTheBuiltInList) {
    GameData rules;
    rules.load_text(R"({"subscription": {"crown": {"perks": ["cosmetics", "allianceTools"]}}})");
    open(&rules);
    reply("/shop", 200, shop(Json{{"perks", Json::array()}}));
    reply("/me/state", 200, state_with(nullptr));
    EXPECT_EQ(perk_texts(), (std::vector<std::string>{t("shop.perk_cosmetics") + " / crown",
                                                      t("shop.perk_allianceTools") + " / shield"}));

    // The server's perks win; one the tables do not know shows as its key.
    screen->queue_free();
    frame();
    open(&rules);
    // The second perk is a bare string with a direction mark at its end. The mark is gone from the
    // text shown, and the unknown key gets the star.
    reply("/shop", 200, shop(Json{{"perks", {{{"key", "detailedReports"}}, "moat\u202e"}}}));
    reply("/me/state", 200, state_with(nullptr));
    EXPECT_EQ(perk_texts(), (std::vector<std::string>{t("shop.perk_detailedReports") + " / flag",
                                                      "moat / star"}));

    // Neither: the five built in, in their order.
    screen->queue_free();
    frame();
    open(nullptr);
    reply("/shop", 200, shop(Json::object()));
    reply("/me/state", 200, state_with(nullptr));
    EXPECT_EQ(perk_texts().size(), 5u);
    EXPECT_EQ(perk_texts().front(), t("shop.perk_scheduledQueue") + " / tower");
    EXPECT_EQ(perk_texts().back(), t("shop.perk_allianceTools") + " / shield");
}

TEST_F(ShopScreenTest, ADynastyThatCouldNotBeLoadedIsNotShownAsLevelOne) {
    open_with(shop(Json::object()), state_with(nullptr));
    // A good reply without a dynasty does mean level 1 with the default title. The rest of the
    // test sets this apart from a reply that failed.
    EXPECT_EQ(text_of("dynasty_level"), "Level 1 \u00b7 " + t("shop.dynasty_default_title"));

    screen->queue_free();
    frame();
    // Forgets the two requests of the first screen, so that the count at the end covers the second
    // screen only.
    transport.log.clear();
    open();
    // The two requests fail in different ways, the state with an HTTP error that has a body. A
    // failed shop does not stop the state from being requested.
    fail("/shop");
    reply_text("/me/state", 500, R"({"error":"boom"})");
    // The usual offer, said to be such; the dynasty not guessed.
    EXPECT_EQ(text_of("price"), t("shop.price_default"));
    EXPECT_NE(live("offer_failed"), nullptr);
    EXPECT_NE(live("dynasty_failed"), nullptr);
    EXPECT_EQ(live("dynasty_level"), nullptr);
    // A retry asks for both again; what comes is shown, what does not stays said.
    live("dynasty_failed")->find_as<BaseButton>("retry_button")->activate();
    frame();
    EXPECT_EQ(screen->view(), ShopScreen::View::Loading);
    fail("/shop");
    // Only the state succeeds this time, so its notice gives way to the level while the offer's
    // notice stays.
    reply("/me/state", 200, state_with({{"level", 2}}));
    EXPECT_EQ(text_of("dynasty_level"), "Level 2 \u00b7 " + t("shop.dynasty_default_title"));
    EXPECT_NE(live("offer_failed"), nullptr);
    // Two requests from opening and two from the retry.
    EXPECT_EQ(sent().size(), 4u);
}

TEST_F(ShopScreenTest, ThePurchaseButtonNeverSendsAnything) {
    // A document that offers every way to buy.
    const Json tempting = shop(Json{{"priceLabel", "1 gold"},
                                    {"available", true},
                                    {"purchasable", true},
                                    {"purchaseUrl", "/shop/buy"},
                                    {"buttonEnabled", true},
                                    {"perks", {"cosmetics"}}});
    open();
    EXPECT_EQ(screen->purchase_button(), nullptr);  // none while loading
    reply("/shop", 200, tempting);
    reply("/me/state", 200, state_with(nullptr));
    // This pointer is good only until the screen is built again, which is why the loop fetches the
    // button anew after each change of language.
    Button* buy = screen->purchase_button();
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->text(), t("shop.coming_soon"));
    // Pressed every way a player or a script could.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(buy->disabled());
        // The button may lie below the visible part. It is scrolled into view, and a frame is run,
        // before its rectangle is read, so that the tap lands on it.
        screen->scroll_view()->ensure_visible(*buy);
        frame();
        const Rect r = buy->global_rect();
        driver.tap({r.x + r.w / 2, r.y + r.h / 2});
        // The tap goes through the input path, while this calls the button directly. Neither may
        // send a request.
        buy->activate();
        driver.advance(0.5, 0.1);
        // Built again in another language: still disabled.
        I18n::instance().set_language(attempt % 2 ? "en" : "ro");
        frame();
        buy = screen->purchase_button();
        ASSERT_NE(buy, nullptr);
    }
    // The loop checks the button at the start of each pass, so the one built after the last change
    // of language is checked here.
    EXPECT_TRUE(buy->disabled());
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /shop", "GET /me/state"}));

    // After failures too.
    screen->queue_free();
    frame();
    open();
    fail("/shop");
    fail("/me/state");
    ASSERT_NE(screen->purchase_button(), nullptr);
    EXPECT_TRUE(screen->purchase_button()->disabled());
    // The log was not cleared in this test, so this covers both screens, the built one and the
    // failed one.
    for (const auto& r : transport.log) EXPECT_EQ(r.method, "GET");
}

TEST_F(ShopScreenTest, TheCrownBobsOverItsSparkles) {
    open_with(shop(Json::object()), state_with(nullptr));
    auto* crown = live("crown");
    auto* sparkles = live<Particles>("crown_sparkles");
    ASSERT_NE(crown, nullptr);
    ASSERT_NE(sparkles, nullptr);
    EXPECT_NEAR(crown->position.y, ShopScreen::CROWN_LOW, 0.5f);
    // Centred across the stage.
    const Rect stage = live("crown_stage")->global_rect(), c = crown->global_rect();
    EXPECT_NEAR(c.x + c.w / 2, stage.x + stage.w / 2, 0.5f);
    // One CROWN_BOB_S takes the crown from its low point to its high point and a second one brings
    // it back, so a full cycle lasts twice that long.
    driver.advance(ShopScreen::CROWN_BOB_S, 0.05);
    EXPECT_NEAR(crown->position.y, ShopScreen::CROWN_HIGH, 0.5f);
    driver.advance(ShopScreen::CROWN_BOB_S, 0.05);
    EXPECT_NEAR(crown->position.y, ShopScreen::CROWN_LOW, 0.5f);
    // Behind the crown, about eighteen sparkles alive, none moving.
    ASSERT_EQ(sparkles->parent(), crown->parent());
    EXPECT_EQ(sparkles->parent()->children().front().get(), sparkles);  // drawn first
    // The count may be off by two, since it depends on which sparkles have just ended or begun at
    // this instant.
    EXPECT_NEAR(static_cast<int>(sparkles->particle_count()), ShopScreen::SPARKLES, 2);
    for (const auto& p : sparkles->particles()) {
        EXPECT_LE(p.position.length(), ShopScreen::SPARKLE_RADIUS + 0.01f);
        EXPECT_EQ(p.velocity, Vec2{});
    }
}

// --- Looks -------------------------------------------------------------------------------

struct Look {
    int w, h;  // the window at full size; without pictures the test uses half
    const char* lang;
};

// Runs the screen tests' set-up once for each window size and language in the list at the end.
class ShopLooks : public ShopScreenTest, public ::testing::WithParamInterface<Look> {
  protected:
    // The window size and the picture tag are set before the base set-up runs, and the theme and
    // language after it. With TW_SHOT_DIR set the window has its full size; otherwise 1080 x 2340
    // becomes 540 x 1170. The tag names the full size either way, such as "_1080x2340_ro".
    void SetUp() override {
        const Look look = GetParam();
        const bool shots = std::getenv("TW_SHOT_DIR");
        window_w = shots ? look.w : look.w / 2;
        window_h = shots ? look.h : look.h / 2;
        shot_tag = "_" + std::to_string(look.w) + "x" + std::to_string(look.h) + "_" + look.lang;
        ShopScreenTest::SetUp();
        MainShell::apply_theme(app);
        I18n::instance().set_language(look.lang);
    }
};

TEST_P(ShopLooks, EveryStateFitsAndCanBeRead) {
    open();
    driver.advance(0.3, 0.1);
    check_look("shop_loading");
    // An empty price brings in the default text, and the sixth perk is one the tables do not know,
    // so both fallbacks are part of the look that is checked.
    reply("/shop", 200,
          shop(Json{{"priceLabel", ""},
                    {"perks",
                     {"scheduledQueue", "detailedReports", "notifications", "cosmetics",
                      "allianceTools", "newPerk"}}}));
    reply("/me/state", 200, state_with({{"level", 12}, {"title", "Viscount"}}));
    driver.advance(0.8, 0.1);
    check_look("shop");
    // The first check sees the top of the page. Scrolling to the end brings the lower part into
    // the window for a check of its own.
    screen->scroll_view()->set_scroll(screen->scroll_view()->max_scroll());
    driver.advance(0.3, 0.1);
    check_look("shop_end");

    screen->queue_free();
    frame();
    open();
    fail("/shop");
    fail("/me/state");
    driver.advance(0.8, 0.1);
    check_look("shop_failed");
}

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// different. Size and language together give that, for example 1080x1920_en.
std::string look_name(const ::testing::TestParamInfo<Look>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" +
           info.param.lang;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopLooks,
                         ::testing::Values(Look{1080, 1920, "en"}, Look{1080, 1920, "ro"},
                                           Look{1080, 2340, "en"}, Look{1080, 2340, "ro"}),
                         look_name);

}  // namespace
}  // namespace tw
