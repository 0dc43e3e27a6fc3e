// The three panels over the map, headless with the application's services:
// the tile card's lines and attack button, the troop picker's selection rule,
// error line and busy state, and the rows of the reports list.

#include <gtest/gtest.h>

#include "modules/map/reports_panel.hpp"
#include "modules/map/tile_info_card.hpp"
#include "modules/map/troop_picker.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/slider.hpp"
#include "tests/modules/city/city_services_fixture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

class MapPanelsTest : public test::CityServicesTest {
  protected:
    // Fills in only the kind and a tile, so that each test sets just the fields it is about and
    // the rest keep the defaults of MapEntity.
    static MapEntity entity(const char* kind) {
        MapEntity e;
        e.kind = kind;
        e.x = 4;
        e.y = 5;
        return e;
    }
};

// One card is refilled several times here, which also shows that nothing of the earlier entity
// lingers in its title, lines or button.
TEST_F(MapPanelsTest, TheCardDescribesTheEntity) {
    auto* card = app.root().add<TileInfoCard>();
    MapEntity camp = entity("camp");
    camp.level = 3;
    camp.name = "Barbarian Camp";
    camp.has_name = true;
    card->show_for(camp, true);
    // Lets the opening motion finish; the panel's left edge is compared with its resting margin
    // below.
    run(0.4);
    EXPECT_EQ(card->title().text(), "Barbarian Camp");
    EXPECT_EQ(card->lines().text(), t("map.level") + " 3\n" + t("map.barbarianCamp"));
    EXPECT_TRUE(card->attack_button().visible());
    EXPECT_TRUE(UI::instance().is_registered(card));
    EXPECT_GE(card->panel().size().y, TileInfoCard::MIN_HEIGHT);
    EXPECT_NEAR(card->panel().global_rect().x, TileInfoCard::MARGIN, 0.5);

    MapEntity city = entity("city");
    card->show_for(city, false);
    // The name stays empty and has_name is false, so the title falls back to the translated word
    // for unknown.
    EXPECT_EQ(card->title().text(), t("map.unknown"));
    EXPECT_EQ(card->lines().text(), t("map.level") + " 1");  // no owner, no tag
    EXPECT_FALSE(card->attack_button().visible());
    city.owner = "Mira";
    city.alliance_tag = "ABC";
    city.power = 1200;
    card->show_for(city, true);
    // Owner and power add their lines only once they are set, and the tag joins the owner's line
    // in brackets. The order of the lines is part of the check.
    EXPECT_EQ(card->lines().text(), t("map.level") + " 1\n" + t("map.owner") + " Mira [ABC]\n" +
                                        t("map.power") + " 1200");

    // Attack: a pop, then the entity the card was last filled with.
    std::vector<std::string> attacked;
    // The connection is tied to the card's lifetime because the lambda refers to a local vector.
    card->attack_pressed.connect(card->lifetime(),
                                 [&](const MapEntity& e) { attacked.push_back(e.owner); });
    card->attack_button().activate();
    // The signal follows the button's pop, so time has to pass before the result is read.
    run(0.3);
    EXPECT_EQ(attacked, (std::vector<std::string>{"Mira"}));

    // The back button hides it; it leaves the stack at once and hides after its fade.
    int closed = 0;
    card->closed.connect(card->lifetime(), [&] { ++closed; });
    EXPECT_TRUE(UI::instance().handle_back());
    EXPECT_FALSE(UI::instance().is_registered(card));
    EXPECT_TRUE(card->visible());
    run(0.3);
    EXPECT_FALSE(card->visible());
    // Counted after the fade, so that a second signal at its end would be noticed too.
    EXPECT_EQ(closed, 1);
}

