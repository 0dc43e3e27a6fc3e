// Every view of the alliance screen in both languages at two portrait sizes —
// loading, the browser with its results, a refused form, the home's members,
// help requests, a chat of 200 messages and the leave question — checked for
// text that runs off the window or is too small to read. With TW_SHOT_DIR set,
// each is also written there as a PNG at full size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "main/main_shell.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/scroll_view.hpp"
#include "tests/modules/alliance/alliance_screen_fixture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

// One run of the suite. Its fields also form the test's name and the end of the picture's file
// name, so two equal entries would collide.
struct Look {
    int w, h;  // the window at full size; tests without pictures use half
    const char* lang;
};

class AllianceViews : public test::AllianceScreenTest, public ::testing::WithParamInterface<Look> {
  protected:
    void SetUp() override {
        // The window size is chosen before the fixture's own SetUp runs, and the theme and
        // language are applied after it, before a test opens the screen. Without TW_SHOT_DIR a
        // 1080 by 1920 look runs in a 540 by 960 window.
        const Look look = GetParam();
        shots = std::getenv("TW_SHOT_DIR");
        window_w = shots ? look.w : look.w / 2;
        window_h = shots ? look.h : look.h / 2;
        AllianceScreenTest::SetUp();
        MainShell::apply_theme(app);
        I18n::instance().set_language(look.lang);
    }

    std::string tag() const {
        // Gives the full size even in a halved window, such as "1080x1920_ro"; only the picture's
        // file name uses it.
        const Look look = GetParam();
        return std::to_string(look.w) + "x" + std::to_string(look.h) + "_" + look.lang;
    }

    // Every shown label and button lies within the window's width and is
    // large enough to read.
    void check(const std::string& what) {
        // Half a second in steps of 0.1 lets layout and short animations settle before anything is
        // measured.
        driver.advance(0.5, 0.1);
        const float width = app.logical_size().x;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(const Node&)> walk = [&](const Node& n) {
            // A hidden node ends the walk for its whole subtree. Nodes queued for deletion may
            // still hang in the tree beside their replacements and are passed over too.
            if (!n.visible() || n.is_queued_for_free()) return;
            const auto* label = dynamic_cast<const Label*>(&n);
            const auto* button = dynamic_cast<const Button*>(&n);
            if (label || button) {
                const auto& c = static_cast<const Control&>(n);
                // Only the left and right edges are checked, since a scrolled list rightly runs
                // past the top and bottom. The half unit allows for rounding.
                Rect r = c.global_rect();
                EXPECT_GE(r.x, -0.5f) << what << ": " << c.name;
                EXPECT_LE(r.right(), width + 0.5f) << what << ": " << c.name;
                float size = label ? label->style().size : button->get_font_size();
                // A control without text still has to lie within the width, but its font size does
                // not matter.
                if (label ? !label->text().empty() : !button->text().empty()) {
                    EXPECT_GE(size, palette::MIN_TEXT_SIZE) << what << ": " << c.name;
                }
            }
            for (auto& k : n.children()) walk(*k);
        };
        // Starting from the layers rather than from the screen takes in whatever is drawn over it.
        for (Layer* l : app.layers()) walk(*l);
        if (shots) {
            EXPECT_TRUE(app.save_screenshot(std::string(shots) + "/alliance_" + what + "_" + tag() +
                                            ".png"));
        }
    }

    // Returns 201 messages: 200 ordinary ones and a hostile one at the end.
    static Json chat_of_200() {
        Json list = Json::array();
        const char* lines[] = {
            "Bună ziua, aliați!",
            "Atacăm tabăra barbarilor de la nord înainte de invazie? Am nevoie de arcași.",
            "🏰🐉 ✔",
            "ok",
            "The quarry needs help, and the walls are at level two only — send stone if you can "
            "spare any before the next wave.",
            "Mulțumesc pentru ajutor la primărie!",
        };
        for (int i = 0; i < 200; ++i) {
            const bool own = i % 4 == 1;
            list.push_back(message(std::to_string(1000 + i), 1'800'000'000'000 + i * 61'000,
                                   own ? "p1" : "p" + std::to_string(2 + i % 3), lines[i % 6],
                                   own ? "Mira" : "Aldric the Bold"));
        }
        // One step later than message 199, so it is the newest and stands at the bottom, where the
        // chat opens. Wide letters strain the wrapping, and the override and control characters
        // the cleaning.
        list.push_back(message("hostile", 1'800'000'000'000 + 200 * 61'000, "p9",
                               std::string(600, 'W') + "\u202e\n\x01", std::string(90, 'N')));
        return list;
    }

