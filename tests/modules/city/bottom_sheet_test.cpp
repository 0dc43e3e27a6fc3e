// The building sheet in a headless portrait window, hosted like the city
// screen hosts it, with the services over a scripted transport: the rules of
// the upgrade section in their order, the effect values, affordability with
// the live balances, the trainer, every command with its busy state, sounds
// and toasts, and the error texts online and offline.

#include "modules/city/bottom_sheet.hpp"

#include <SDL.h>

#include <cmath>

#include "city_services_fixture.hpp"
#include "modules/city/city_screen.hpp"
#include "modules/city/tutorial.hpp"
#include "platform/controls.hpp"
#include "ui/components/num_fmt.hpp"

namespace tw {
namespace {

using test::CityServicesTest;
using test::T0;

constexpr float CONTENT_TOP = 170, CONTENT_BOTTOM = 150;  // the shell's bands

// Hosts one sheet over a scripted transport. A test sets the game state with apply(doc(...)),
// opens the sheet, then reads it by node name or presses its buttons through the driver. An order
// stays pending until the test calls transport.answer or transport.fail, so the busy state can be
// examined for as long as needed.
class BuildingSheetTest : public CityServicesTest {
protected:
    void SetUp() override {
        CityServicesTest::SetUp();
        host = app.root().add<Control>();
        host->name = "city_host";
        // The panel reaches BOTTOM_BLEED below the host's lower edge and slides in from further
        // down; clipping keeps that part out of the band beneath.
        host->clip_contents = true;
        // The anchors span the whole window and the offsets take off the two bands, so the host
        // gets the area that remains between them.
        host->set_anchors(0, 0, 1, 1, 0, CONTENT_TOP, 0, -CONTENT_BOTTOM);
        sheet = host->add<BuildingSheet>();
        done_conn = sheet->action_done.connect([this](const std::string& type) { done.push_back(type); });
        closed_conn = sheet->closed.connect([this] { ++closed; });
    }

    // The rules document with changes for one test (a walls bonus of 5 per
    // level, a fractional unit cost, …).
    void patch_rules(const std::function<void(Json&)>& change) {
        // The change is made on a copy, which is then loaded as text like any rules document. Call
        // this before opening the sheet, so that what it shows is built from the changed rules.
        Json rules = game_data().data();
        change(rules);
        game_data().load_text(rules.dump());
    }

    void open(const std::string& type) {
        sheet->open_for(type);
        // The opening slide is over after 0.35 s, so 0.4 s leaves the panel at rest. Tests that
        // depend on the clock must count this time in.
        run(0.4);
    }

    // Texts of the shown labels of that name in the sheet's content.
    std::vector<std::string> texts(std::string_view name) const {
        std::vector<std::string> out;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            for (auto& c : n.children()) {
                // Skipping a hidden node skips everything below it too, so a visible label inside
                // a hidden part is not reported.
                if (!c->visible() || c->is_queued_for_free()) continue;
                if (auto* l = dynamic_cast<Label*>(c.get()); l && l->name == name) out.push_back(l->text());
                walk(*c);
            }
        };
        walk(sheet->content());
        return out;
    }
    std::string text(std::string_view name) const {
        auto all = texts(name);
        // The marker keeps a missing label apart from a label whose text is empty.
        return all.empty() ? std::string("<none>") : all.front();
    }
    // The shown node of that name in the content (parts being replaced are
    // hidden until they are freed, and skipped).
    template <class T = Control>
    T* part(std::string_view name) const {
        std::function<Node*(const Node&)> walk = [&](const Node& n) -> Node* {
            for (auto& c : n.children()) {
                if (!c->visible() || c->is_queued_for_free()) continue;
                if (c->name == name) return c.get();
                if (Node* found = walk(*c)) return found;
            }
            return nullptr;
        };
        // The search stops at the first node with the name and casts afterwards. A null result
        // therefore means either that no such node is shown or that the first one is of another
        // type.
        return dynamic_cast<T*>(walk(sheet->content()));
    }
    // Lists the requests still waiting for an answer, as method and path. Answered ones are gone
    // from it; transport.sent is the running count of everything sent.
    std::vector<std::string> sent_paths() const {
        std::vector<std::string> out;
        for (auto& p : transport.pending) out.push_back(p.request.method + " " + p.path());
        return out;
    }

