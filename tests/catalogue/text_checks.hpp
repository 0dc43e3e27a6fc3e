#pragma once
// What a player sees of the texts on the window, read from the scene tree
// after a render, and the rules they are held to: big enough to read on the
// phone's screen, inside their box, clear of the texts beside them, and
// (in the pseudo-language) come through the translation tables.

#include <set>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace tw {
class App;
class Control;
}  // namespace tw

namespace tw::catalogue {

// One text shown on the window: a label's or a button's.
struct ShownText {
    const Control* control = nullptr;
    std::string text;
    std::string path;   // the names of the nodes down to it: "SettingsPanel/panel/title"
    Rect box;           // the control's rectangle on the window
    Rect ink;           // where its lines are drawn on the window
    Rect frame;         // the parent control's rectangle, the window's when there is none
    float size = 0;     // font size on the window after every scale above it
    bool truncated = false;  // lines dropped or cut short with "…"
    // It lies in a view that clips what moves past its edges (a scroll view,
    // a world under a camera): crossing the view's edge is no fault there.
    bool in_view = false;
};

// Every text shown: not hidden, not faded out, not clipped out of sight.
std::vector<ShownText> shown_texts(App& app);

// Each rule gives one line per offender ("path \"text\": what is wrong").
// Texts smaller than `min_size` on the window.
std::vector<std::string> small_texts(const std::vector<ShownText>& texts, float min_size);
// Texts whose lines leave their box or the parent's, are cut short, or lie
// over a neighbour's (a sibling's, or a sibling of the parent's). A text
// without a parent box of its own in a view that clips (a name on the map)
// may cross the view's edge.
std::vector<std::string> misplaced_texts(const std::vector<ShownText>& texts, Rect window);
// Texts that did not come through the pseudo-language's tables: letters
// outside its brackets, once the server's own texts, the fixed texts the game
// shows as they are, and amounts with their units ("17h 38m") are taken out.
std::vector<std::string> untranslated_texts(const std::vector<ShownText>& texts,
                                            const std::set<std::string>& server_texts,
                                            const std::vector<std::string>& fixed_texts);

// "path \"text\"", as the rules name an offender.
std::string describe(const ShownText& t);

}  // namespace tw::catalogue
