// Text layout: word wrap, breaking over-long words, ellipsis, line limits, and
// the glyph fallback chain (each symbol drawn by a face that has it).
#include "platform/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

const char* NARROW = "ui/fonts/Quillon Future Narrow.ttf";

TextStyle style(float size = 30, bool wrap = false, Overflow o = Overflow::Visible) {
    TextStyle s;
    s.font = NARROW;
    s.size = size;
    s.wrap = wrap;
    s.overflow = o;
    return s;
}

std::vector<std::string> lines_of(const TextLayout& L) {
    std::vector<std::string> out;
    for (auto& l : L.lines) out.push_back(l.text);
    return out;
}

// Widths are measured apart from the layout under test, so a line is not checked against the
// layout's own figure.
float width_of(const std::string& text, const TextStyle& s) { return measure_text(text, s).x; }

// The separator goes before every entry but the first, so "a" and "b" joined with a space give "a
// b" with nothing at the ends.
std::string join(const std::vector<std::string>& v, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
    return out;
}

TEST(TextLayout, FontsOfTheResourcesAreFound) {
    ASSERT_FALSE(Fonts::resolve(NARROW).empty());
    ASSERT_NE(Fonts::get(NARROW, 30), nullptr);
    EXPECT_EQ(Fonts::get("ui/fonts/missing.ttf", 30), nullptr);
    // A missing face still lays out text, with the shipped faces.
    TextStyle s = style();
    s.font = "ui/fonts/missing.ttf";
    EXPECT_GT(measure_text("abc", s).x, 10.f);
}

TEST(TextLayout, WrapsAtWordBoundariesWithinTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog near the old mill";
    TextStyle s = style(30, true);
    for (float max_w : {160.f, 260.f, 420.f}) {
        // After the style come the width limit, the height limit and the pixel scale. A limit of 0
        // means none.
        TextLayout L = layout_text(text, s, max_w, 0, 1);
        auto lines = lines_of(L);
        ASSERT_GT(lines.size(), 1u) << max_w;
        // Joining with single spaces can rebuild the text because it has only single spaces
        // between its words.
        EXPECT_EQ(join(lines, " "), text) << "only spaces are taken out, at the breaks";
        for (auto& l : lines) {
            // One unit of slack covers rounding between laying a line out and measuring it again.
            EXPECT_LE(width_of(l, s), max_w + 1) << l;
            EXPECT_NE(l.front(), ' ');
            EXPECT_NE(l.back(), ' ');
        }
        // Greedy: the next line's first word would not have fitted.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            // On a line of one word find gives npos, and substr then takes the whole line, which
            // is the wanted word.
            std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(width_of(lines[i] + " " + next_word, s), max_w) << lines[i];
        }
    }
}

// The long word starts on a line of its own instead of filling the one that holds "a". Its last
// piece leaves room, so "b" follows on the same line.
TEST(TextLayout, BreaksAWordLongerThanALine) {
    TextStyle s = style(30, true);
    const std::string word = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    TextLayout L = layout_text("a " + word + " b", s, 200, 0, 1);
    auto lines = lines_of(L);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "a");
    EXPECT_EQ(lines.back().back(), 'b');
    std::string pieces;
    for (size_t i = 1; i < lines.size(); ++i) pieces += lines[i];
    // The pieces are joined with nothing between them, so this holds only if no character is added
    // at a cut and the space before "b" is still inside the last line.
    EXPECT_EQ(pieces, word + " b") << "the word is cut into pieces, nothing lost";
    for (auto& l : lines) EXPECT_LE(width_of(l, s), 201.f) << l;
}

