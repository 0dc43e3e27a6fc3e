#pragma once
// Every colour the game paints with, by name, and the smallest text size a
// player is asked to read. This header and the theme resource that
// build_theme writes from it are the only places where colour values are
// written down: a screen names a colour from here (or takes it from the
// window's theme) and never spells out a value of its own, so a change of
// palette is a change of this one file.
//
// Each group belongs to one part of the game; a screen uses its own group and
// the shared ones (`theme`, `social`). Values are 0xRRGGBB, opaque unless an
// alpha is given.

#include <array>
#include <cstdint>

#include "platform/color.hpp"

namespace tw::palette {

constexpr Color rgb(uint32_t v, float alpha = 1.0f) {
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f,
            static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f,
            alpha};
}

// The smallest font size (logical units, on the phone's screen after any world
// zoom) of a text the player must read.
inline constexpr float MIN_TEXT_SIZE = 24;

// The warm parchment look of the application theme and of the city's sheets.
namespace theme {
inline constexpr Color INK = rgb(0x2b2113);
inline constexpr Color PARCHMENT = rgb(0xf3e4c3);
inline constexpr Color GOLD = rgb(0xd9a441);
inline constexpr Color GOLD_DARK = rgb(0xb07d2a);
inline constexpr Color WOOD = rgb(0x6b4a2b);  // brown labels of the screens
inline constexpr Color WOOD_DARK = rgb(0x4a3119);
inline constexpr Color PANEL_BG = rgb(0xf6ecd4);
inline constexpr Color PANEL_EDGE = rgb(0xa9834d);
inline constexpr Color MUTED = rgb(0x8a6f49);   // secondary texts of the screens
inline constexpr Color DANGER = rgb(0xb14646);  // warnings, missing amounts
inline constexpr Color GOOD = rgb(0x2f7d4f);    // gains, positive values
inline constexpr Color FIELD_BG = rgb(0xfffaf0);
inline constexpr Color DISABLED_BG = rgb(0xcbbfa6);
inline constexpr Color DISABLED_EDGE = rgb(0xa79a80);
inline constexpr Color DISABLED_TEXT = rgb(0x8a8168);
}  // namespace theme

// The shell around the tabs: the heads-up display, the tab bar, the offline
// banner, the overlay's toasts and the veil behind dialogs.
namespace shell {
// Grass behind everything; it shows wherever no screen draws.
inline constexpr Color BACKDROP = rgb(0x8db25a);
// The heads-up display: a parchment band, a chip per resource in its colour.
inline constexpr Color HUD_BG = theme::PARCHMENT;
inline constexpr Color HUD_EDGE = theme::PANEL_EDGE;
inline constexpr Color CHIP_BG = theme::FIELD_BG;
inline constexpr Color WOOD = rgb(0x8a5a2b);
inline constexpr Color STONE = rgb(0x8a8f98);
inline constexpr Color GOLD = rgb(0xe3b23c);
inline constexpr Color AMOUNT = theme::INK;
inline constexpr Color AMOUNT_FULL = theme::DANGER;  // the store is full
inline constexpr Color SHIELD_TIMER = rgb(0x2f6fb1);
inline constexpr Color SEASON_TIMER = theme::WOOD;
// The loading text over the empty shell.
inline constexpr Color LOADING_TEXT = rgb(0xffffff);
inline constexpr Color LOADING_OUTLINE = theme::INK;
// The tab bar: dark wood, the shown tab on a lighter plate.
inline constexpr Color TAB_BAR_BG = rgb(0x5a3c22);
inline constexpr Color TAB_BAR_EDGE = rgb(0x3b2614);
inline constexpr Color TAB_TEXT = rgb(0xe6d3ad);
inline constexpr Color TAB_HOVER_BG = rgb(0x6e4b2b);
inline constexpr Color TAB_PRESSED_BG = rgb(0x9a6c3f);
inline constexpr Color TAB_PRESSED_TEXT = rgb(0xfff6dc);
// The offline banner: white on the warning red.
inline constexpr Color BANNER_BG = theme::DANGER;
inline constexpr Color BANNER_TEXT = rgb(0xffffff);
// The overlay's toasts, by kind.
inline constexpr Color TOAST_SUCCESS = theme::GOOD;
inline constexpr Color TOAST_ERROR = theme::DANGER;
inline constexpr Color TOAST_INFO = rgb(0x2a3450);
inline constexpr Color TOAST_TEXT = rgb(0xffffff);
inline constexpr Color TOAST_SHADOW = rgb(0x000000, 0.35f);
// Behind every dialog and modal panel: the screen darkened.
inline constexpr Color VEIL = rgb(0x000000, 0.55f);
}  // namespace shell