    // Null unless TW_SHOT_DIR is set; it decides both the window's size and whether pictures are
    // written.
    const char* shots = nullptr;
};

// One screen is led through its states by answering its requests in turn, so each reply must
// follow the step that sends the request.
TEST_P(AllianceViews, EveryViewFitsAndCanBeRead) {
    open();
    check("loading");
    reply("/me/state", 200, state());
    // The rows mix ordinary data with a name of 70 wide letters, a missing colour and emblem, and
    // values that are neither a colour nor a known emblem.
    reply(
        "/alliances", 200,
        Json{{"alliances",
              {{{"id", "1"},
                {"name", "Ordinul Șoimilor"},
                {"tag", "SOIM"},
                {"bannerColor", "#27ae60"},
                {"emblem", "crown"},
                {"memberCount", 17}},
               {{"id", "2"},
                {"name", "Hawks of Ashford"},
                {"tag", "HWK"},
                {"bannerColor", "#8e44ad"},
                {"emblem", "tower"},
                {"memberCount", 3}},
               {{"id", "3"}, {"name", std::string(70, 'M')}, {"tag", "LONG"}, {"memberCount", 20}},
               {{"id", "4"},
                {"name", "Garda de Fier"},
                {"tag", "GDF"},
                {"bannerColor", "nonsense"},
                {"emblem", "dragon"},
                {"memberCount", 1}}}}});
    check("browser");
    screen->browser()->name_field().set_text("Ordinul Șoimilor");
    // The name passes, but a letter outside ASCII makes the tag invalid. The form is refused
    // without a request, so the next "/alliances" reply can only belong to a search.
    screen->browser()->tag_field().set_text("ș1");
    press("swatch_4");
    press("emblem_swords");
    press("create_button");
    check("form_refused");
    screen->search("nimic");
    reply("/alliances", 200, Json::array());
    check("none_found");

    screen->queue_free();
    driver.advance(3.0, 0.25);  // the refused form's toast has gone
    Json members = Json::array({member("Aldric the Bold", 12'345, "leader"), member("Mira", 9'870),
                                member("Ștefan cel Mare", 1'234'567, "officer"),
                                member(std::string(60, 'X'), 5)});
    // One request for each state of the help button: open to help, the player's own, already full
    // at 5 of 5, and already helped by the player.
    Json requests = Json::array({request("r1", "p7", 2), request("r2", "p1", 0),
                                 request("r3", "p8", 5), request("r4", "p9", 1, 5, true)});
    Json doc = alliance(members, requests);
    doc["name"] = "Ordinul Șoimilor de Argint";
    open_home(doc);
    check("home_members");
    press("tab_help");
    check("home_help");
    press("tab_chat");
    // Opening the chat polls at once, and this answers that poll.
    reply("/alliance/chat", 200, chat_of_200());
    check("home_chat");
    // The chat opened at its newest message, so the oldest ones are measured only after scrolling
    // to the top.
    screen->chat_view()->scroll_view().set_scroll({0, 0});
    check("home_chat_top");
    press("leave_button");
    check("leave_question");
}

// GoogleTest accepts only letters, digits and underscores in these names, hence "1080x1920_en".
std::string look_name(const ::testing::TestParamInfo<Look>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" +
           info.param.lang;
}

// The width stays the same while height and language vary, which makes four runs.
INSTANTIATE_TEST_SUITE_P(Sizes, AllianceViews,
                         ::testing::Values(Look{1080, 1920, "en"}, Look{1080, 1920, "ro"},
                                           Look{1080, 2340, "en"}, Look{1080, 2340, "ro"}),
                         look_name);

}  // namespace
}  // namespace tw