TEST(TextLayout, NeverCutsInsideACharacter) {
    TextStyle s = style(30, true);
    // Letters with diacritics, some as base + combining mark: a line that is
    // narrower than any character still gets one whole character.
    const std::string text = "ășțâîs\xcc\xa6t\xcc\xa6";
    // A width of 1 forces one character to a line. Five single letters and two letter-and-mark
    // pairs make 7 lines, although there are more code points than that.
    TextLayout L = layout_text(text, s, 1, 0, 1);
    std::string back;
    for (auto& l : L.lines) {
        // sanitize replaces malformed bytes, so text it leaves unchanged cannot have been cut in
        // the middle of a UTF-8 sequence.
        EXPECT_EQ(utf8::sanitize(l.text), l.text);
        EXPECT_FALSE(l.text.empty());
        back += l.text;
    }
    EXPECT_EQ(back, text);
    EXPECT_EQ(L.lines.size(), 7u) << "s and t keep their combining commas";
}

TEST(TextLayout, NewlinesBreakAndEmptyLinesCount) {
    TextLayout L = layout_text("one\n\nthree", style(), 0, 0, 1);
    EXPECT_EQ(lines_of(L), (std::vector<std::string>{"one", "", "three"}));
    // The empty middle line takes a full line height, so the block is three lines tall.
    EXPECT_FLOAT_EQ(L.size().y, 3 * L.line_height_units());
}

