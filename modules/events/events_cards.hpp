#pragma once
// The cards of the events screen, built in code from the social kit: the
// running invasion with its glowing, bobbing swords; the teaser of the next
// event; the season with its ten-week timeline; a leaderboard whose rows are
// made only while in view; and the note that a part could not be loaded,
// with its retry button. Each maker adds its card at the end of `into` and
// gives back what the screen keeps a hand on. The looping motion belongs to
// the control it moves and ends with it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/events/events_documents.hpp"

namespace tw {

class Button;
class Control;
class Label;
class Node;

namespace EventsCards {

// --- Measures --------------------------------------------------------------------
inline constexpr float ART_HEIGHT = 120;
inline constexpr float SWORD_SIZE = 64;
inline constexpr float SWORD_X[3] = {80, 200, 320};
inline constexpr float SWORD_Y = 30;
inline constexpr float SWORD_TOP = 12;
inline constexpr double SWORD_PAUSE_S = 0.2;  // times the sword's index
inline constexpr double SWORD_MOVE_S = 0.6;
inline constexpr float GLOW_OPACITY = 0.25f;
inline constexpr float GLOW_HIGH = 0.45f;
inline constexpr float GLOW_LOW = 0.15f;
inline constexpr double GLOW_S = 1.0;
inline constexpr float BORDER = 2;
inline constexpr float COUNTDOWN_SIZE = 34;
inline constexpr float BOARD_CAPTION_SIZE = 34;  // the GOLD captions over the leaderboards
inline constexpr float CELL_HEIGHT = 44;
inline constexpr float CELL_TEXT_SIZE = 28;
inline constexpr float CELL_RADIUS = 10;
inline constexpr float CELL_SEPARATION = 6;
inline constexpr float CELL_LOW = 0.5f;
inline constexpr double CELL_PULSE_S = 0.6;
inline constexpr float ROW_HEIGHT = 56;
inline constexpr float ROW_SEPARATION = 6;
inline constexpr float RANK_WIDTH = 112;  // room for "10000th"; at least 44
inline constexpr float MEDAL_SIZE = 44;
inline constexpr float MEDAL_SCALE = 1.18f;
inline constexpr double MEDAL_PULSE_S = 0.7;

// The invasion card; gives its countdown label, showing `countdown`.
Label* invasion(Node& into, const InvasionEvent& event, const std::string& countdown);
// The teaser when no event runs; gives its countdown label when `next` is
// known, else nullptr.
Label* teaser(Node& into, const std::optional<NextEvent>& next, const std::string& countdown);
// The season card with its timeline; gives the active week's cell, if any.
Control* season(Node& into, const SeasonDocument& season);
using Rows = std::shared_ptr<const std::vector<LeaderboardRow>>;
// A leaderboard card named `name`: the empty state without rows, else one
// row per entry, made while in view (the card keeps `rows` for that).
void leaderboard(Node& into, Rows rows, const std::string& name);
// A leaderboard row: the medal or the ordinal, the name, the score.
std::unique_ptr<Control> leaderboard_row(const LeaderboardRow& row);
// A card named `name` saying `text`, with a retry button, which it gives.
Button* failure(Node& into, const std::string& text, const std::string& name);
// The text of a key built from a server's value ("events.kind_" + kind): a
// value the tables do not know shows as itself, made safe to show.
std::string text_of_kind(const std::string& kind);

}  // namespace EventsCards
}  // namespace tw
