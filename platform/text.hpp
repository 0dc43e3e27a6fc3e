#pragma once
// Text layout and drawing: splitting into runs by the fallback chain, word
// wrap (a word longer than a line is broken between characters), ellipsis,
// alignment, outline. Layout works in pixels of the target at
// size * pixel_scale, so text stays crisp on HiDPI windows, and reports its
// measures in logical units.
//
// Rendered runs are cached (least recently used first out) by face, pixel
// size, outline and text; they are rendered white and tinted at drawing, so a
// colour change or a fade costs nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"

namespace tw {

class Canvas;
class Font;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
// What happens to text that does not fit its box.
enum class Overflow { Visible, Clip, Ellipsis };

struct TextStyle {
    std::string font;  // face path; "" = the platform's default face
    float size = 28;   // logical units (the em size)
    Color color = WHITE;
    float outline_width = 0;  // logical units; 0 = none
    Color outline_color = BLACK;
    float outline_opacity = 1;
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    bool wrap = false;
    Overflow overflow = Overflow::Visible;
    int max_lines = 0;         // 0 = as many as fit (or all, when the height is unbounded)
    float line_spacing = 0;    // extra logical units between lines
};

// A piece of a line set in one face and one direction. Runs are in visual
// order (left to right on the screen); the text of each is in reading order,
// and a right-to-left run is shaped right to left, so its letters come out
// in their visual order too.
struct TextRun {
    std::shared_ptr<Font> font;
    std::string text;
    float x = 0;      // pixels from the line's start
    float width = 0;  // pixels
    int level = 0;    // bidirectional level: odd = right to left
    // The script a right-to-left run is shaped in ("Hebr", "Arab", …); empty otherwise.
    std::string_view rtl_script;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;  // pixels
    std::string text;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float pixel_scale = 1;
    float line_height = 0;  // pixels, spacing included
    float ascent = 0;       // pixels, of the main face
    float width = 0;        // pixels: the widest line
    bool truncated = false; // lines were dropped or cut with an ellipsis
    // Size in logical units.
    Vec2 size() const;
    float line_height_units() const { return line_height / pixel_scale; }
};

// Lays out `text` for a box of `max_width` x `max_height` logical units (0 or
// less = unbounded). Wrapping and the ellipsis need a bounded width; lines
// beyond the height (or max_lines) are dropped, and with Overflow::Ellipsis
// the last kept line ends in "…". '\n' always breaks a line.
TextLayout layout_text(std::string_view text, const TextStyle& style, float max_width,
                       float max_height, float pixel_scale);

// Size in logical units of `text` on one line per '\n', unbounded.
Vec2 measure_text(std::string_view text, const TextStyle& style, float pixel_scale = 1);

// Draws a layout inside `box` (local logical units), aligned as the style says.
// Overflow::Clip is left to the caller (controls clip to their rectangle).
void draw_text(Canvas& canvas, const TextLayout& layout, Rect box, const TextStyle& style);

// Splits a line into runs by the first face of `chain` that has each
// character (characters no face has stay with the main face) and by
// direction: in the interface's left-to-right lines, a stretch of Hebrew,
// Arabic or another right-to-left script (with the spaces and digits inside
// it) reads right to left, as the Unicode bidirectional rules place it.
std::vector<TextRun> split_runs(std::string_view line, const std::vector<std::shared_ptr<Font>>& chain);

// The opened faces of a style's chain at a pixel size (first = main face).
std::vector<std::shared_ptr<Font>> font_chain(std::string_view face, int px, int outline = 0);

// The rendered-run cache (the App's renderer owns the textures).
struct TextCacheStats {
    size_t entries = 0;
    size_t bytes = 0;
    size_t hits = 0;
    size_t misses = 0;
};
TextCacheStats text_cache_stats();
void clear_text_cache();

}  // namespace tw