TEST(TextLayout, EllipsisCutsWhatDoesNotFit) {
    TextStyle s = style(30, false, Overflow::Ellipsis);
    const std::string text = "A label that is much too long for its little box";
    TextLayout L = layout_text(text, s, 300, 0, 1);
    ASSERT_EQ(L.lines.size(), 1u);
    const std::string& shown = L.lines[0].text;
    EXPECT_TRUE(L.truncated);
    // The ellipsis is one character but three bytes in UTF-8. Taking three bytes off the end
    // therefore leaves exactly the part kept from the text.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    EXPECT_LE(L.size().x, 301.f);
    EXPECT_EQ(text.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "a prefix of the text";
    // One more character would not have fitted.
    size_t n = utf8::length(shown) - 1;
    // n counts the characters kept, without the ellipsis. Showing n + 1 of them plus the ellipsis
    // must be wider than 300, which proves that the cut comes as late as it can.
    EXPECT_GT(width_of(std::string(utf8::prefix(text, n + 1)) + "\u2026", s), 300.f);

    TextLayout fits = layout_text("Short", s, 300, 0, 1);
    EXPECT_EQ(fits.lines[0].text, "Short");
    EXPECT_FALSE(fits.truncated);
}

TEST(TextLayout, LinesBeyondTheHeightEndInAnEllipsis) {
    TextStyle s = style(30, true, Overflow::Ellipsis);
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    // The line height is taken from a real layout, so the limit below follows the font instead of
    // a fixed number.
    float line = layout_text("x", s, 0, 0, 1).line_height_units();
    // Two and a half lines of height hold two whole lines. The rest of the text is dropped, and
    // the mark for that goes on the second line, which must still fit the width.
    TextLayout L = layout_text(text, s, 200, line * 2.5f, 1);
    ASSERT_EQ(L.lines.size(), 2u);
    EXPECT_TRUE(L.truncated);
    EXPECT_NE(L.lines[1].text.find("\u2026"), std::string::npos);
    EXPECT_LE(L.size().x, 201.f);

    // Here there is no height limit, so the line count alone has to cause the cut.
    s.max_lines = 1;
    TextLayout one = layout_text(text, s, 200, 0, 1);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_NE(one.lines[0].text.find("\u2026"), std::string::npos);
}

TEST(TextLayout, PixelScaleKeepsLogicalSizes) {
    TextStyle s = style(30);
    Vec2 a = measure_text("Tarnwick 1250", s, 1);
    Vec2 b = measure_text("Tarnwick 1250", s, 2);
    // The scale changes the pixels drawn, not the units reported. The 6 percent allows for glyph
    // sizes being rounded differently at the two resolutions.
    EXPECT_NEAR(a.x, b.x, a.x * 0.06f);
    EXPECT_NEAR(a.y, b.y, a.y * 0.06f);
}

// Which shipped face draws each of the symbols the screens use.
TEST(TextFallback, EverySymbolIsDrawnByAFaceThatHasIt) {
    auto chain = font_chain(NARROW, 30);
    ASSERT_GE(chain.size(), 3u);
    const std::string symbols = "⚙ ⛨ ↻ ✕ ⏱ → ● … — · ă â î ș ț";
    // The loop has no step of its own because utf8::next moves i past the character it reads. The
    // start is saved first so that the character's bytes can be cut out.
    for (size_t i = 0; i < symbols.size();) {
        size_t start = i;
        char32_t cp = utf8::next(symbols, i);
        if (cp == ' ') continue;
        std::string one = symbols.substr(start, i - start);
        auto runs = split_runs(one, chain);
        ASSERT_EQ(runs.size(), 1u) << one;
        // A width alone would prove nothing, since a face without the symbol can still draw a
        // placeholder box with a width. The face is asked for the glyph itself.
        EXPECT_TRUE(runs[0].font->has_glyph(cp)) << one << " drawn by " << runs[0].font->file();
        EXPECT_GT(runs[0].width, 0.f) << one;
    }
}

TEST(TextFallback, ARunSplitsWhereTheMainFaceLacksAGlyph) {
    auto chain = font_chain(NARROW, 30);
    auto runs = split_runs("Shield ⛨ 1m 30s", chain);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Shield ");
    EXPECT_EQ(runs[1].text, "⛨ ");  // a space stays with the face before it
    EXPECT_EQ(runs[2].text, "1m 30s");
    // After the symbol the text goes back to the main face, and does not stay with the fallback
    // that drew the symbol.
    EXPECT_EQ(runs[0].font, chain[0]);
    EXPECT_EQ(runs[2].font, chain[0]);
    EXPECT_NE(runs[1].font->file().find("NotoSansSymbols-Regular"), std::string::npos) << runs[1].font->file();
    // Runs follow each other without gaps.
    EXPECT_FLOAT_EQ(runs[1].x, runs[0].x + runs[0].width);
    EXPECT_FLOAT_EQ(runs[2].x, runs[1].x + runs[1].width);

    auto timer = split_runs("⏱ 5", chain);
    EXPECT_NE(timer[0].font->file().find("NotoSansSymbols2"), std::string::npos);
}

// A right-to-left name in a left-to-right line: the stretch is one run read
// right to left, placed where the bidirectional rules put it.
TEST(TextDirection, RightToLeftStretchesAreRunsInVisualOrder) {
    auto chain = font_chain(NARROW, 30);
    struct Run {
        std::string text;
        // The bidirectional level: even runs read left to right and odd ones right to left. A
        // number inside right-to-left text gets level 2.
        int level;
        std::string script;
    };
    struct Case {
        std::string line;
        // The line is in reading order, but these runs are listed as they stand on screen from
        // left to right. In "[ABC] שלום 12" the word comes before the number in the text and after
        // it here.
        std::vector<Run> visual;
    } cases[] = {
        {"Town Hall 3", {{"Town Hall 3", 0, ""}}},
        {"Mira שלום", {{"Mira ", 0, ""}, {"שלום", 1, "Hebr"}}},
        {"שלום עולם", {{"שלום עולם", 1, "Hebr"}}},
        // Digits after a right-to-left word keep their order, left of it.
        {"[ABC] שלום 12", {{"[ABC] ", 0, ""}, {"12", 2, ""}, {"שלום ", 1, "Hebr"}}},
        {"سلام", {{"سلام", 1, "Arab"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto runs = split_runs(c.line, chain);
        // An ASSERT, because the loop below indexes the expected runs by the actual count.
        ASSERT_EQ(runs.size(), c.visual.size());
        float x = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.visual[i].text);
            EXPECT_EQ(runs[i].level, c.visual[i].level);
            EXPECT_EQ(runs[i].rtl_script, c.visual[i].script);
            // Each run must begin where the widths of the runs before it end, starting from 0.
            EXPECT_FLOAT_EQ(runs[i].x, x);
            x += runs[i].width;
        }
    }
}

// Shaped right to left, a Hebrew word comes out as its letters would in
// reverse order left to right; Arabic letters join (a narrower word).
TEST(TextDirection, RightToLeftShapingOrdersAndJoinsTheLetters) {
    auto font = Fonts::get("ui/fonts/DejaVuSans.ttf", 40);
    ASSERT_NE(font, nullptr);
    // Returns the drawn image as raw bytes, so two texts that look alike compare as equal strings.
    auto pixels = [&](const char* text, std::string_view script) {
        // The direction is set for as long as this object lives, which is one call of the lambda.
        // An empty script stands for plain left to right.
        Font::RightToLeft rtl(*font, script);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font->ttf(), text, SDL_Color{255, 255, 255, 255});
        EXPECT_NE(s, nullptr);
        std::string out;
        // ASSERT cannot be used in a lambda that returns a value, so a failed render is recorded
        // above and an empty image is returned.
        if (!s) return out;
        SDL_LockSurface(s);
        // Rows are copied one at a time because the pitch can be larger than the four bytes per
        // pixel that a row needs. The padding is no part of the picture.
        for (int y = 0; y < s->h; ++y)
            out.append(static_cast<const char*>(s->pixels) + y * s->pitch,
                       static_cast<size_t>(s->w) * 4);
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return out;
    };
    const std::string drawn = pixels("שלום", "Hebr");
    EXPECT_EQ(drawn, pixels("םולש", ""));
    // Once the run is drawn the face is back to left to right.
    EXPECT_NE(drawn, pixels("שלום", ""));
    EXPECT_LT(font->measure("سلام", "Arab"), font->measure("سلام"));
}

TEST(TextFallback, InstalledFallbacksComeBeforeTheShippedFaces) {
    // Fallbacks are shared by the whole program, so the test starts from none and clears its own
    // at the end.
    Fonts::reset();
    const std::string mono = Fonts::system_face({"DejaVu Sans Mono", "monospace"});
    // Leaving here needs no second reset, as nothing has been installed yet.
    if (mono.empty()) GTEST_SKIP() << "no fontconfig face here";
    EXPECT_FALSE(Fonts::has_fallbacks(NARROW));
    // The inner list names candidates for a single fallback, the same names that system_face was
    // asked for. The face that does not exist gets no fallbacks.
    Fonts::install_system_fallbacks({NARROW, "ui/fonts/missing.ttf"}, {{"DejaVu Sans Mono", "monospace"}});
    EXPECT_TRUE(Fonts::has_fallbacks(NARROW));
    EXPECT_FALSE(Fonts::has_fallbacks("ui/fonts/missing.ttf"));
    auto chain = Fonts::chain(NARROW);
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain[1], mono);
    // A face that already has fallbacks keeps them.
    Fonts::install_system_fallbacks({NARROW}, {{"Noto Sans"}});
    EXPECT_EQ(Fonts::chain(NARROW)[1], mono);
    Fonts::reset();
}

TEST(Utf8, DecodesBadBytesOneAtATime) {
    EXPECT_EQ(utf8::length("ăâ"), 2u);
    // The literal is split in two because "a" is also a hex digit and would otherwise be read as
    // part of the escape. Two bad bytes and one letter count as 3.
    EXPECT_EQ(utf8::length("\xff\xfe" "a"), 3u);
    EXPECT_EQ(utf8::sanitize("a\xc3"), "a\uFFFD");
    EXPECT_EQ(utf8::prefix("șțx", 2), "șț");
    // A position past the end is held to the length, so 9 in a two-byte text gives 2.
    EXPECT_EQ(utf8::offset_of("ab", 9), 2u);
}

}  // namespace
}  // namespace tw