    Control* host = nullptr;
    BuildingSheet* sheet = nullptr;
    std::vector<std::string> done;
    int closed = 0;
    Connection done_conn, closed_conn;
};

// --- The upgrade section ------------------------------------------------------------

TEST_F(BuildingSheetTest, UpgradeSectionRulesApplyInTheirOrder) {
    const std::string none = "<none>";
    struct Case {
        const char* what;
        Json buildings;
        const char* type;
        bool help;            // the ask-for-help button
        std::string locked;   // the red locked text
        bool max;             // city.max
        size_t cost_rows;
        std::string action;   // the action button's text, "" when there is none
        bool enabled;
        std::vector<std::string> notes;
    };
    auto b = [](const char* type, int64_t level, std::optional<int64_t> ends = {}) {
        return CityServicesTest::building(type, level, ends);
    };
    const std::string lv4 = I18n::instance().tf("city.upgradeTo", "n", 4);
    // The lumber mill's level 4 waits for the town hall's level 4.
    const std::string cap4 = I18n::instance().tf("city.capReached", "n", 4);
    // Several rows meet two conditions at once to fix which one wins. Walls that are locked while
    // the quarry is being built show only the lock, and a capped lumber mill shows only the cap,
    // without the note about the running construction. The end of a construction is given in
    // milliseconds: 20'000 shows as 20s. The level of 9'000'000'000'000'000'000 still fits a
    // signed 64-bit number, whose limit is about 9.22e18, so it arrives as a real level and must
    // read as the highest one.
    const Case cases[] = {
        {"the building under construction asks for help",
         Json::array({b("townHall", 2), b("quarry", 1, 20'000)}), "quarry", true, "", false, 0, "", false,
         {t("city.underConstruction")}},
        {"another building waits for the running construction",
         Json::array({b("townHall", 2), b("lumberMill", 1), b("quarry", 1, 20'000)}), "lumberMill", false, "", false,
         2, I18n::instance().tf("city.upgradeTo", "n", 2), false,
         {I18n::instance().tf("city.busyWith", {{"b", t("building.quarry")}, {"t", "20s"}})}},
        {"the town hall caps the lumber mill",
         Json::array({b("townHall", 3), b("lumberMill", 3)}), "lumberMill", false, "", false, 2, lv4, false,
         {cap4}},
        {"capped and waiting shows only the cap",
         Json::array({b("townHall", 3), b("lumberMill", 3), b("quarry", 1, 20'000)}), "lumberMill", false, "", false,
         2, lv4, false, {cap4}},
        {"the town hall itself is never capped",
         Json::array({b("townHall", 3), b("lumberMill", 3)}), "townHall", false, "", false, 3, lv4, true, {}},
        {"at its highest level",
         Json::array({b("townHall", 25), b("lumberMill", 25)}), "lumberMill", false, "", true, 0, "", false, {}},
        {"locked, even while another construction runs",
         Json::array({b("townHall", 1), b("quarry", 1, 20'000)}), "walls", false,
         I18n::instance().tf("city.locked", {{"n", 3}, {"now", 1}}), false, 0, "", false, {}},
        {"the lock names the requirement still missing",
         Json::array({b("townHall", 3)}), "walls", false,
         I18n::instance().tf("city.lockedBy", {{"b", t("building.barracks")}, {"n", 1}, {"now", 0}}), false, 0,
         "", false, {}},
        {"not built yet",
         Json::array({b("townHall", 1)}), "lumberMill", false, "", false, 2, t("city.build"), true, {}},
        {"a level beyond the rules is the top level",
         Json::array({b("townHall", 25), b("barracks", 1), b("walls", 9'000'000'000'000'000'000)}), "walls", false,
         "", true, 0, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same sheet stays open through all the rows, so each pass also checks that nothing is
        // left over from the building shown before.
        apply(doc(c.buildings));
        open(c.type);
        EXPECT_EQ(part<Button>("sheet_help") != nullptr, c.help);
        EXPECT_EQ(text("sheet_locked"), c.locked.empty() ? none : c.locked);
        EXPECT_EQ(part("sheet_max") != nullptr, c.max);
        EXPECT_EQ(sheet->cost_rows().size(), c.cost_rows);
        // Without cost rows the whole block is missing, not merely empty.
        EXPECT_EQ(part("sheet_cost") != nullptr, c.cost_rows > 0);
        Button* action = sheet->action_button();
        // An empty action text stands for no button at all; the enabled value of such a row is not
        // looked at.
        ASSERT_EQ(action != nullptr, !c.action.empty());
        if (action) {
            EXPECT_EQ(action->text(), c.action);
            EXPECT_EQ(action->enabled(), c.enabled);
        }
        // The whole list is compared, so an extra note or a changed order fails as well.
        EXPECT_EQ(texts("sheet_note"), c.notes);
    }
}

TEST_F(BuildingSheetTest, CostBlockShowsTheNextLevelsCostAndTime) {
    apply(doc(Json::array({building("townHall", 3), building("lumberMill", 3)})));
    open("townHall");
    // Level 4 of the town hall: 120/100/20 grown by 1.5^3, 10 s grown by 1.6^3.
    EXPECT_EQ(text("cost_wood_amount"), "405");
    // 1.5^3 is 3.375, so 100 stone becomes 337.5 and shows as 338, and 20 gold becomes 67.5 and
    // shows as 68. The time is 10 * 4.096 = 40.96 s, shown as 41s.
    EXPECT_EQ(text("cost_stone_amount"), "338");
    EXPECT_EQ(text("cost_gold_amount"), "68");
    EXPECT_EQ(text("sheet_time"), "41s");
    EXPECT_EQ(text("sheet_title"), "Town Hall");
    EXPECT_EQ(text("sheet_level"), I18n::instance().tf("city.level", "n", 3));

    // A resource that costs nothing at that level is not listed.
    open("lumberMill");
    EXPECT_EQ(sheet->cost_rows().size(), 2u);
    EXPECT_EQ(part("cost_gold"), nullptr);
}

TEST_F(BuildingSheetTest, ALanguageChosenWhileOpenRelabelsTheSheet) {
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    open("lumberMill");
    // The sheet is not opened again after this, so it has to notice the change of language by
    // itself.
    I18n::instance().set_language("ro");
    EXPECT_EQ(text("sheet_title"), t("building.lumberMill"));
    // The expected text is written out because t() alone would agree with the sheet even if
    // neither had changed language.
    EXPECT_EQ(text("sheet_title"), "Joagărul");
    EXPECT_EQ(sheet->action_button()->text(), I18n::instance().tf("city.upgradeTo", "n", 2));
    // I18n is one shared instance, so English is put back for the tests that compare English
    // texts.
    I18n::instance().set_language("en");
    EXPECT_EQ(text("sheet_title"), "Lumber Mill");
}

// --- Effects -------------------------------------------------------------------------

TEST_F(BuildingSheetTest, EffectValueFollowsWhatTheBuildingDoes) {
    // effect_value is static and takes a building's rules directly, so these small pieces replace
    // the full document and no sheet is opened.
    const Json production{{"production", {{"basePerHour", 150}, {"factor", 1.22}}}};
    const Json capacity{{"capacity", {{"basePerResource", 2500}, {"factor", 1.35}}}};
    const Json bonus{{"defenseBonus", {{"perLevel", 5}}}};
    const Json nothing = Json::object();
    struct Case {
        // Only a reference is held, so the Json values above must live as long as the table.
        const Json& def;
        const char* type;
        int64_t level;
        std::string want;
    } cases[] = {
        {production, "lumberMill", 0, "0/hour"},  // producers show 0 before they are built
        {production, "lumberMill", 2, "183/hour"},
        {capacity, "warehouse", 1, "2.5k"},
        {capacity, "warehouse", 0, "0"},
        {bonus, "walls", 2, "+10%"},
        {bonus, "walls", 3, "+15%"},
        {bonus, "walls", -1, "+0%"},
        {nothing, "townHall", 0, "Lv 0"},
        {nothing, "townHall", 4, "Lv 4"},
        {nothing, "barracks", 0, ""},
        {nothing, "barracks", 3, ""},
    };
    // Level 2 of the mill gives 150 * 1.22 = 183, and level 1 would give the plain 150. Walls
    // count levels times 5, with a level below zero taken as zero. The town hall shows its own
    // level, and the barracks gives an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(BuildingSheet::effect_value(c.def, c.type, c.level), c.want) << c.type << " " << c.level;
}

TEST_F(BuildingSheetTest, EffectSectionShowsNowAndNext) {
    // With 5 per level, walls at level 2 give 10% now and 15% next.
    patch_rules([](Json& r) { r["buildings"]["walls"]["defenseBonus"]["perLevel"] = 5; });
    apply(doc(Json::array({building("townHall", 3), building("barracks", 1), building("walls", 2),
                           building("lumberMill", 1)})));
    open("walls");
    EXPECT_EQ(text("sheet_effect_title"), t("city.effect"));
    EXPECT_EQ(text("sheet_effect_now"), t("city.now") + ": +10%");
    EXPECT_EQ(text("sheet_effect_next"), t("city.next") + ": +15%");
    EXPECT_EQ(part<Label>("sheet_effect_next")->color(), BuildingSheet::GOOD);

    open("lumberMill");
    EXPECT_EQ(text("sheet_effect_title"), t("city.production"));
    // At level 1 the growth factor has not been applied yet, so this is the base of 150.
    EXPECT_EQ(text("sheet_effect_now"), t("city.now") + ": 150/hour");

    // The barracks does nothing measurable: no effect section at all.
    open("barracks");
    EXPECT_EQ(part("sheet_effect"), nullptr);
}

// --- Affordability -------------------------------------------------------------------

TEST_F(BuildingSheetTest, UncoveredCostDimsTheButtonUntilTheBalanceGrows) {
    // The lumber mill's first level costs 40 wood and 20 stone; wood grows
    // one unit a second from 39.4, so it is covered from 0.6 s on. The
    // balances tick at 0.25, 0.5, 0.75 s…
    apply(doc(Json::array({building("townHall", 1)}),
              {{"resources", resources(39.4, 500, 0)}, {"production", resources(3600, 0, 0)}}));
    GameState::instance().start_polling();
    open("lumberMill");  // 0.4 s of the clock have passed
    ASSERT_NE(sheet->action_button(), nullptr);
    Label* wood = part<Label>("cost_wood_amount");
    Label* stone = part<Label>("cost_stone_amount");
    ASSERT_TRUE(wood && stone);
    // Colours are set for each resource: 500 stone covers the 20 needed, so only the wood turns
    // red.
    EXPECT_EQ(stone->color(), BuildingSheet::INK);

    EXPECT_EQ(wood->color(), BuildingSheet::DANGER);
    // The tick at 0.5 s still finds it short.
    run(0.15);
    EXPECT_EQ(wood->color(), BuildingSheet::DANGER);
    EXPECT_FLOAT_EQ(sheet->action_button()->opacity, BuildingSheet::UNCOVERED_OPACITY);
    // Dimmed does not mean disabled. The press has to reach the sheet, which answers it with a
    // shake and a toast.
    EXPECT_TRUE(sheet->action_button()->enabled());

    // It says what is missing and when the production covers it.
    EXPECT_EQ(text("sheet_missing"), I18n::instance().tf("city.missing", "list", "1 " + t("resource.wood")) +
                                         " · " + I18n::instance().tf("city.enoughIn", "t", "1s"));

    // The tick at 0.75 s, within a quarter second of being covered, restores it.
    run(0.3);
    // The tick at 0.75 s finds 39.4 + 0.75 = 40.15 wood. The label fetched before the wait is read
    // again, so the test relies on a tick recolouring it in place and not replacing it.
    EXPECT_EQ(wood->color(), BuildingSheet::INK);
    EXPECT_FLOAT_EQ(sheet->action_button()->opacity, 1.f);
    EXPECT_EQ(part("sheet_missing"), nullptr);
}

// What a cost lacks: each short resource with its amount, then the time the
// production needs for the slowest of them, or why it will not come.
TEST_F(BuildingSheetTest, MissingTextSaysWhatAndHowLong) {
    auto amounts = [](double w, double s, double g) {
        ResourceAmounts a;
        a.set("wood", w);
        a.set("stone", s);
        a.set("gold", g);
        return a;
    };
    const I18n& i = I18n::instance();
    // Builds the expected text as the sheet does: the list of short resources, a middle dot, then
    // the time or the reason.
    auto missing = [&](const std::string& list, const std::string& why) {
        return i.tf("city.missing", "list", list) + " · " + why;
    };
    struct Case {
        const char* what;
        ResourceAmounts cost, live, per_hour;
        double capacity;
        std::string expected;
    };
    // 300 wood at 600 an hour and 50 stone at 100 an hour both take half an hour, hence 1800 s.
    // For gold, 80 - 20.5 = 59.5 is rounded up to 60. In the last row 3600 wood an hour would soon
    // bring the 4100 that are short, but a store of 1000 can never hold 5000, so no time is
    // promised.
    const Case cases[] = {
        {"covered", amounts(100, 50, 0), amounts(100, 60, 0), amounts(0, 0, 0), 1000, ""},
        {"two short, the slower decides", amounts(400, 300, 0), amounts(100, 250, 0),
         amounts(600, 100, 0), 1000,
         missing("300 " + t("resource.wood") + ", 50 " + t("resource.stone"), i.tf("city.enoughIn", "t", NumFmt::duration(1800)))},
        {"nothing produced", amounts(0, 0, 80), amounts(0, 0, 20.5), amounts(0, 0, 0), 1000,
         missing("60 " + t("resource.gold"), i.tf("city.noIncome", "r", t("resource.gold")))},
        {"beyond the storage", amounts(5000, 0, 0), amounts(900, 0, 0), amounts(3600, 0, 0), 1000,
         missing("4.1k " + t("resource.wood"), t("city.overStorage"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildingSheet::missing_text(c.cost, c.live, c.per_hour, c.capacity), c.expected) << c.what;
}

TEST_F(BuildingSheetTest, EveryBuildingSaysWhatItIsFor) {
    apply(doc(Json::array({building("townHall", 2), building("barracks", 0)})));
    // The list includes a barracks at level 0 and buildings absent from the state: the description
    // does not depend on having built anything.
    for (const char* type : {"townHall", "lumberMill", "quarry", "warehouse", "goldMine", "barracks", "walls"}) {
        open(type);
        EXPECT_EQ(text("sheet_desc"), t(std::string("city.desc.") + type)) << type;
        // If t() handed back the key for a missing text, the line above would still pass; this one
        // would not.
        EXPECT_NE(text("sheet_desc"), std::string("city.desc.") + type) << type;
    }
}

// The trainer opens at a count the balance pays for, never above the one
// the player chose.
TEST_F(BuildingSheetTest, TrainerOpensAtAnAffordableCount) {
    // Spearmen cost 10 stone each in the rules: 65 stone pays for 6.
    const Json spear = services->game_data().troop("spearmen");
    // The counts below rest on this price, so the test stops here if the rules change it.
    ASSERT_EQ(BuildingSheet::training_cost(spear, 1).get("stone"), 10);
    apply(doc(Json::array({building("townHall", 2), building("barracks", 1)}),
              {{"resources", resources(5000, 65, 5000)}}));
    open("barracks");
    // 65 / 10 leaves 6 whole spearmen, fewer than the 10 a trainer starts with when the balance
    // allows.
    EXPECT_EQ(sheet->train_count(), 6);
    EXPECT_EQ(part("train_missing"), nullptr);
    sheet->close();
    // The closing has to finish first, so that the next open is a new opening and works out the
    // count again.
    run(0.4);
    // Too poor for even one: one, and the sheet says what is missing.
    apply(doc(Json::array({building("townHall", 2), building("barracks", 1)}),
              {{"resources", resources(5000, 4, 5000)}}));
    open("barracks");
    EXPECT_EQ(sheet->train_count(), 1);
    // One spearman costs 10 and 4 are there, so 6 are missing. Only this piece is looked for,
    // because the text goes on with a time or a reason.
    EXPECT_NE(text("train_missing").find("6 " + t("resource.stone")), std::string::npos);
}

TEST_F(BuildingSheetTest, UncoveredBuildShakesToastsAndSendsNothing) {
    apply(doc(Json::array({building("townHall", 1)}), {{"resources", resources(10, 10, 10)}}));
    open("lumberMill");
    // The rest makes sense only for an uncovered cost: 10 wood and 10 stone against the 40 and 20
    // of the first level.
    ASSERT_FLOAT_EQ(sheet->action_button()->opacity, BuildingSheet::UNCOVERED_OPACITY);

    ASSERT_TRUE(driver.press("sheet_action"));
    EXPECT_EQ(transport.sent, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{t("city.notEnough")});
    EXPECT_EQ(count_sound("error"), 1);
    // The panel shakes sideways about its place and comes back to it.
    float furthest = 0;
    // Thirty frames cover the whole shake. The largest distance to either side is kept, because a
    // single frame could catch the panel as it passes its place.
    for (int i = 0; i < 30; ++i) {
        driver.frame();
        furthest = std::max(furthest, std::abs(sheet->panel().position.x));
    }
    // More than 3 tells a real shake from rounding; the small margin on the upper bound allows for
    // float error.
    EXPECT_GT(furthest, 3.f);
    EXPECT_LE(furthest, BuildingSheet::SHAKE_AMOUNT + 0.01f);
    EXPECT_FLOAT_EQ(sheet->panel().position.x, 0.f);
    EXPECT_TRUE(sheet->is_open());
}

// --- Opening, closing and place -------------------------------------------------------

TEST_F(BuildingSheetTest, OpensFromBelowOverTheLowerPartAndClosesByBackButton) {
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    // Called directly instead of through open(), which would run the clock: the lines below need
    // the state before the first frame, with the panel still lowered and transparent.
    sheet->open_for("lumberMill");
    EXPECT_TRUE(sheet->visible());
    EXPECT_EQ(sheet->panel().position.y, BuildingSheet::SLIDE_DISTANCE);
    EXPECT_EQ(sheet->panel().opacity, 0.f);
    EXPECT_EQ(count_sound("switch"), 1);
    // Being registered is what lets the back button reach the sheet; it ends as soon as closing
    // starts.
    EXPECT_TRUE(UI::instance().is_registered(sheet));
    run(0.35);
    EXPECT_EQ(sheet->panel().position, Vec2(0, 0));
    EXPECT_EQ(sheet->panel().opacity, 1.f);

    // It lies on the lower part of the city; above it the city takes taps.
    Rect city = host->global_rect();
    Rect panel = sheet->panel().global_rect();
    // The panel may take at most MAX_HEIGHT_FRACTION of the host's height, so its top must lie
    // below that mark, give or take a pixel.
    EXPECT_GT(panel.y, city.y + city.h * (1 - BuildingSheet::MAX_HEIGHT_FRACTION) - 1);
    EXPECT_NEAR(panel.y + panel.h, city.y + city.h + BuildingSheet::BOTTOM_BLEED, 0.5);
    // The hit is the host itself, so the sheet's own area outside the panel lets touches through
    // to the city.
    EXPECT_EQ(app.hit_test({540, city.y + 200}), host);
    Control* on_panel = app.hit_test({540, panel.y + 40});
    // The touch may land on the panel or on something inside it; both keep it from the city.
    EXPECT_TRUE(on_panel == &sheet->panel() || sheet->panel().is_ancestor_of(on_panel));

    // Closing has two stages. The sheet counts as closed and leaves the register at once, but
    // stays visible while it slides out; the closed signal and the hiding follow between 0.2 and
    // 0.3 s later.
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_FALSE(sheet->is_open());
    EXPECT_FALSE(UI::instance().is_registered(sheet));
    EXPECT_EQ(count_sound("switch"), 2);
    run(0.2);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(sheet->visible());
    run(0.1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sheet->visible());
    sheet->close();  // not open: nothing happens
    EXPECT_EQ(count_sound("switch"), 2);
}

TEST_F(BuildingSheetTest, ReopeningWhileClosingStaysOpen) {
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    open("lumberMill");
    sheet->close();
    run(0.1);
    // This comes 0.1 s into the closing slide. The end of that slide must no longer hide the sheet
    // or emit closed, and the half second that follows outlasts it.
    sheet->open_for("quarry");
    run(0.5);
    EXPECT_TRUE(sheet->is_open());
    EXPECT_TRUE(sheet->visible());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(text("sheet_title"), "Quarry");
    EXPECT_EQ(sheet->panel().position, Vec2(0, 0));
}

// --- Trainer -------------------------------------------------------------------------

TEST_F(BuildingSheetTest, TrainingCostDropsFractionsOfTheUnitCost) {
    patch_rules([](Json& r) { r["troops"]["spearmen"]["cost"] = {{"wood", 30.7}, {"stone", 0}, {"gold", 1.9}}; });
    // The fraction goes before the multiplication: 30.7 counts as 30 and makes 600 for twenty,
    // where 30.7 * 20 would make 614. Gold of 1.9 counts as 1 and makes 20.
    EXPECT_EQ(BuildingSheet::training_cost(game_data().troop("spearmen"), 20), (ResourceAmounts{600, 0, 20}));

    struct Case {
        double wood;
        bool sent;
    } cases[] = {{599.5, false}, {600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wood);
        transport.pending.clear();
        apply(doc(Json::array({building("townHall", 2), building("barracks", 1)}),
                  {{"resources", resources(c.wood, 0, 100)}}));
        open("barracks");
        // The trainer starts at 10 at most, so the twenty of this test must be set by hand, even
        // where the balance does not pay for them.
        part<Slider>("train_slider")->set_value(20);
        EXPECT_EQ(sheet->train_count(), 20);
        EXPECT_EQ(text("train_count"), "20");
        EXPECT_EQ(text("train_cost_wood"), "600");
        EXPECT_EQ(text("train_cost_gold"), "20");
        // A resource that costs nothing gets no label, as in the cost block for upgrades.
        EXPECT_EQ(part("train_cost_stone"), nullptr);
        EXPECT_EQ(part<Label>("train_cost_wood")->color(),
                  c.sent ? BuildingSheet::INK : BuildingSheet::DANGER);
        ASSERT_TRUE(driver.press("train_button"));
        ASSERT_EQ(transport.pending.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent_paths().front(), "POST /city/train");
            EXPECT_EQ(transport.pending.front().body(), (Json{{"troop", "spearmen"}, {"count", 20}}));
        } else {
            EXPECT_EQ(toasts().back(), t("city.notEnough"));
        }
        transport.pending.clear();
        sheet->close();
        run(0.3);
        // The sheet was left busy by the unanswered order; a fresh one is
        // made for the next case.
        host->clear_children();
        // The pointer has to move to the new sheet because every helper reads through it. The
        // handlers for action_done and closed were connected to the first sheet only, so done and
        // closed do not follow this one.
        sheet = host->add<BuildingSheet>();
    }
}

TEST_F(BuildingSheetTest, TrainerRemembersTroopAndCountAcrossOpenings) {
    apply(doc(Json::array({building("townHall", 2), building("barracks", 1)})));
    open("barracks");
    EXPECT_EQ(sheet->selected_troop(), "spearmen");
    EXPECT_EQ(sheet->train_count(), 10);
    EXPECT_TRUE(part<Button>("troop_spearmen")->is_pressed());
    EXPECT_DOUBLE_EQ(part<Slider>("train_slider")->value(), 10);

    ASSERT_TRUE(driver.press("troop_cavalry"));
    // A finger dragged along the slider (inside the sheet's scroll view) sets the count.
    Rect track = part<Slider>("train_slider")->global_rect();
    // The drag ends 40 units beyond the right end of the track, so the value has to stop at the
    // maximum of 50.
    driver.drag({track.x + 30, track.y + track.h / 2}, {track.x + track.w + 40, track.y + track.h / 2});
    EXPECT_EQ(sheet->train_count(), BuildingSheet::TRAIN_MAX);
    EXPECT_EQ(text("train_count"), "50");
    part<Slider>("train_slider")->set_value(25);
    // Pressing the chosen troop again keeps it chosen.
    ASSERT_TRUE(driver.press("troop_cavalry"));
    sheet->close();
    run(0.4);
    open("barracks");
    EXPECT_EQ(sheet->selected_troop(), "cavalry");
    // Opening lowers a count the balance cannot pay for. The state used here must therefore cover
    // 25 cavalry, 1000 wood and 625 gold, for the remembered count to return unchanged.
    EXPECT_EQ(sheet->train_count(), 25);
    for (const char* troop : BuildingSheet::TROOPS)
        EXPECT_EQ(part<Button>(std::string("troop_") + troop)->is_pressed(), std::string(troop) == "cavalry") << troop;
    EXPECT_DOUBLE_EQ(part<Slider>("train_slider")->value(), 25);
    EXPECT_EQ(text("train_count"), "25");
    // Cavalry: 40 wood and 25 gold each.
    EXPECT_EQ(text("train_cost_wood"), "1.0k");
    EXPECT_EQ(text("train_cost_gold"), "625");
}

TEST_F(BuildingSheetTest, TrainerOnlyAtABuiltBarracksAndListsTheQueue) {
    // The barracks is in the list but at level 0: the level decides, not the entry.
    apply(doc(Json::array({building("townHall", 2), building("barracks", 0)})));
    open("barracks");
    EXPECT_EQ(part("sheet_trainer"), nullptr);

    // The entry that is no object is passed over, and 2.9 archers count as 2.
    Json queue = Json::array({{{"troop", "spearmen"}, {"count", 5}}, "junk", {{"troop", "archers"}, {"count", 2.9}}});
    apply(doc(Json::array({building("townHall", 2), building("barracks", 1)}), {{"trainingQueue", queue}}));
    open("barracks");
    EXPECT_NE(part("sheet_trainer"), nullptr);
    EXPECT_EQ(text("train_queue"), t("city.queue") + ": 5 Spearmen, 2 Archers");
}

// --- Commands ------------------------------------------------------------------------

TEST_F(BuildingSheetTest, AcceptedBuildRefreshesAnnouncesAndCloses) {
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    open("lumberMill");
    ASSERT_TRUE(driver.press("sheet_action"));
    ASSERT_EQ(sent_paths(), std::vector<std::string>{"POST /city/build"});
    // The order names only the building; the level is not part of it.
    EXPECT_EQ(transport.pending.front().body(), (Json{{"building", "lumberMill"}}));

    // While the order is on its way every button is locked, the close button too.
    EXPECT_TRUE(sheet->busy());
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(sheet->buttons().empty());
    for (BaseButton* b : sheet->buttons()) EXPECT_TRUE(b->disabled()) << b->name;
    EXPECT_FALSE(driver.press("sheet_action"));
    part<Button>("sheet_action")->activate();  // even a direct press does nothing
    // Neither the press through the driver nor the direct call sent a second order, so the sheet
    // itself guards against doubles and does not rely on the locked look alone.
    EXPECT_EQ(transport.sent, 1);

    transport.answer(200, R"({"ok":true})");
    // The busy state ends with the answer to the order; it does not wait for the refresh that
    // follows.
    EXPECT_FALSE(sheet->busy());
    EXPECT_EQ(count_sound("confirm"), 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{t("city.started")});
    // The state is fetched and waited for before the sheet reports and closes.
    ASSERT_EQ(sent_paths(), std::vector<std::string>{"GET /me/state"});
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(sheet->is_open());
    // Only with this second answer does the sheet announce the building and start to close. The
    // closed signal comes after the slide.
    transport.answer(200, doc(Json::array({building("townHall", 2), building("lumberMill", 1, 30'000)})).dump());
    EXPECT_EQ(done, std::vector<std::string>{"lumberMill"});
    EXPECT_FALSE(sheet->is_open());
    run(0.3);
    EXPECT_EQ(closed, 1);
}

TEST_F(BuildingSheetTest, AcceptedTrainingRefreshesAndStaysOpenWithTheQueue) {
    apply(doc(Json::array({building("townHall", 2), building("barracks", 1)})));
    open("barracks");
    ASSERT_TRUE(driver.press("train_button"));
    // An empty JSON object is enough for an accepted training.
    transport.answer(200, "{}");
    EXPECT_EQ(toasts(), std::vector<std::string>{t("city.trained")});
    ASSERT_EQ(sent_paths(), std::vector<std::string>{"GET /me/state"});
    transport.answer(200, doc(Json::array({building("townHall", 2), building("barracks", 1)}),
                              {{"trainingQueue", Json::array({{{"troop", "spearmen"}, {"count", 10}}})}})
                              .dump());
    EXPECT_EQ(done, std::vector<std::string>{"barracks"});
    run(0.3);
    // Unlike a build, training leaves the sheet open, so more can be ordered. The queue shown
    // below comes from the fetched state, not from the order.
    EXPECT_TRUE(sheet->is_open());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(text("train_queue"), t("city.queue") + ": 10 Spearmen");
    // The sheet must unlock every button after the refresh, or it would stay open but useless.
    for (BaseButton* b : sheet->buttons()) EXPECT_TRUE(b->enabled()) << b->name;
}

TEST_F(BuildingSheetTest, FailedCommandsToastTheErrorTextOnlineAndOffline) {
    struct Case {
        const char* what;
        int status;  // 0: no answer
        HttpFailure failure;
        std::string body;
        std::string want;
    } cases[] = {
        {"no text of the server's, online", 500, HttpFailure::None, "",
         I18n::instance().tf("net.serverError", "n", 500)},
        // A success needs the confirmation it asked for, not any 200.
        {"a 200 HTML page", 200, HttpFailure::None, "<html><body>Welcome</body></html>",
         t("net.badAnswer")},
        {"a 200 error report", 200, HttpFailure::None, R"({"error":"the works are closed"})",
         "the works are closed"},
        {"the server's reason", 409, HttpFailure::None, R"({"error":"Another construction is running"})",
         "Another construction is running"},
        {"no answer: offline", 0, HttpFailure::Connect, "", "Connection lost"},
        {"cut off mid-answer: offline", 0, HttpFailure::Dropped, "", "Connection lost"},
    };
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    open("lumberMill");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sounds add up over the passes, so each one compares with the count taken just before its
        // press.
        int errors = count_sound("error");
        // The press succeeds only if the failure before it unlocked the button, so from the second
        // pass on this also checks that another try is possible.
        ASSERT_TRUE(driver.press("sheet_action"));
        // Status 0 stands for a request that never got a complete answer, which the transport
        // reports as a failure of the given kind.
        if (c.status) transport.answer(c.status, c.body);
        else transport.fail(c.failure);
        EXPECT_EQ(toasts().back(), c.want);
        EXPECT_EQ(count_sound("error"), errors + 1);
        // No refresh; the sheet stays open, rebuilt, ready for another try.
        EXPECT_TRUE(transport.pending.empty());
        EXPECT_TRUE(sheet->is_open());
        EXPECT_TRUE(sheet->action_button()->enabled());
        // Gives the rebuilt parts a few frames to settle before the next press.
        run(0.1);
    }
    EXPECT_TRUE(done.empty());
}

TEST_F(BuildingSheetTest, ErrorTextRule) {
    struct Case {
        std::string error;
        bool online;
        std::string want;
    } cases[] = {
        {"", true, ""},
        {"", false, "Connection lost"},
        {"http_502", true, "http_502"},
        {"http_502", false, "Connection lost"},
        {"network:4", false, "Connection lost"},
        {"Not enough stone", false, "Not enough stone"},
        {"request_failed:1", false, "request_failed:1"},
    };
    // Online, an error passes unchanged. Offline, an empty text and the http_ and network: codes
    // become the connection message, while a readable reason such as Not enough stone is kept.
    // request_failed:1 is not among the replaced codes and stays as it is.
    for (const Case& c : cases)
        EXPECT_EQ(BuildingSheet::error_text(c.error, c.online), c.want) << c.error << " " << c.online;
}

TEST_F(BuildingSheetTest, HelpIsAskedOnlyInsideAnAlliance) {
    // The quarry is still being built, which is the state that brings up the help button.
    Json under_way = Json::array({building("townHall", 2), building("quarry", 1, 60'000)});
    apply(doc(under_way));
    open("quarry");
    ASSERT_TRUE(driver.press("sheet_help"));
    // Without an alliance the sheet answers by itself and the server is not asked.
    EXPECT_EQ(transport.sent, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{t("city.helpNeedAlliance")});
    auto* toast = dynamic_cast<PanelContainer*>(UI::instance().toasts().back());
    ASSERT_NE(toast, nullptr);
    // The colour shows that this is a hint and not an error.
    EXPECT_EQ(toast->style().bg, UI::toast_color(UI::KIND_INFO));

    // The alliance belongs to the player and goes in the third argument; the second holds fields
    // of the city and stays empty.
    apply(doc(under_way, Json::object(), {{"allianceId", "a1"}}));
    open("quarry");
    ASSERT_TRUE(driver.press("sheet_help"));
    ASSERT_EQ(sent_paths(), std::vector<std::string>{"POST /alliance/help-request"});
    EXPECT_EQ(transport.pending.front().body(), (Json{{"building", "quarry"}}));
    EXPECT_TRUE(sheet->busy());
    transport.answer(200, "{}");
    EXPECT_EQ(count_sound("confirm"), 1);
    EXPECT_EQ(toasts().back(), t("city.helpSent"));
    // No refresh and no announcement for a call for help.
    EXPECT_TRUE(transport.pending.empty());
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(sheet->is_open());
}

TEST_F(BuildingSheetTest, AReplyAfterClosingEndsTheBusyStateUnseen) {
    apply(doc(Json::array({building("townHall", 2), building("lumberMill", 1)})));
    open("lumberMill");
    ASSERT_TRUE(driver.press("sheet_action"));
    // Back still closes the sheet while the order is on its way.
    EXPECT_TRUE(UI::instance().handle_back());
    run(0.3);
    EXPECT_FALSE(sheet->visible());
    // The reply finds the sheet hidden. It has to end the busy state, or the next opening would
    // show locked buttons, but it must not bring the sheet back into view.
    transport.answer(409, R"({"error":"busy"})");
    EXPECT_FALSE(sheet->busy());
    EXPECT_FALSE(sheet->visible());
    open("lumberMill");
    EXPECT_TRUE(sheet->action_button()->enabled());
}

// --- Pictures ------------------------------------------------------------------------

void expect_rgb(Uint32 got, Uint32 want) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xff), static_cast<int>((want >> shift) & 0xff), 2)
            << std::hex << got << " vs " << want;
}

// A backdrop standing in for the city, to see the panel against.
struct Backdrop : Control {
    void draw(Canvas& c) override {
        // This is the colour the picture test expects above the panel. The discs start at 10 from
        // the left and 270 from the top, clear of the pixel sampled at 5, 5 within the host.
        c.fill_rect({{0, 0}, size()}, Color::hex("#8db25a"));
        for (int i = 0; i < 12; ++i) c.disc({90.f * i + 40, 300.f + 40 * (i % 3)}, 30, Color::hex("#6f9646"));
    }
};

class BuildingSheetPictureTest : public BuildingSheetTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the size is set by the time the
    // window is made. At 1080 by 1920 the tests below use layout coordinates directly as pixel
    // positions.
    BuildingSheetPictureTest() { window_w = 1080, window_h = 1920; }
};

TEST_F(BuildingSheetPictureTest, RendersAsAParchmentPanelOnThePhone) {
    auto* back = host->add<Backdrop>();
    back->set_full_rect();
    // Added after the sheet, the backdrop would be drawn over it; as the first child it lies
    // beneath.
    host->move_child(back, 0);
    struct Shot {
        const char* type;
        Json buildings;
        Json city;
    } shots[] = {
        {"lumberMill", Json::array({building("townHall", 3), building("lumberMill", 3)}),
         {{"resources", resources(300, 40, 0)}}},
        {"barracks", Json::array({building("townHall", 2), building("barracks", 1)}),
         {{"trainingQueue", Json::array({{{"troop", "archers"}, {"count", 12}}})}}},
        {"quarry", Json::array({building("townHall", 2), building("quarry", 1, 95'000)}), Json::object()},
        {"goldMine", Json::array({building("townHall", 2), building("quarry", 1)}),
         {{"resources", resources(50, 500, 0)}}},
        {"walls", Json::array({building("townHall", 1)}), Json::object()},
    };
    // The folder and the file names are fixed, so a new run overwrites the pictures of the last
    // one.
    auto out = std::filesystem::temp_directory_path() / "tw_shots";
    std::filesystem::create_directories(out);
    for (const Shot& s : shots) {
        apply(doc(s.buildings, s.city));
        open(s.type);
        run(0.1);
        std::string path = (out / (std::string("sheet_") + s.type + ".png")).string();
        ASSERT_TRUE(app.save_screenshot(path)) << path;
        std::printf("[ picture  ] %s\n", path.c_str());

        // The panel's face is the parchment colour; the city above is untouched.
        Rect p = sheet->panel().global_rect();
        Uint32 px = 0;
        // The sample lies 12 pixels in from the panel's left edge and 12 above the host's lower
        // edge. The bleed is subtracted because that strip is clipped and would show no parchment.
        SDL_Rect r{static_cast<int>(p.x + 12), static_cast<int>(p.y + p.h - BuildingSheet::BOTTOM_BLEED - 12), 1, 1};
        // One pixel of ARGB8888 is 4 bytes, which is also the length of the row being read.
        ASSERT_EQ(SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0);
        expect_rgb(px, 0xf6ecd4);
        // Five pixels below the upper band only the backdrop is drawn, so a change here would mean
        // that the sheet tints or covers the city.
        r = {5, static_cast<int>(CONTENT_TOP + 5), 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0);
        expect_rgb(px, 0x8db25a);
    }
}

TEST_F(BuildingSheetPictureTest, OpenInsideTheCityScreen) {
    // The sheet of this fixture goes; the city screen brings its own, and the tutorial.
    host->clear_children();
    // The helpers that read the content go through this pointer, so they cannot be used in this
    // test; the screen's own sheet is reached through screen->sheet().
    sheet = nullptr;
    Json buildings = Json::array({building("townHall", 3), building("lumberMill", 3), building("quarry", 2, 40'000),
                                  building("warehouse", 1), building("barracks", 1)});
    // The player's tutorialStep of 4 is what the tutorial is expected to pick up below.
    apply(doc(buildings, {{"resources", resources(900, 150, 60)}}, {{"tutorialStep", 4}}));
    auto* screen = host->add<CityScreen>();
    screen->set_full_rect();
    run(0.5);
    screen->sheet().open_for("barracks");
    run(0.6);
    auto out = std::filesystem::temp_directory_path() / "tw_shots";
    std::filesystem::create_directories(out);
    std::string path = (out / "city_sheet_barracks.png").string();
    ASSERT_TRUE(app.save_screenshot(path));
    std::printf("[ picture  ] %s\n", path.c_str());
    // The next line reads through the pointer, so a screen without a tutorial must stop the test
    // here.
    ASSERT_NE(screen->tutorial(), nullptr);
    EXPECT_EQ(screen->tutorial()->step(), 4);
    // The sheet leaves the city's upper part to the city.
    EXPECT_GT(screen->sheet().panel().global_rect().y, CONTENT_TOP + 1600 * (1 - BuildingSheet::MAX_HEIGHT_FRACTION) - 1);
}

}  // namespace
}  // namespace tw