// The motion helpers: a gain that rises and fades.
namespace motion {
inline constexpr Color FLOATING_TEXT = rgb(0x8ff08f);
inline constexpr Color FLOATING_OUTLINE = rgb(0x000000);
}  // namespace motion

// The city tab: its ground and the land around it, the plots, the ambient
// life, the building sheet and the tutorial.
namespace city {
// The rising production numbers over the world: each resource's hue, light
// enough to read on its dark outline.
inline constexpr Color GAIN_WOOD = rgb(0xf0c48a);
inline constexpr Color GAIN_STONE = rgb(0xe3e7ec);
inline constexpr Color GAIN_GOLD = rgb(0xffd75e);
// The ground: grass, water, the ring road and the track out of town.
inline constexpr Color GRASS = shell::BACKDROP;  // meets the shell's backdrop
inline constexpr Color WATER = rgb(0x5ab6d6);
inline constexpr Color SHEEN = rgb(0xffffff, 0.12f);
inline constexpr Color ROAD = rgb(0xcaa468);
inline constexpr Color ROAD_EDGE = rgb(0x7a5a34, 0.5f);
inline constexpr Color DECOR_SHADOW = rgb(0x000000, 0.15f);
// The land around the city: fields, their furrows, the hedges between them.
inline constexpr Color FIELD_WHEAT = rgb(0xd9c070);
inline constexpr Color FIELD_GREEN = rgb(0xa3c46a);
inline constexpr Color FIELD_PLOUGHED = rgb(0xa8845a);
inline constexpr Color FIELD_MEADOW = rgb(0x7fa64e);
inline constexpr Color FURROW = rgb(0x000000, 0.10f);
inline constexpr Color HEDGE = rgb(0x557f36);
// The plots: shadows, the greyed look of a locked one, scaffold and pennant.
inline constexpr Color PLOT_SHADOW = rgb(0x000000, 0.18f);
inline constexpr Color LOCKED_TINT{0.5f, 0.5f, 0.55f, 0.4f};
inline constexpr Color POLE_WOOD = rgb(0x6e4a2a);
inline constexpr Color BEAM_WOOD = rgb(0xa8784a);
inline constexpr Color PENNANT = rgb(0xd23c32);
inline constexpr Color FLAGPOLE = rgb(0x4a3a2c);
// Texts standing on the world: light on a dark outline, or on a dark plate.
inline constexpr Color WORLD_TEXT = rgb(0xffffff);
inline constexpr Color WORLD_OUTLINE = rgb(0x2b2113);
inline constexpr Color LOCK_TEXT = rgb(0xf6e2a6);
inline constexpr Color LEVEL_UP_TEXT = rgb(0xffe9b0);
inline constexpr Color PLATE = rgb(0x2b2113, 0.78f);
inline constexpr Color PLATE_EDGE = rgb(0xd9a441, 0.8f);
// Ambient life.
inline constexpr Color CLOUD = rgb(0xffffff, 0.85f);
inline constexpr Color CLOUD_SHADOW = rgb(0x000000, 0.07f);
inline constexpr Color BIRD = rgb(0x333333, 0.8f);
// The building sheet, beyond the theme's parchment and ink.
inline constexpr Color CLOSE_BG = rgb(0xead9b3);
inline constexpr Color SHEET_SHADOW = rgb(0x000000, 0.3f);
// The tutorial: the advisor's dialog and the pointing arrow.
inline constexpr Color DIALOG_BG = rgb(0x2e1f47);
inline constexpr Color DIALOG_EDGE = rgb(0xd9a441);
inline constexpr Color DIALOG_SHADOW = rgb(0x000000, 0.4f);
inline constexpr Color DIALOG_TEXT = rgb(0xffffff);
inline constexpr Color ADVISOR = rgb(0xf3dc9a);
inline constexpr Color ARROW = rgb(0xe8b443);
inline constexpr Color ARROW_OUTLINE = rgb(0x2b1a0c);
// The gold mine's sprite is drawn in this hue.
inline constexpr Color GOLD_MINE_TINT{1.0f, 0.86f, 0.45f, 1};
// The warm light over the whole city world (a colour multiplier).
inline constexpr Color WARM_TINT{1.0f, 0.975f, 0.92f, 1};
// The particle pictures are white; these tint them.
inline constexpr Color SMOKE_TINT{1, 1, 1, 0.5f};
inline constexpr Color DUST_TINT{0.8f, 0.7f, 0.5f, 0.7f};
inline constexpr Color SPARK_TINT{1, 0.95f, 0.5f, 0.9f};
}  // namespace city