// The march button follows two conditions: at least one troop is chosen and the picker is not
// busy. The steps below change one condition at a time, on the same picker, so their order
// matters.
TEST_F(MapPanelsTest, ThePickersSelectionRule) {
    auto* picker = app.root().add<TroopPicker>();
    // The target's name, the troops at home by kind, and the travel time in seconds. Two kinds
    // have none at home, which gives sliders whose maximum is zero.
    picker->setup("Barbarian Camp", {5, 0, 0}, 14);
    picker->show();
    run(0.1);
    EXPECT_EQ(picker->title().text(), t("map.attackTitle") + " Barbarian Camp");
    EXPECT_EQ(picker->travel().text(), t("map.travelTime") + " ~14s");
    const double maxes[] = {5, 0, 0};
    const char* texts[] = {"0 / 5", "0 / 0", "0 / 0"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(picker->slider(i).max_value(), maxes[i]);
        EXPECT_EQ(picker->slider(i).value(), 0);
        EXPECT_EQ(picker->value_label(i).text(), texts[i]);
    }
    Button& march = picker->confirm_button();
    EXPECT_TRUE(march.disabled());
    EXPECT_FLOAT_EQ(march.opacity, TroopPicker::DISABLED_OPACITY);
    // Ending a busy state does not enable it while nothing is chosen.
    picker->set_busy(true);
    EXPECT_EQ(march.text(), t("map.marching"));
    picker->set_busy(false);
    EXPECT_EQ(march.text(), t("map.march"));
    EXPECT_TRUE(march.disabled());

    // Shown while nothing is chosen, so the error can be seen to go away when the slider moves to
    // 3 and the choice becomes valid.
    picker->show_error("not enough troops at home");
    EXPECT_TRUE(picker->error_label().visible());
    picker->slider(0).set_value(3);
    EXPECT_EQ(picker->value_label(0).text(), "3 / 5");
    EXPECT_FALSE(march.disabled());
    EXPECT_FLOAT_EQ(march.opacity, 1);
    EXPECT_FALSE(picker->error_label().visible());
    // 9 is above the 5 at home and is cut to 5, so the label never promises troops that are not
    // there.
    picker->slider(0).set_value(9);  // within what is at home
    EXPECT_EQ(picker->value_label(0).text(), "5 / 5");
    // Going back to zero disables the button again: it follows the current sum, not whether a
    // slider was ever touched.
    picker->slider(0).set_value(0);
    EXPECT_TRUE(march.disabled());
    picker->show_error("again");
    picker->set_busy(true);
    EXPECT_TRUE(march.disabled());
    // The error stays across a new setup until the choice can be sent.
    picker->set_busy(false);
    // The new setup brings new maxima but chooses nothing, so the old error has no reason to clear
    // yet.
    picker->setup("Citadel", {2, 2, 2}, 60);
    EXPECT_TRUE(picker->error_label().visible());

    std::vector<TroopArray> sent;
    picker->confirmed.connect(picker->lifetime(), [&](const TroopArray& a) { sent.push_back(a); });
    picker->slider(1).set_value(2);
    picker->slider(2).set_value(1);
    // The army is sent after the button's pop, hence the run before the check.
    march.activate();
    run(0.3);
    ASSERT_EQ(sent.size(), 1u);
    // Amounts come in slider order, and an untouched kind is sent as 0 rather than left out.
    EXPECT_EQ(sent[0], (TroopArray{0, 2, 1}));
    int cancels = 0;
    picker->cancelled.connect(picker->lifetime(), [&] { ++cancels; });
    picker->cancel_button().activate();
    // Read with no time passed in between: cancelling reports at once, unlike the march button.
    EXPECT_EQ(cancels, 1);
}

// The text of a row is built by a static function, so its wording is checked first without a
// panel; the panel is then taken through empty, filled and message states.
TEST_F(MapPanelsTest, ReportRowsTellOutcomeKindTargetAndLoot) {
    ReportRow won;
    won.id = "7";
    won.win = true;
    won.kind = "attack";
    won.target_name = "Barbarian Camp";
    won.wood = 120;
    won.gold = 35;
    // The leading dot marks an unread report. Stone was never set and still shows as S:0, so the
    // loot line has all three amounts.
    EXPECT_EQ(ReportsPanel::row_text(won), "● [" + t("battle.victory") + "] " + t("report.attack") +
                                               "  Barbarian Camp\n" + t("battle.loot") +
                                               " W:120 S:0 G:35");
    ReportRow lost;
    lost.read = true;
    lost.kind = "defense";
    lost.defender = "Mira";
    // No dot, since this one is read. The attacker has no name and shows as a question mark; a
    // defense names both sides where an attack names its target.
    EXPECT_EQ(ReportsPanel::row_text(lost), "[" + t("battle.defeat") + "] " + t("report.defense") +
                                                "  ? vs Mira\n" + t("battle.loot") +
                                                " W:0 S:0 G:0");
    ReportRow odd = lost;
    odd.kind = "duel";  // a kind the tables do not know shows as it came
    EXPECT_NE(ReportsPanel::row_text(odd).find("] duel  "), std::string::npos);

    auto* panel = app.root().add<ReportsPanel>();
    // Populating with nothing is what brings up the empty label, here before the panel slides in.
    panel->populate({});
    panel->slide_in();
    run(0.4);
    EXPECT_TRUE(panel->empty_label().visible());
    EXPECT_EQ(panel->empty_label().text(), t("map.noReports"));
    EXPECT_NEAR(panel->panel().global_rect().y, ReportsPanel::TOP, 0.5);

    panel->populate({won, lost});
    // Gives the new rows a layout pass before their height is measured.
    run(0.1);
    EXPECT_FALSE(panel->empty_label().visible());
    // Stops the test here if the rows are missing, since the lines below index into them.
    ASSERT_EQ(panel->row_count(), 2u);
    EXPECT_GE(panel->row(0).size().y, ReportsPanel::ROW_HEIGHT);
    EXPECT_EQ(panel->row(0).current_text_color(), palette::map::VICTORY);
    EXPECT_EQ(panel->row(1).current_text_color(), palette::map::DEFEAT);
    std::vector<std::string> chosen;
    panel->report_selected.connect(panel->lifetime(),
                                   [&](const std::string& id) { chosen.push_back(id); });
    panel->row(0).activate();
    EXPECT_EQ(chosen, (std::vector<std::string>{"7"}));

    // A message replaces the rows and borrows the empty label, so a failed load does not read as a
    // list with no reports.
    panel->show_message(t("map.reportsFailed"));
    EXPECT_EQ(panel->row_count(), 0u);
    EXPECT_EQ(panel->empty_label().text(), t("map.reportsFailed"));
}

}  // namespace
}  // namespace tw
