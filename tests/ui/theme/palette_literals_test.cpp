// Colours are written down in one place: ui/theme/palette.hpp (and the theme
// resource that build_theme makes from it; the art scripts under tools/art
// paint pictures and keep their own). This reads the game's sources and the
// toolkit's line by line and fails on any colour spelled out elsewhere: a
// "#rrggbb" text, a packed 0xrrggbb number, a Color or SDL_Color built from
// numbers, channels divided by 255, or black and white used as paint in the
// game's screens. The few places that must hold a colour of their own are
// listed below with their reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders that are read, relative to the source tree. The first ones are
// the game's; the toolkit below them knows no game and has no palette to
// take its colours from, which is what its exemptions are for.
const std::vector<std::string> GAME_ROOTS{"modules", "main", "ui/components", "anim", "core"};
const std::vector<std::string> TOOLKIT_ROOTS{"platform"};

struct Rule {
    const char* name;
    std::regex pattern;
    bool game_only;  // black and white are the toolkit's neutral defaults
};

const std::vector<Rule>& rules() {
    static const std::vector<Rule> all{
        {"hex colour text",
         std::regex(R"re("#([0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3,4})")re"), false},
        {"colour read from a literal", std::regex(R"re(Color::(hex|parse)\s*\(\s*")re"), false},
        {"packed 0xrrggbb", std::regex(R"re(\b0[xX]([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\b)re"), false},
        {"Color from numbers", std::regex(R"re(\bColor\s*(\w+\s*)?(=\s*)?[({]\s*[-+]?[.0-9])re"),
         false},
        {"SDL_Color from numbers",
         std::regex(R"re(\bSDL_Color\s*(\w+\s*)?(=\s*)?\{\s*[-+]?[.0-9])re"), false},
        {"channel over 255", std::regex(R"re(/\s*255(\.0*)?f?\b)re"), false},
        {"black as paint", std::regex(R"re(\bBLACK\b)re"), true},
        {"white as paint", std::regex(R"re(\b(set_color\w*|set_outline)\s*\([^;]*\bWHITE\b)re"),
         true},
    };
    return all;
}

struct Exemption {
    const char* path;
    const char* needle;  // a line holding this is let through; empty: the whole file
    const char* why;
};

const std::vector<Exemption> EXEMPTIONS{
    {"platform/color.hpp", "inline constexpr Color ",
     "the neutral colours every drawing needs: white (no tint), black, none"},
    {"platform/color.cpp", "", "the reader of colour texts: digits become channels"},
    {"platform/theme.cpp", "",
     "the toolkit's plain look, worn only when the game's theme resource is missing"},
    {"platform/gallery.cpp", "", "the toolkit's showcase page (--gallery), not a game screen"},
    {"platform/text.cpp", "SDL_Color{255, 255, 255, 255}",
     "glyphs are drawn white and tinted when they are painted"},
    {"platform/utf8.cpp", "0x10FFFF", "the last Unicode code point, not a colour"},
};

struct Hit {
    std::string path;
    int line;
    std::string text;
    const char* rule;
};

// Whether a line could break a rule at all: every rule needs one of these,
// and most lines hold none, which spares them the regular expressions.
bool may_hold_a_colour(const std::string& line) {
    for (const char* mark : {"#", "0x", "0X", "Color", "255", "BLACK", "WHITE"})
        if (line.find(mark) != std::string::npos) return true;
    return false;
}

// The rules one line breaks; `game` says whether it is game code.
std::vector<const char*> broken_rules(const std::string& line, bool game) {
    std::vector<const char*> out;
    if (!may_hold_a_colour(line)) return out;
    for (const Rule& r : rules())
        if ((game || !r.game_only) && std::regex_search(line, r.pattern)) out.push_back(r.name);
    return out;
}

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

// Every line of the scanned folders that breaks a rule, before exemptions.
std::vector<Hit> scan_tree() {
    const fs::path root(TW_SOURCE_DIR);
    std::vector<Hit> hits;
    auto scan = [&](const std::string& folder, bool game) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            if (e.is_regular_file() && is_source(e.path())) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::ifstream in(f);
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                for (const char* rule : broken_rules(line, game))
                    hits.push_back({fs::relative(f, root).generic_string(), n, line, rule});
            }
        }
    };
    for (const auto& r : GAME_ROOTS) scan(r, true);
    for (const auto& r : TOOLKIT_ROOTS) scan(r, false);
    return hits;
}