// The darker look shared by the alliance, events and shop screens.
namespace social {
inline constexpr Color BG = rgb(0x141d33);
inline constexpr Color PANEL = rgb(0x1d2944);
inline constexpr Color PANEL_2 = rgb(0x25335a);
inline constexpr Color GOLD = rgb(0xf2c14e);
inline constexpr Color GOLD_DIM = rgb(0xb8903a);
inline constexpr Color TEXT = rgb(0xeaf0fb);
inline constexpr Color TEXT_MUTE = rgb(0x8fa2c4);
inline constexpr Color GOOD = rgb(0x5fcf80);
inline constexpr Color BAD = rgb(0xe06060);
inline constexpr Color ACCENT = rgb(0x6f8bd6);
// The banner colours an alliance founder picks from, in the form's order; the
// first also stands in for a banner colour that cannot be read.
inline constexpr std::array<Color, 8> BANNERS{rgb(0xc0392b), rgb(0x2980b9), rgb(0x27ae60),
                                              rgb(0x8e44ad), rgb(0xd35400), rgb(0x16a085),
                                              rgb(0x2c3e50), rgb(0xf2c14e)};
}  // namespace social

// The world map: terrain, relations, marches, panels.
namespace map {
// Terrain: two shades per kind (a tile takes one by its hash) and the decorations.
inline constexpr Color WATER_1 = rgb(0x3b6ea5);
inline constexpr Color WATER_2 = rgb(0x33608f);
inline constexpr Color GRASS_1 = rgb(0x6ab04c);
inline constexpr Color GRASS_2 = rgb(0x5c9e42);
inline constexpr Color FOREST_1 = rgb(0x3e8e41);
inline constexpr Color FOREST_2 = rgb(0x2f7a34);
inline constexpr Color HILLS_1 = rgb(0xb08968);
inline constexpr Color HILLS_2 = rgb(0x9c785b);
inline constexpr Color TRUNK = rgb(0x5a3a21);
inline constexpr Color CROWN = rgb(0x276a2b);
inline constexpr Color CROWN_SIDE = rgb(0x2f7a34);
inline constexpr Color MOUND = rgb(0x8d6e55);
inline constexpr Color RIPPLE = rgb(0xffffff, 0.18f);
inline constexpr Color RIPPLE_SMALL = rgb(0xffffff, 0.12f);
inline constexpr Color TUFT = rgb(0x4e8a39);
inline constexpr Color GRID = rgb(0x000000, 0.06f);
// Beyond the world's edge: open sea.
inline constexpr Color OPEN_SEA = rgb(0x24496f);

// Relations of the things on the map.
inline constexpr Color OWN = rgb(0xf2c14e);    // the player's own city; every citadel
inline constexpr Color ALLY = rgb(0x49b6a7);   // a city of the player's alliance
inline constexpr Color ENEMY = rgb(0xc05b4d);  // every barbarian camp
inline constexpr Color BOT = rgb(0x9c7bb0);    // a computer-run city
inline constexpr Color STONE = rgb(0x8a93a6);  // any other city

// Icons.
inline constexpr Color KEEP = rgb(0x9aa0ab);
inline constexpr Color KEEP_EDGE = rgb(0x3a3f4a);
inline constexpr Color GATE = rgb(0x2e2a26);
inline constexpr Color TENT = rgb(0x8a5a34);
inline constexpr Color TENT_DARK = rgb(0x5e3b20);
inline constexpr Color TENT_POLE = rgb(0x3b2616);
inline constexpr Color CAMP_LIGHT = rgb(0xf4e2b8);
inline constexpr Color CITADEL_STONE = rgb(0xb9b2a4);
inline constexpr Color CITADEL_EDGE = rgb(0x4a4438);
inline constexpr Color CITADEL_LOCKED_TRIM = rgb(0xb8a060);
inline constexpr Color LOCKED_TINT{0.7f, 0.7f, 0.75f, 1.0f};
inline constexpr Color PADLOCK = rgb(0xd9a441);
inline constexpr Color PADLOCK_SHACKLE = rgb(0x3a3f4a);
inline constexpr Color EMBLEM = rgb(0xfff4d6);
inline constexpr Color FIRE_TINT{1.0f, 0.8f, 0.4f, 1.0f};
inline constexpr Color SMOKE = rgb(0xd8d8d8, 0.5f);
// Texts standing on the world: white with a dark outline.
inline constexpr Color WORLD_TEXT = rgb(0xffffff);
inline constexpr Color WORLD_TEXT_OUTLINE = rgb(0x1c1712);

// Marches: the player's banner, and the way back drawn in it mixed toward gold.
inline constexpr Color MARCH_BANNER = rgb(0xf2c14e);

// The panels over the map: dark wood with a gold rim, gold titles, light text.
inline constexpr Color PANEL_BG = rgb(0x2b2113);
inline constexpr Color PANEL_EDGE = rgb(0xd9a441);
inline constexpr Color PANEL_SHADOW = rgb(0x000000, 0.35f);
inline constexpr Color TITLE = rgb(0xf2c14e);
inline constexpr Color TEXT = rgb(0xf3e4c3);
inline constexpr Color TEXT_MUTED = rgb(0xc9b48d);
inline constexpr Color ERROR_TEXT = rgb(0xff9b86);
inline constexpr Color ROW_BG = rgb(0x3a2d1b);
inline constexpr Color ROW_BG_PRESSED = rgb(0x4d3b22);
inline constexpr Color VICTORY = rgb(0x9ad17f);
inline constexpr Color DEFEAT = rgb(0xe8907a);
// The unread badge on the reports button.
inline constexpr Color BADGE_TEXT = rgb(0xffffff);
inline constexpr Color BADGE_OUTLINE = rgb(0xc0392b);
}  // namespace map

