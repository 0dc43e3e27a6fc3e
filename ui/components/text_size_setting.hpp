#pragma once
// The player's text size, one of four steps from small to larger (at most
// 1.6 times the normal size), for every text of every screen and apart from
// the layout's own scale. It survives restarts in text_size.json in the
// per-user configuration folder, read when the game starts; a missing or
// malformed file, or an unknown step, means the normal size. Even the small
// step never takes a text below the theme's minimum (MIN_TEXT_SIZE).

#include <array>
#include <string>
#include <string_view>

namespace tw {
class App;
}

namespace tw::TextSizeSetting {

inline constexpr const char* FILE = "text_size.json";
inline constexpr const char* NORMAL = "normal";

struct Step {
    const char* id;   // stored in the file
    const char* key;  // its name in the settings panel
    float scale;
};
inline constexpr std::array<Step, 4> STEPS{{
    {"small", "settings.textSmall", 0.85f},
    {"normal", "settings.textNormal", 1.0f},
    {"large", "settings.textLarge", 1.25f},
    {"larger", "settings.textLarger", 1.6f},
}};

// The stored step ("normal" when none is).
std::string stored();
// The scale of a step (1 for an unknown one).
float scale_of(std::string_view id);
// Makes `id` the size of every text of the window at once (it is laid out
// again in the next frame), without storing it.
void apply(App& app, std::string_view id);
// Stores {"size": id} (an unknown step stores the normal one) and applies it.
void choose(App& app, std::string_view id);

}  // namespace tw::TextSizeSetting
