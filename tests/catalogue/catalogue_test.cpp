// Every screen and state of the catalogue, held to the rules of its texts:
// in English and Romanian at both phone sizes, every text a player reads is
// at least the theme's minimum on the phone's screen and stays in its box,
// clear of its neighbours; at every text size the same holds; and in the
// pseudo-language every text came through the tables. Each look renders the
// states once and runs all of its checks on that render. With TW_SHOT_DIR
// set, every render is also written there as a PNG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "tests/catalogue/screen_catalogue.hpp"
#include "tests/catalogue/text_checks.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

using catalogue::Look;

struct Checks {
    bool min_size = false;
    bool boxes = false;
    bool translated = false;
};

struct Case {
    const char* name;
    Look look;
    Checks checks;
};

// Texts the game shows as they are in every language: the language buttons'
// codes, the map's level badges, the loot's resource letters, a report's
// "vs" between two names, the season's phases.
const std::vector<std::string> FIXED_TEXTS = {"EN", "RO",           "Lv ",          "W:",
                                              "S:", "G:",           " vs ",         "Growth & War",
                                              "Central Citadel"};

// Names a look in the test's output by its case name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Catalogue : public testing::TestWithParam<Case> {};

TEST_P(Catalogue, TextsAreReadableAndInTheirBoxes) {
    const Case& c = GetParam();
    std::map<std::string, std::vector<std::string>> found;  // state -> offenders
    std::vector<std::string> seen;
    const char* shots = std::getenv("TW_SHOT_DIR");
    const std::string error = catalogue::render(c.look, [&](const catalogue::Visit& v) {
        seen.push_back(v.state);
        if (shots) {
            EXPECT_TRUE(v.app.save_screenshot(std::string(shots) + "/" + v.state + "_" +
                                              c.look.tag() + ".png"));
        }
        const auto texts = catalogue::shown_texts(v.app);
        EXPECT_FALSE(texts.empty()) << v.state << ": no text at all";
        auto& out = found[v.state];
        if (c.checks.min_size)
            for (auto& line : catalogue::small_texts(texts, palette::MIN_TEXT_SIZE))
                out.push_back("small: " + line);
        if (c.checks.boxes)
            for (auto& line : catalogue::misplaced_texts(texts, Rect({0, 0}, v.app.logical_size())))
                out.push_back(line);
        if (c.checks.translated)
            for (auto& line : catalogue::untranslated_texts(texts, v.server_texts, FIXED_TEXTS))
                out.push_back(line);
    });
    ASSERT_EQ(error, "");
    EXPECT_EQ(seen, catalogue::state_names());
    for (const auto& [state, lines] : found) {
        std::string all;
        for (const auto& l : lines) all += "\n  " + l;
        EXPECT_TRUE(lines.empty()) << state << " at " << c.look.tag() << ":" << all;
    }
}

constexpr Checks READABLE{true, true, false};
constexpr Checks BOXES{false, true, false};
constexpr Checks PSEUDO{false, true, true};

INSTANTIATE_TEST_SUITE_P(
    Looks, Catalogue,
    testing::Values(Case{"en_1920", {1080, 1920, "en", "normal"}, READABLE},
                    Case{"ro_1920", {1080, 1920, "ro", "normal"}, READABLE},
                    Case{"en_2340", {1080, 2340, "en", "normal"}, READABLE},
                    Case{"ro_2340", {1080, 2340, "ro", "normal"}, READABLE},
                    Case{"pseudo_1920", {1080, 1920, "pseudo", "normal"}, PSEUDO},
                    Case{"en_1920_small", {1080, 1920, "en", "small"}, READABLE},
                    Case{"en_1920_large", {1080, 1920, "en", "large"}, BOXES},
                    Case{"en_1920_larger", {1080, 1920, "en", "larger"}, BOXES},
                    Case{"ro_2340_larger", {1080, 2340, "ro", "larger"}, BOXES}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