// The battle replay: field, sides, effects, banner.
namespace battle {
// The dusk sky over the field, darkest at the top, the low sun and the hills.
inline constexpr Color SKY_TOP = rgb(0x1a1422);
inline constexpr Color SKY_LOW = rgb(0x6b3b3f);
inline constexpr Color STAR = rgb(0xf3e4c3, 0.55f);
inline constexpr Color SUN = rgb(0xf2a65a);
inline constexpr Color SUN_HALO = rgb(0xe8894f, 0.45f);
inline constexpr Color HILLS_FAR = rgb(0x4a3041);
inline constexpr Color HILLS_NEAR = rgb(0x33262b);
inline constexpr Color PINES = rgb(0x272023);
// The trampled ground the armies meet on, hazy far off and darker near.
inline constexpr Color GROUND_FAR = rgb(0x7a5f43);
inline constexpr Color GROUND_NEAR = rgb(0x3f3025);
inline constexpr Color GROUND_EDGE = rgb(0x9a7a52);
inline constexpr Color TRAMPLED = rgb(0x8a6c48, 0.35f);
inline constexpr Color TUFT = rgb(0x7d8a3f);
inline constexpr Color TUFT_DARK = rgb(0x566133);
inline constexpr Color PEBBLE = rgb(0x9a8769);
inline constexpr Color ROCK = rgb(0x6f6354);
inline constexpr Color ROCK_LIGHT = rgb(0x918372);
inline constexpr Color BUSH = rgb(0x3f4a26);
inline constexpr Color BUSH_LIGHT = rgb(0x56632f);
inline constexpr Color POLE = rgb(0x4a3119);
inline constexpr Color FINIAL = rgb(0xd9a441);
// The two sides: figures, standards and counts.
inline constexpr Color ATTACKER = rgb(0x5aa9e6);
inline constexpr Color DEFENDER = rgb(0xe06c5a);
inline constexpr Color FIGURE_SHADOW = rgb(0x000000, 0.32f);
// Effects of a landing round.
inline constexpr Color FLASH = rgb(0xffffbf, 0.9f);
inline constexpr Color DUST = {0.75f, 0.68f, 0.55f, 0.6f};
inline constexpr Color ARROW = rgb(0xffffff, 0.9f);
// The outcome.
inline constexpr Color VICTORY = rgb(0x9ad17f);
inline constexpr Color DEFEAT = rgb(0xe8907a);
inline constexpr Color LOOT = rgb(0xf3e4c3);
// Texts on the field: a dark outline, and plates behind the banner and loot.
inline constexpr Color OUTLINE = rgb(0x140e0a);
inline constexpr Color PLATE = rgb(0x140e0a, 0.62f);
inline constexpr Color PLATE_EDGE = rgb(0xd9a441, 0.55f);
}  // namespace battle

// The events screen and the shop, beyond the social palette.
namespace events {
// The medals of the first three places of a leaderboard.
inline constexpr Color MEDAL_GOLD = rgb(0xf2c14e);
inline constexpr Color MEDAL_SILVER = rgb(0xc9d4ea);
inline constexpr Color MEDAL_BRONZE = rgb(0xcd7f32);
// The running invasion: its card, border and the glow behind the swords.
inline constexpr Color INVASION_FACE = rgb(0x3a1414);
inline constexpr Color INVASION_EDGE = rgb(0xe06060);
inline constexpr Color INVASION_GLOW = rgb(0xe06060);
// The season timeline: how much a week's cell darkens once past, and before it comes.
inline constexpr float WEEK_PAST_DARKEN = 0.4f;
inline constexpr float WEEK_FUTURE_DARKEN = 0.2f;
// The shop: the subscription card, the promise card and the sparkles behind the crown.
inline constexpr Color CROWN_FACE = rgb(0x2a2340);
inline constexpr Color PROMISE_FACE = rgb(0x153a24);
inline constexpr Color SPARKLE = rgb(0xf2c14e, 0.7f);
}  // namespace events

}  // namespace tw::palette
