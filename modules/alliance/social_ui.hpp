#pragma once
// The dark look that the alliance, events and shop screens share, apart from
// the application's parchment theme: the ten colours of the social palette,
// and stateless makers that build its controls in code. Each maker adds what
// it makes at the end of `into` (any node; usually a row or a column) and
// gives it back; nothing is remembered between calls. Sizes are layout units.
//
//   VBox* col = SocialUI::card(*column);            // a PANEL card; fill its list
//   SocialUI::heading(*col, i18n.t("module.shop"));
//   Button* b = SocialUI::button(*col, i18n.t("alliance.join"));
//   b->pressed.connect(lifetime(), [this] { ... });
//   SocialUI::toast(this, i18n.t("alliance.joined"));  // over the screens, below the overlay
//
// Loading placeholders pulse for as long as they exist; a toast removes its
// own layer when it has faded. Motion belongs to the control it moves.

#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

class BaseButton;
class Button;
class Control;
class Label;
class Node;
class PanelContainer;
class ScrollView;
class TextField;
class VBox;

namespace SocialUI {

// --- Palette (the names every social screen uses) ------------------------------
inline constexpr Color BG = palette::social::BG;        // screens; text on gold surfaces
inline constexpr Color PANEL = palette::social::PANEL;  // cards and list rows
inline constexpr Color PANEL_2 =
    palette::social::PANEL_2;                         // secondary buttons, placeholders, toasts
inline constexpr Color GOLD = palette::social::GOLD;  // headings, primary buttons, borders, values
inline constexpr Color GOLD_DIM = palette::social::GOLD_DIM;    // the player's own chat bubbles
inline constexpr Color TEXT = palette::social::TEXT;            // body text
inline constexpr Color TEXT_MUTE = palette::social::TEXT_MUTE;  // captions, empty states
inline constexpr Color GOOD = palette::social::GOOD;
inline constexpr Color BAD = palette::social::BAD;  // error toasts, the leave action
inline constexpr Color ACCENT = palette::social::ACCENT;

// c + (1 - c) * a on red, green and blue; alpha unchanged.
inline Color lighten(Color c, float a) { return c.lightened(a); }
// c * (1 - a) on red, green and blue; alpha unchanged.
inline Color darken(Color c, float a) { return c.darkened(a); }

// --- Measures -------------------------------------------------------------------
inline constexpr float RADIUS = 14;
inline constexpr float CARD_RADIUS = 16;
inline constexpr float CARD_SEPARATION = 10;
inline constexpr float MARGIN_X = 16, MARGIN_Y = 14;  // inner margins of every surface
inline constexpr float LABEL_SIZE = 30;
inline constexpr float HEADING_SIZE = 42;
inline constexpr float CAPTION_SIZE = 26;  // muted captions and subtitles
inline constexpr float BUTTON_SIZE = 32;
inline constexpr float BUTTON_RADIUS = 12;
inline constexpr float BUTTON_MIN_HEIGHT = 64;
inline constexpr float BUTTON_HOVER_LIGHTEN = 0.06f;
inline constexpr float BUTTON_PRESS_DARKEN = 0.12f;
inline constexpr float BUTTON_DISABLED_DARKEN = 0.1f;
inline constexpr float PRESS_SCALE = 0.94f;
inline constexpr double PRESS_DOWN_S = 0.07;
inline constexpr double PRESS_UP_S = 0.14;
inline constexpr float SKELETON_HEIGHT = 72;
inline constexpr float SKELETON_RADIUS = 12;
inline constexpr float SKELETON_OPACITY = 0.5f;
inline constexpr float SKELETON_LOW = 0.18f;
inline constexpr double SKELETON_PULSE_S = 0.6;
inline constexpr float EMPTY_EMBLEM = 96;
inline constexpr float EMPTY_TITLE_SIZE = 36;
inline constexpr float EMPTY_SEPARATION = 12;
inline constexpr int TOAST_LAYER = 100;  // above the screens, below the application overlay
inline constexpr float TOAST_WIDTH = 600;
inline constexpr float TOAST_START_Y = -120;
inline constexpr float TOAST_Y = 60;
inline constexpr float TOAST_TEXT_SIZE = 28;
inline constexpr float TOAST_BORDER = 2;
inline constexpr double TOAST_SLIDE_S = 0.35;
inline constexpr double TOAST_HOLD_S = 2.2;
inline constexpr double TOAST_FADE_S = 0.4;
inline constexpr float FIELD_SIZE = 30;

// --- Makers ---------------------------------------------------------------------
// A flat surface: `bg`, `radius` on every corner, margins 16 / 14, and a
// border of `border` units in `border_color` when `border` is above 0.
StyleBox style(Color bg, float radius = RADIUS, float border = 0, Color border_color = GOLD);
// A container drawing style(...) behind its content.
PanelContainer* panel(Node& into, Color bg = PANEL, float radius = RADIUS, float border = 0,
                      Color border_color = GOLD);
// A panel of radius 16 holding a column (10 between items); gives the column,
// whose parent is the card.
VBox* card(Node& into, Color bg = PANEL, float border = 0, Color border_color = GOLD);
// A label; with `wrap` it breaks at word boundaries (and inside a word longer than a line).
Label* label(Node& into, std::string text, float size = LABEL_SIZE, Color color = TEXT,
             HAlign align = HAlign::Left, bool wrap = false);
// A GOLD label.
Label* heading(Node& into, std::string text, float size = HEADING_SIZE);
// A push button that never takes keyboard focus, at least 64 tall, with the
// press animation: primary GOLD with BG text, secondary PANEL_2 with TEXT.
Button* button(Node& into, std::string text, bool primary = true, float size = BUTTON_SIZE);
// Gives any button the primary or secondary look (the faces of every state and
// a text colour that stays the same in all but the disabled one).
void style_button(Button& b, bool primary);
// Scale to 0.94 about the centre in 0.07 s on press-down, back to 1 in 0.14 s
// (back ease-out) on release. A button gets it once.
void attach_press_anim(BaseButton& b);
// A PANEL_2 block at least `height` tall, drawn at 0.5 opacity, pulsing to
// 0.18 and back (0.6 s each way) for as long as it exists.
PanelContainer* skeleton(Node& into, float height = SKELETON_HEIGHT);
void skeleton_list(Node& host, int count = 4);
// A column that fills the height offered and centres a 96-unit TEXT_MUTE
// emblem of `kind`, the title and, when not empty, the subtitle.
VBox* empty_state(Node& into, std::string_view kind, std::string title, std::string subtitle = "");
// A message over the screens for 2.95 s: a panel (BAD when `error`, else
// PANEL_2 with a GOLD border) slides down from above the window to y = 60,
// holds, fades and takes its layer with it. Nothing happens when `host` is
// missing or not in the window; gives the panel otherwise.
PanelContainer* toast(const Control* host, std::string text, bool error = false);
// An empty spacer at least `height` tall.
Control* hsep(Node& into, float height = 4);
// A view that scrolls `child` vertically only, holding it at its own width
// and filling the space offered both ways.
ScrollView* scroll(Node& into, std::unique_ptr<Control> child);
// A whole screen of cards: a `backdrop` filling `screen` and, in a scroll
// view filling it too, a column within the screens' margins; the parts are
// named "<prefix>_background", "<prefix>_scroll" and "<prefix>_content".
struct Page {
    ScrollView* scroll = nullptr;
    VBox* column = nullptr;
};
Page page(Control& screen, Color backdrop, std::string_view prefix);
// A one-line field in the social look (PANEL face, GOLD border when focused)
// holding at most `max_chars` characters (0: any number).
TextField* text_field(Node& into, std::string placeholder, size_t max_chars = 0);

}  // namespace SocialUI
}  // namespace tw
