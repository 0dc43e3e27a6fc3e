#pragma once
// The catalogue of the game's screens: every state a player can reach — each
// tab, the sheet of each building, the tutorial's steps, the dialogs, the
// map's panels, the replay, and what the screens show when the server fails
// or is gone — rendered headless, one after another, in a chosen language,
// window size and text size.
//
// The game runs as it does for a player: the main shell with every screen,
// on a manual clock, against the real game server in this process (on a
// thread of its own, with a clock of its own). The world is prepared once per
// process: a friend who founded an alliance and wrote in its chat, and the
// player, whose city has grown a little, who raided a camp (a battle report)
// and has a march under way and a construction running. A tutorial needs a
// city that is new, so the name prompt and the tutorial's steps are shown to a
// fresh player in each run.
//
// After each state is laid out and drawn, `visit` is called with the state's
// name and the App: the checks walk the scene tree, the contact sheet writes
// the window to a PNG.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tw {
class App;
}

namespace tw::catalogue {

// How the game is looked at.
struct Look {
    int width = 1080, height = 1920;
    std::string lang = "en";  // "en", "ro" or "pseudo"
    std::string text_size = "normal";
    // "1080x1920_en", with the text size after it when it is not the normal one.
    std::string tag() const;
};

struct Visit {
    std::string state;  // "city", "sheet_barracks", "tutorial_3", …
    App& app;
    // Every text value the server sent in this run (names, chat lines,
    // its error texts): what a screen may show without a translation table.
    const std::set<std::string>& server_texts;
};

using Visitor = std::function<void(const Visit&)>;

// The names of the states, in the order they are rendered.
const std::vector<std::string>& state_names();

// Renders every state (or those named in `only`) at `look`, calling `visit`
// after each. Gives "" when every state could be reached, else what went
// wrong (the states before it were visited).
std::string render(const Look& look, const Visitor& visit, const std::vector<std::string>& only = {});

}  // namespace tw::catalogue
