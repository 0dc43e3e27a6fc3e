#include "modules/battle/army_figures.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tw {
namespace {

using namespace ArmyFigures;

std::map<std::string, int> tally(const std::vector<std::string>& types) {
    std::map<std::string, int> out;
    for (const auto& t : types) ++out[t];
    return out;
}

TEST(ArmyFigures, ShowTheArmysMixInOrderAndNeverMoreThanFourteen) {
    Json hundred{{"spearmen", 50}, {"cavalry", 30}, {"archers", 20}};
    ASSERT_EQ(figure_count(100), 14);
    std::vector<std::string> big = composition(hundred, 14);
    EXPECT_EQ(tally(big),
              (std::map<std::string, int>{{"spearmen", 7}, {"cavalry", 5}, {"archers", 2}}));
    // In order: all spearmen, then all cavalry, then all archers.
    EXPECT_EQ(big.front(), "spearmen");
    EXPECT_EQ(big[7], "cavalry");
    EXPECT_EQ(big.back(), "archers");

    Json ten{{"archers", 5}, {"cavalry", 2}, {"spearmen", 3}};
    ASSERT_EQ(figure_count(10), 10);
    EXPECT_EQ(composition(ten, 10),
              (std::vector<std::string>{"spearmen", "spearmen", "spearmen", "cavalry", "cavalry",
                                        "archers", "archers", "archers", "archers", "archers"}));

    // An empty army, or one of unknown types only after the known ones.
    EXPECT_EQ(figure_count(0), 1);
    EXPECT_EQ(composition(Json::object(), 1), std::vector<std::string>{"spearmen"});
    EXPECT_EQ(composition(Json{{"knights", 2}, {"archers", 2}}, 4),
              (std::vector<std::string>{"archers", "archers", "knights", "knights"}));
    // Absurd armies still give 14 figures in proportion.
    EXPECT_EQ(tally(composition(Json{{"spearmen", 3'000'000'000}, {"cavalry", 1'000'000'000}}, 14)),
              (std::map<std::string, int>{{"spearmen", 11}, {"cavalry", 3}}));
}

TEST(ArmyFigures, ThinningKeepsAFigureWhileAnyTroopIsLeft) {
    struct Case {
        int64_t remaining, total;
        int figures, alive;
    };
    for (auto c : {Case{93, 100, 14, 14}, Case{92, 100, 14, 13}, Case{50, 100, 14, 7},
                   Case{7, 100, 14, 1}, Case{1, 100, 14, 1}, Case{0, 100, 14, 0},
                   // Exact shares are not rounded up: 3 troops of 10 keep 3 of 10 figures.
                   Case{3, 10, 10, 3}, Case{7, 10, 10, 7},
                   // More left than came, or nonsense, stays within the figures.
                   Case{500, 100, 14, 14}, Case{-5, 100, 14, 0}, Case{5, 0, 1, 1},
                   Case{INT64_MAX / 3, INT64_MAX, 14, 5}}) {
        SCOPED_TRACE(std::to_string(c.remaining) + " of " + std::to_string(c.total));
        EXPECT_EQ(figures_alive(c.remaining, c.total, c.figures), c.alive);
    }
}

}  // namespace
}  // namespace tw
