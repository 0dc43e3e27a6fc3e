#include "modules/city/building_defs.hpp"

#include "ui/theme/palette.hpp"

namespace tw::CityDefs {

// The folders are spelled out as literals (not joined at run time) so that the
// tables are constant-initialised and safe to read from any static initialiser.
#define TW_STRUCT "assets/quillon/quillon_medieval-rts/PNG/Default size/Structure/"
#define TW_ENV "assets/quillon/quillon_medieval-rts/PNG/Default size/Environment/"
#define TW_TILE "assets/quillon/quillon_medieval-rts/PNG/Default size/Tile/"

constinit const std::string_view GRASS_TILE = TW_TILE "medievalTile_57.png";

// One row per record, as in a table.
// clang-format off
constinit const std::array<BuildingDef, 7> DEFS{{
    {"townHall", TW_STRUCT "medievalStructure_02.png", {800, 430}, WHITE, true, true},
    {"lumberMill", TW_STRUCT "medievalStructure_03.png", {470, 600}, WHITE, false, false},
    {"quarry", TW_STRUCT "medievalStructure_08.png", {1140, 600}, WHITE, false, false},
    {"warehouse", TW_STRUCT "medievalStructure_19.png", {410, 900}, WHITE, false, false},
    // The only tinted building: the mine is drawn in a golden hue.
    {"goldMine", TW_STRUCT "medievalStructure_05.png", {1190, 900}, palette::city::GOLD_MINE_TINT, false, false},
    {"barracks", TW_STRUCT "medievalStructure_01.png", {640, 1160}, WHITE, true, true},
    {"walls", TW_STRUCT "medievalStructure_06.png", {980, 1160}, WHITE, false, true},
}};

constinit const std::array<DecorDef, 14> DECOR{{
    {TW_ENV "medievalEnvironment_04.png", {230, 360}, 2.2f},
    {TW_ENV "medievalEnvironment_02.png", {300, 300}, 2.0f},
    {TW_ENV "medievalEnvironment_01.png", {1360, 360}, 2.2f},
    {TW_ENV "medievalEnvironment_04.png", {1420, 440}, 2.0f},
    {TW_ENV "medievalEnvironment_03.png", {170, 760}, 2.0f},
    {TW_ENV "medievalEnvironment_02.png", {1440, 780}, 2.1f},
    {TW_ENV "medievalEnvironment_01.png", {250, 1180}, 2.2f},
    {TW_ENV "medievalEnvironment_04.png", {1380, 1200}, 2.2f},
    {TW_ENV "medievalEnvironment_10.png", {1260, 700}, 1.8f},
    {TW_ENV "medievalEnvironment_11.png", {1080, 760}, 1.6f},
    {TW_ENV "medievalEnvironment_08.png", {560, 760}, 1.5f},
    {TW_ENV "medievalEnvironment_03.png", {820, 1320}, 2.0f},
    {TW_ENV "medievalEnvironment_01.png", {620, 320}, 1.8f},
    {TW_ENV "medievalEnvironment_02.png", {980, 320}, 1.8f},
}};

// clang-format on

#undef TW_STRUCT
#undef TW_ENV
#undef TW_TILE

const BuildingDef& def(std::string_view type) {
    static constexpr BuildingDef EMPTY{};
    for (const auto& d : DEFS) {
        if (d.type == type) return d;
    }
    return EMPTY;
}

bool has(std::string_view type) { return !def(type).type.empty(); }

}  // namespace tw::CityDefs
