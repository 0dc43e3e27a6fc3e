#pragma once
// Where everything stands in the player's city: the size of the city world,
// the seven buildings with their sprites, places, tints and effects, the
// drawing scale, the scattered decoration and the ground tile. Fixed constants;
// the game rules of the buildings live in data/game.json, not here.

#include <array>
#include <string_view>

#include "platform/color.hpp"

namespace tw::CityDefs {

// A point or size in city world units (origin top left, y downward).
struct WPoint {
    float x = 0, y = 0;
    bool operator==(const WPoint&) const = default;
};

// One building's look. `sprite` is a full resource path; an empty record has
// an empty type and sprite.
struct BuildingDef {
    std::string_view type;
    std::string_view sprite;
    WPoint pos;
    Color tint = WHITE;
    bool smoke = false;  // puffs chimney smoke while built
    bool flag = false;   // a pennant waves on it
};

// One decoration sprite: picture, place and uniform scale.
struct DecorDef {
    std::string_view s;
    WPoint p;
    float sc = 1;
};

inline constexpr WPoint WORLD{1600, 1520};
// The land around the city: its fields, woods and the river run on this far
// beyond the world on each side, so that the ground reaches every edge of the
// screen at any zoom the camera allows. The land spans (-LAND_MARGIN) to
// (WORLD + LAND_MARGIN).
inline constexpr WPoint LAND_MARGIN{300, 600};
inline constexpr WPoint LAND{WORLD.x + 2 * LAND_MARGIN.x, WORLD.y + 2 * LAND_MARGIN.y};

// Plots are created in this order, so a later one is drawn over an earlier
// one and wins a tap that falls on both.
inline constexpr std::array<std::string_view, 7> ORDER{
    "townHall", "lumberMill", "quarry", "warehouse", "goldMine", "barracks", "walls"};

// Building sprites are 64 x 64 pixels, drawn at this scale.
inline constexpr float BUILDING_SCALE = 2.3f;
inline constexpr float SPRITE_SIZE = 64.0f;

inline constexpr std::string_view STRUCT =
    "assets/quillon/quillon_medieval-rts/PNG/Default size/Structure/";
inline constexpr std::string_view ENV =
    "assets/quillon/quillon_medieval-rts/PNG/Default size/Environment/";
inline constexpr std::string_view TILE =
    "assets/quillon/quillon_medieval-rts/PNG/Default size/Tile/";
// Repeated over the whole world rectangle.
extern const std::string_view GRASS_TILE;

// One record per building type, in ORDER.
extern const std::array<BuildingDef, 7> DEFS;
// Drawn in this order.
extern const std::array<DecorDef, 14> DECOR;

// The record of a type, or an empty record when the type is unknown.
const BuildingDef& def(std::string_view type);
bool has(std::string_view type);

}  // namespace tw::CityDefs
