#pragma once
// The square tile grid of the world map: the terrain of every tile, derived
// from its coordinates alone so that every client draws the same world, the
// square of tiles around a centre, when to fetch the map again, tiles versus
// world points, and distances. Pure functions; the terrain functions run for
// every drawn tile on every redraw, so they allocate nothing.

#include <array>
#include <cstdint>
#include <string_view>

namespace tw::MapMath {

inline constexpr int WORLD_SIZE = 50;
// The four terrain kinds, in listing order (terrain_at tests them in another).
inline constexpr std::array<std::string_view, 4> KINDS{"water", "grass", "forest", "hills"};

// Salts that give each tile independent values.
inline constexpr int64_t SALT_BIOME = 7;  // over 4 x 4 blocks
inline constexpr int64_t SALT_TILE = 3;
inline constexpr int64_t SALT_SHADE = 11;
inline constexpr int64_t SALT_TUFT = 17;

struct Tile {
    int x = 0, y = 0;
    bool operator==(const Tile&) const = default;
};

// Inclusive bounds of a block of tiles.
struct TileRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TileRect&) const = default;
};

struct WorldPoint {
    double x = 0, y = 0;
    bool operator==(const WorldPoint&) const = default;
};

// 0 .. 2^31 - 1; 64-bit wrap-around arithmetic for any inputs.
int64_t hash2(int64_t x, int64_t y, int64_t salt = 0);
// One of KINDS.
std::string_view terrain_at(int64_t x, int64_t y);
bool in_bounds(int64_t x, int64_t y);
TileRect visible_rect(int cx, int cy, int r);
int fetch_radius(int view_radius, int margin = 3);
// A move of `margin` tiles along either axis alone is enough.
bool needs_refetch(int last_cx, int last_cy, int cx, int cy, int margin = 3);
// The centre of the tile; not clamped.
WorldPoint tile_to_world(int x, int y, double tile_size);
// Always a tile of the world: points beyond an edge give the edge tile.
Tile world_to_tile(WorldPoint p, double tile_size);
Tile center_tile();
// Chebyshev distance: a diagonal step counts as one.
int64_t tile_distance(int ax, int ay, int bx, int by);

}  // namespace tw::MapMath
