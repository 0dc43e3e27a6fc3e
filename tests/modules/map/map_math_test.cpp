/*
 * Pins the map's arithmetic to exact numbers, with no screen or services involved. The hash comes
 * first because terrain is built from it: if both tests fail, start with the hash. The remaining
 * cases cover the world's edges, the square to fetch and when to fetch again, and the conversion
 * between tiles and world points.
 */
#include "modules/map/map_math.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tw {
namespace {

using namespace MapMath;

TEST(MapMath, HashMatchesKnownValuesIncludingShiftsAndWrapAround) {
    struct Case {
        int64_t x, y, salt, out;
    };
    for (auto c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 723916454}, Case{0, 1, 0, 414376816},
                   Case{1, 2, 3, 272425112}, Case{12, 34, 3, 1063175481},
                   Case{-1, 0, 0, 1741994997},               // the shift copies the sign
                   Case{1099511627776, 0, 0, 366077952}}) {  // the product wraps
        EXPECT_EQ(hash2(c.x, c.y, c.salt), c.out) << c.x << "," << c.y << "," << c.salt;
    }
    // For the extreme inputs only the range is checked: a result must fit in 31 bits and never be
    // negative, since callers take it modulo 100.
    for (int64_t v : {INT64_MIN, INT64_MAX, int64_t{-123456789}}) {
        int64_t h = hash2(v, v, v);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 2147483647);
    }
}

TEST(MapMath, TerrainTruncatesTheWeightedSum) {
    struct Case {
        int x, y;
        const char* kind;
    };
    for (auto c : {Case{17, 0, "water"}, Case{8, 0, "forest"}, Case{0, 0, "hills"},
                   Case{12, 34, "grass"}, Case{42, 5, "water"},  // v 13.8 -> 13
                   Case{12, 6, "hills"}}) {                      // v 63.8 -> 63
        EXPECT_EQ(terrain_at(c.x, c.y), c.kind) << c.x << "," << c.y;
    }
    // The two parts of tile (42, 5): one hash shared by its 4 x 4 block (10, 1), one of its own.
    // 0.6 * 13 + 0.4 * 15 gives the 13.8 above.
    EXPECT_EQ(hash2(42 >> 2, 5 >> 2, SALT_BIOME) % 100, 13);
    EXPECT_EQ(hash2(42, 5, SALT_TILE) % 100, 15);
}

// The counts add up to 2500, one for each tile of the 50 x 50 world, so a tile that changes kind
// shows up in two of them.
TEST(MapMath, WholeWorldTerrainCounts) {
    std::map<std::string, int> counts;
    for (int y = 0; y < WORLD_SIZE; ++y) {
        for (int x = 0; x < WORLD_SIZE; ++x) ++counts[std::string(terrain_at(x, y))];
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{
                          {"water", 99}, {"forest", 780}, {"hills", 918}, {"grass", 703}}));
}

TEST(MapMath, BoundsRectsAndFetching) {
    EXPECT_FALSE(in_bounds(-1, 5));
    EXPECT_FALSE(in_bounds(50, 0));
    EXPECT_FALSE(in_bounds(0, 50));
    EXPECT_TRUE(in_bounds(0, 0));
    EXPECT_TRUE(in_bounds(49, 49));

    EXPECT_EQ(visible_rect(0, 0, 5), (TileRect{0, 0, 5, 5}));
    EXPECT_EQ(visible_rect(49, 49, 5), (TileRect{44, 44, 49, 49}));
    EXPECT_EQ(visible_rect(25, 10, 100), (TileRect{0, 0, 49, 49}));

    // The margin defaults to 3 and is added to the radius, then the sum is held within 1 to 50: 8
    // + 3 = 11, 60 + 3 becomes 50, -10 + 3 becomes 1.
    EXPECT_EQ(fetch_radius(8), 11);
    EXPECT_EQ(fetch_radius(60), 50);
    EXPECT_EQ(fetch_radius(-10), 1);
    EXPECT_EQ(fetch_radius(8, 4), 12);

    struct Case {
        int cx, cy, margin;
        bool refetch;
    };
    // Reaching the margin along one axis is enough: 28 is 3 from 25 and refetches. The axes are
    // not added: (27, 27) is 2 away on each and does not.
    for (auto c : {Case{26, 26, 3, false}, Case{29, 25, 3, true}, Case{28, 25, 3, true},
                   Case{25, 22, 3, true}, Case{27, 27, 3, false}, Case{28, 25, 4, false},
                   Case{21, 25, 4, true}}) {
        EXPECT_EQ(needs_refetch(25, 25, c.cx, c.cy, c.margin), c.refetch) << c.cx << "," << c.cy;
    }
}

TEST(MapMath, TilesAndWorldPoints) {
    // A tile maps to its centre, hence the half: 10.5 * 64 = 672 and 20.5 * 64 = 1312.
    EXPECT_EQ(tile_to_world(10, 20, 64), (WorldPoint{672, 1312}));
    EXPECT_EQ(world_to_tile({672, 1312}, 64), (Tile{10, 20}));
    EXPECT_EQ(tile_to_world(-1, 0, 112), (WorldPoint{-56, 56}));  // not clamped
    struct Case {
        WorldPoint p;
        Tile t;
    };
    // Unlike the way out, the way back is clamped to the world: 6000 / 112 is past 53 and gives
    // 49. A point on a border belongs to the higher tile, so 112 is tile 1, except at the far
    // edge, where 5600 stays in 49.
    for (auto c : {Case{{-1, 6000}, {0, 49}}, Case{{111.9, 112}, {0, 1}},
                   Case{{5599.9, 0}, {49, 0}}, Case{{5600, -0.01}, {49, 0}}}) {
        EXPECT_EQ(world_to_tile(c.p, 112), c.t) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(center_tile(), (Tile{25, 25}));
    // Distance is the longer of the two axes, so a diagonal of 10 by 10 counts 10, not 20.
    EXPECT_EQ(tile_distance(0, 0, 3, 2), 3);
    EXPECT_EQ(tile_distance(5, 5, 5, 5), 0);
    EXPECT_EQ(tile_distance(10, 0, 0, 10), 10);
}

}  // namespace
}  // namespace tw
