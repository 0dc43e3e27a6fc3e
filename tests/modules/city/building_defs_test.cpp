/*
 * Checks the static city tables against each other: the order list, the record looked up by type,
 * the decor list and the image paths. The loops run over the tables themselves, so a new entry is
 * covered without a change here. Single literals, such as the barracks' place, pin chosen entries.
 */
#include "modules/city/building_defs.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tw {
namespace {

using namespace CityDefs;

TEST(CityDefs, OrderHoldsEveryDefinedTypeOnce) {
    // A set drops repeats, so equal sizes mean that no type is listed twice.
    std::set<std::string_view> seen(ORDER.begin(), ORDER.end());
    EXPECT_EQ(seen.size(), ORDER.size());
    EXPECT_EQ(ORDER.front(), "townHall");
    EXPECT_EQ(ORDER.back(), "walls");
    for (size_t i = 0; i < ORDER.size(); ++i) {
        EXPECT_TRUE(has(ORDER[i])) << ORDER[i];
        EXPECT_EQ(def(ORDER[i]).type, ORDER[i]);
        // DEFS and ORDER run in parallel: index i must name the same building in both.
        EXPECT_EQ(DEFS[i].type, ORDER[i]);
    }
}

TEST(CityDefs, UnknownTypeGivesAnEmptyRecord) {
    // "TownHall" differs from a defined type only in case, so the lookup must be case-sensitive.
    for (std::string_view t : {"castle", "", "TownHall"}) {
        EXPECT_FALSE(has(t)) << t;
        EXPECT_TRUE(def(t).sprite.empty()) << t;
        EXPECT_EQ(def(t).pos, WPoint{});
        EXPECT_FALSE(def(t).smoke || def(t).flag);
    }
}

TEST(CityDefs, OnlyTheGoldMineIsTinted) {
    EXPECT_EQ(def("goldMine").tint, (Color{1.0f, 0.86f, 0.45f, 1}));
    for (const auto& d : DEFS) {
        if (d.type != "goldMine") {
            EXPECT_EQ(d.tint, WHITE) << d.type;
        }
    }
    EXPECT_TRUE(def("townHall").smoke && def("townHall").flag);
    EXPECT_TRUE(!def("walls").smoke && def("walls").flag);
    EXPECT_EQ(def("barracks").pos, (WPoint{640, 1160}));
}

TEST(CityDefs, PathsLieInTheirFoldersAndPlacesInTheWorld) {
    auto starts = [](std::string_view s, std::string_view prefix) {
        // substr stops at the end of a shorter string, which then compares unequal.
        return s.substr(0, prefix.size()) == prefix;
    };
    EXPECT_EQ(GRASS_TILE, std::string(TILE) + "medievalTile_57.png");
    EXPECT_EQ(def("quarry").sprite, std::string(STRUCT) + "medievalStructure_08.png");
    auto inside = [](WPoint p) { return p.x >= 0 && p.x <= WORLD.x && p.y >= 0 && p.y <= WORLD.y; };
    for (const auto& d : DEFS) {
        EXPECT_TRUE(starts(d.sprite, STRUCT)) << d.sprite;
        EXPECT_TRUE(inside(d.pos)) << d.type;
    }
    for (const auto& d : DECOR) {
        EXPECT_TRUE(starts(d.s, ENV)) << d.s;
        EXPECT_TRUE(inside(d.p)) << d.s;
        EXPECT_GT(d.sc, 0);
    }
    EXPECT_EQ(DECOR[8].s, std::string(ENV) + "medievalEnvironment_10.png");
}

}  // namespace
}  // namespace tw