const Exemption* exemption_for(const Hit& h) {
    for (const Exemption& e : EXEMPTIONS)
        if (h.path == e.path && h.text.find(e.needle) != std::string::npos) return &e;
    return nullptr;
}

std::string listing(const std::vector<Hit>& hits) {
    std::string out;
    for (const Hit& h : hits)
        out += "  " + h.path + ":" + std::to_string(h.line) + " [" + h.rule + "] " + h.text + "\n";
    return out;
}

TEST(PaletteLiterals, TheRulesCatchColoursAndLetOtherNumbersBe) {
    struct Case {
        const char* line;
        bool game;
        bool caught;
    };
    for (auto c : {
             Case{R"(const Color INK = Color::hex("#2b2113");)", true, true},
             Case{R"(static constexpr const char* FULL = "#b14646";)", true, true},
             Case{R"(shadow = Color::hex("#00000080");)", false, true},
             Case{R"(Color c = Color::parse(hex_text).value_or(fallback);)", true, false},
             Case{"const Color VEIL{0, 0, 0, 0.55f};", true, true},
             Case{"inline constexpr Color GREEN{0x8f / 255.f, 0xf0 / 255.f, 0x8f / 255.f, 1};",
                  true, true},
             Case{"canvas.disc(c, r, Color{0, 0, 0, 0.18f * kc.a});", false, true},
             Case{"Color halo(0.2f, 0.3f, 0.4f);", true, true},
             Case{"return Color{a.r + (b.r - a.r) * t, a.g, a.b, a.a};", false, false},
             Case{"surf = TTF_RenderUTF8_Blended(f, s, SDL_Color{255, 255, 255, 255});", false,
                  true},
             Case{"SDL_Color c = {12, 34, 56, 255};", false, true},
             Case{"inline constexpr Color SEA = rgb(0x24496f);", true, true},
             Case{"box.shadow = BLACK.with_alpha(0.35f);", true, true},
             Case{"label->set_color(WHITE);", true, true},
             Case{"label->set_outline(4, WHITE, 0.9f);", true, true},
             Case{"label->set_outline(6, BLACK, 0.6f);", false, false},
             Case{"canvas.set_modulate(WHITE);", true, false},
             Case{"const Color tint = locked_ ? pal::LOCKED_TINT : WHITE;", true, false},
             Case{"outlined_rect(canvas, {-30, -32, 60, 40}, pal::KEEP, pal::KEEP_EDGE);", true,
                  false},
             Case{"constexpr uint32_t MASK = 0xff;", true, false},
             Case{"if (count > 255) count = 255;", true, false},
             Case{R"(std::string tag = "#1";)", true, false},
             Case{"c.polygon(fold, cloth.lightened(0.18f));", true, false},
         }) {
        EXPECT_EQ(!broken_rules(c.line, c.game).empty(), c.caught) << c.line;
    }
}

TEST(PaletteLiterals, NoColourIsWrittenOutsideThePalette) {
    const std::vector<Hit> hits = scan_tree();
    ASSERT_FALSE(hits.empty()) << "nothing read: is " << TW_SOURCE_DIR << " the source tree?";

    std::vector<Hit> offenders;
    std::map<const Exemption*, int> exemption_uses;
    for (const Hit& h : hits) {
        if (const Exemption* e = exemption_for(h)) {
            ++exemption_uses[e];
        } else {
            offenders.push_back(h);
        }
    }
    EXPECT_TRUE(offenders.empty())
        << "colours written outside ui/theme/palette.hpp; name them there and use the name:\n"
        << listing(offenders);

    // No exemption may outlive its reason.
    for (const Exemption& e : EXEMPTIONS)
        EXPECT_GT(exemption_uses[&e], 0)
            << e.path << " holds no colour for its exemption (" << e.why << "): drop it";
}

}  // namespace
