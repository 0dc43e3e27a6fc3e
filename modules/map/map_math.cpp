#include "modules/map/map_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tw::MapMath {
namespace {

// Products wrap around 64 bits: multiply as unsigned, read back as signed.
int64_t wrap_mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int clamp_tile(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, WORLD_SIZE - 1)); }

int floor_tile(double v) {
    // NaN and anything left of the world fall to the first tile.
    if (!(v >= 0)) return 0;
    if (v >= WORLD_SIZE - 1) return WORLD_SIZE - 1;
    return static_cast<int>(std::floor(v));
}

}  // namespace

int64_t hash2(int64_t x, int64_t y, int64_t salt) {
    int64_t h = wrap_mul(x, 73856093) ^ wrap_mul(y, 19349663) ^ wrap_mul(salt, 83492791);
    // >> on a negative signed value copies the sign bit (C++20).
    h = wrap_mul(h ^ (h >> 13), 1274126177);
    h = h ^ (h >> 16);
    return h & 2147483647;
}

std::string_view terrain_at(int64_t x, int64_t y) {
    int64_t biome = hash2(x >> 2, y >> 2, SALT_BIOME) % 100;
    int64_t tile = hash2(x, y, SALT_TILE) % 100;
    // Truncating, not rounding: the thresholds are tuned to it.
    int64_t v = (biome * 6 + tile * 4) / 10;
    if (v < 14) return "water";
    if (v < 42) return "forest";
    if (v < 64) return "hills";
    return "grass";
}

bool in_bounds(int64_t x, int64_t y) {
    return x >= 0 && x < WORLD_SIZE && y >= 0 && y < WORLD_SIZE;
}

TileRect visible_rect(int cx, int cy, int r) {
    int64_t x = cx, y = cy, d = r;
    return {clamp_tile(x - d), clamp_tile(y - d), clamp_tile(x + d), clamp_tile(y + d)};
}

int fetch_radius(int view_radius, int margin) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{view_radius} + margin, 1, WORLD_SIZE));
}

bool needs_refetch(int last_cx, int last_cy, int cx, int cy, int margin) {
    int64_t dx = std::llabs(int64_t{cx} - last_cx);
    int64_t dy = std::llabs(int64_t{cy} - last_cy);
    return dx >= margin || dy >= margin;
}

WorldPoint tile_to_world(int x, int y, double tile_size) {
    return {(x + 0.5) * tile_size, (y + 0.5) * tile_size};
}

Tile world_to_tile(WorldPoint p, double tile_size) {
    return {floor_tile(p.x / tile_size), floor_tile(p.y / tile_size)};
}

Tile center_tile() { return {WORLD_SIZE / 2, WORLD_SIZE / 2}; }

int64_t tile_distance(int ax, int ay, int bx, int by) {
    return std::max(std::llabs(int64_t{ax} - bx), std::llabs(int64_t{ay} - by));
}

}  // namespace tw::MapMath
