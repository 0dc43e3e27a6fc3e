#include "platform/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <list>
#include <unordered_map>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/font.hpp"
#include "platform/texture.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

constexpr const char* ELLIPSIS = "\u2026";
constexpr int MAX_PIXEL_SIZE = 512;

// --- Direction ----------------------------------------------------------------
// The interface's lines run left to right; a right-to-left stretch inside one
// is found and ordered by the rules of the Unicode bidirectional algorithm
// that apply without explicit embeddings: neutrals between two characters of
// one direction take it, digits after a right-to-left letter keep their own
// order inside the stretch, everything else reads left to right.

enum class Bidi { L, R, EN, AN, N, NSM };

bool right_to_left(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F;
}

Bidi bidi_class(char32_t c) {
    if ((c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9)) return Bidi::EN;
    if ((c >= 0x0660 && c <= 0x0669) || c == 0x066B || c == 0x066C) return Bidi::AN;
    if (utf8::is_mark(c)) return Bidi::NSM;
    if (right_to_left(c)) return Bidi::R;
    if (c < 0x80) return std::isalpha(static_cast<int>(c)) ? Bidi::L : Bidi::N;
    if (c == 0x200E) return Bidi::L;
    // Spaces, punctuation and symbols (Latin-1 signs, general punctuation,
    // arrows and technical signs, CJK punctuation, emoji) take their sides' direction.
    if (utf8::is_space(c) || (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
        (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0xFE10 && c <= 0xFE6F) || (c >= 0x1F000 && c <= 0x1FAFF))
        return Bidi::N;
    return Bidi::L;
}

// The script a right-to-left stretch is shaped in, from its first letter.
std::string_view rtl_script_of(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = utf8::next(text, i);
        if (c >= 0x0590 && c <= 0x05FF) return "Hebr";
        if (c >= 0xFB1D && c <= 0xFB4F) return "Hebr";
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFE))
            return "Arab";
        if (c >= 0x0700 && c <= 0x074F) return "Syrc";
        if (c >= 0x0780 && c <= 0x07BF) return "Thaa";
        if (c >= 0x07C0 && c <= 0x07FF) return "Nkoo";
    }
    return "Zyyy";
}

// Bidirectional levels of a left-to-right line's characters: 0 for left to
// right, 1 for right to left, 2 for digits inside a right-to-left stretch.
std::vector<int> bidi_levels(const std::vector<char32_t>& cps) {
    const size_t n = cps.size();
    std::vector<Bidi> t(n);
    Bidi prev = Bidi::L;  // what a mark at the start follows
    Bidi strong = Bidi::L;
    for (size_t i = 0; i < n; ++i) {
        Bidi b = bidi_class(cps[i]);
        if (b == Bidi::NSM) b = prev;
        if (b == Bidi::L || b == Bidi::R) strong = b;
        // Digits after left-to-right text (or at the start) are plain left to right.
        if (b == Bidi::EN && strong == Bidi::L) b = Bidi::L;
        t[i] = prev = b;
    }
    // Neutrals between two sides of one direction take it (digits count as
    // right to left here); otherwise they follow the line.
    for (size_t i = 0; i < n;) {
        if (t[i] != Bidi::N) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && t[j] == Bidi::N) ++j;
        auto side = [](Bidi b) { return b == Bidi::L ? Bidi::L : Bidi::R; };
        Bidi before = i == 0 ? Bidi::L : side(t[i - 1]);
        Bidi after = j == n ? Bidi::L : side(t[j]);
        Bidi fill = before == after ? before : Bidi::L;
        for (size_t k = i; k < j; ++k) t[k] = fill;
        i = j;
    }
    std::vector<int> levels(n);
    for (size_t i = 0; i < n; ++i) levels[i] = t[i] == Bidi::L ? 0 : t[i] == Bidi::R ? 1 : 2;
    return levels;
}

// Puts runs of mixed levels into visual order: from the highest level down
// to 1, every longest stretch at that level or above is reversed.
void reorder_runs(std::vector<TextRun>& runs) {
    int top = 0;
    for (auto& r : runs) top = std::max(top, r.level);
    for (int level = top; level >= 1; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

float measure_line(std::string_view line, const std::vector<std::shared_ptr<Font>>& chain) {
    float w = 0;
    for (auto& r : split_runs(line, chain)) w += r.width;
    return w;
}

std::string_view rtrim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The longest prefix (at least one character) of `word` that fits `max_w`.
// The probe grows by doubling before it is narrowed down, so cutting a line
// off a very long word costs about that line, not the whole word.
size_t fitting_prefix(std::string_view word, float max_w,
                      const std::vector<std::shared_ptr<Font>>& chain) {
    size_t lo = 1, hi = 1;
    while (true) {
        std::string_view p = utf8::prefix(word, hi);
        if (measure_line(p, chain) > max_w) break;
        lo = hi;
        if (p.size() >= word.size()) return word.size();
        hi *= 2;
    }
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (measure_line(utf8::prefix(word, mid), chain) <= max_w)
            lo = mid;
        else
            hi = mid;
    }
    // Keep combining marks with the character they belong to.
    size_t bytes = utf8::offset_of(word, lo);
    while (bytes < word.size()) {
        size_t j = bytes;
        if (!utf8::is_mark(utf8::next(word, j))) break;
        bytes = j;
    }
    return bytes;
}

// Greedy word wrap of one paragraph. Words are measured on their own and
// added up, so each distinct word is shaped once (and cached by its face).
// Wrapping stops once `out` holds `limit` lines (the rest would be dropped).
void wrap_paragraph(std::string_view p, float max_w,
                    const std::vector<std::shared_ptr<Font>>& chain, std::vector<std::string>& out,
                    size_t limit) {
    std::string cur;
    float cur_w = 0;    // width of cur without its trailing spaces
    float pending = 0;  // width of cur's trailing spaces
    auto place_word = [&](std::string_view word, float word_w) {
        if (word_w > max_w) {
            // Whole lines cut off the front; only the last piece is measured again.
            while (!word.empty() && out.size() < limit) {
                size_t cut = fitting_prefix(word, max_w, chain);
                if (cut >= word.size()) break;
                out.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            word_w = measure_line(word, chain);
        }
        cur.assign(word);
        cur_w = word_w;
        pending = 0;
    };
    size_t i = 0;
    bool any = false;
    while (i < p.size() && out.size() < limit) {
        // A word: everything up to the next breaking space.
        size_t ws = i;
        while (i < p.size()) {
            size_t j = i;
            if (utf8::is_space(utf8::next(p, j))) break;
            i = j;
        }
        std::string_view word = p.substr(ws, i - ws);
        size_t ss = i;
        while (i < p.size()) {
            size_t j = i;
            if (!utf8::is_space(utf8::next(p, j))) break;
            i = j;
        }
        std::string_view spaces = p.substr(ss, i - ss);
        float word_w = measure_line(word, chain);
        if (!any) {
            place_word(word, word_w);
            any = true;
        } else if (word.empty() || cur_w + pending + word_w <= max_w) {
            cur.append(word);
            cur_w += pending + word_w;
            pending = 0;
        } else {
            out.emplace_back(rtrim(cur));
            place_word(word, word_w);
        }
        if (!spaces.empty()) {
            cur.append(spaces);
            pending += measure_line(spaces, chain);
        }
    }
    if (out.size() < limit) out.emplace_back(rtrim(cur));
}

// `line` cut so that it and a final "…" fit `max_w`. With `force` the ellipsis
// is added even when the line fits (the text went on after it).
std::string ellipsize(std::string_view line, float max_w, bool force,
                      const std::vector<std::shared_ptr<Font>>& chain) {
    if (!force && measure_line(line, chain) <= max_w) return std::string(line);
    auto with = [&](size_t k) {
        std::string s(rtrim(utf8::prefix(line, k)));
        s += ELLIPSIS;
        return s;
    };
    size_t n = utf8::length(line);
    if (force && measure_line(with(n), chain) <= max_w) return with(n);
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (measure_line(with(mid), chain) <= max_w)
            lo = mid;
        else
            hi = mid - 1;
    }
    return with(lo);
}

// --- Rendered runs ---------------------------------------------------------

struct CachedRun {
    std::shared_ptr<Texture> tex;
    size_t bytes = 0;
    std::list<std::string>::iterator order;
};

struct RunCache {
    SDL_Renderer* renderer = nullptr;
    unsigned generation = 0;
    std::unordered_map<std::string, CachedRun> map;
    std::list<std::string> lru;  // front = most recently used
    size_t bytes = 0;
    size_t hits = 0, misses = 0;

    void clear() {
        map.clear();
        lru.clear();
        bytes = 0;
    }
};

constexpr size_t MAX_CACHE_BYTES = 48u << 20;
constexpr size_t MAX_CACHE_ENTRIES = 4096;

RunCache& run_cache() {
    static RunCache c;
    return c;
}

const Texture* rendered(const Font& font, const std::string& text, std::string_view rtl_script) {
    App* app = App::current();
    if (!app || !app->renderer()) return nullptr;
    RunCache& c = run_cache();
    // Textures of an earlier renderer are dead: start over.
    if (c.renderer != app->renderer() || c.generation != Texture::current_generation()) {
        c.clear();
        c.renderer = app->renderer();
        c.generation = Texture::current_generation();
    }
    std::string key = font.file();
    key += '\x1f';
    key += std::to_string(font.pixel_size());
    key += '\x1f';
    key += std::to_string(font.outline());
    key += '\x1f';
    key += rtl_script;
    key += '\x1f';
    key += text;
    if (auto it = c.map.find(key); it != c.map.end()) {
        ++c.hits;
        c.lru.splice(c.lru.begin(), c.lru, it->second.order);
        return it->second.tex.get();
    }
    ++c.misses;
    SDL_Surface* surf = nullptr;
    {
        Font::RightToLeft rtl(font, rtl_script);
        surf = TTF_RenderUTF8_Blended(font.ttf(), text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!surf) return nullptr;
    auto tex = Texture::from_surface(surf);
    size_t bytes = static_cast<size_t>(surf->w) * static_cast<size_t>(surf->h) * 4;
    SDL_FreeSurface(surf);
    if (!tex) return nullptr;
    // The most recent entry stays: the canvas may still hold it in its batch.
    while (c.lru.size() > 1 &&
           (c.bytes + bytes > MAX_CACHE_BYTES || c.map.size() >= MAX_CACHE_ENTRIES)) {
        auto old = c.map.find(c.lru.back());
        c.bytes -= old->second.bytes;
        c.map.erase(old);
        c.lru.pop_back();
    }
    c.lru.push_front(key);
    CachedRun entry{std::move(tex), bytes, c.lru.begin()};
    const Texture* out = entry.tex.get();
    c.bytes += bytes;
    c.map.emplace(std::move(key), std::move(entry));
    return out;
}

}  // namespace

Vec2 TextLayout::size() const {
    float h = lines.empty() ? 0 : line_height * static_cast<float>(lines.size());
    return {width / pixel_scale, h / pixel_scale};
}

std::vector<std::shared_ptr<Font>> font_chain(std::string_view face, int px, int outline) {
    std::vector<std::shared_ptr<Font>> out;
    for (auto& file : Fonts::chain(face)) {
        if (auto f = Fonts::get(file, px, outline)) out.push_back(std::move(f));
    }
    return out;
}

std::vector<TextRun> split_runs(std::string_view line,
                                const std::vector<std::shared_ptr<Font>>& chain) {
    std::vector<TextRun> runs;
    if (chain.empty()) return runs;
    // Levels only for a line that holds right-to-left text; others stay at 0.
    std::vector<int> levels;
    for (size_t i = 0; i < line.size();) {
        if (right_to_left(utf8::next(line, i))) {
            std::vector<char32_t> cps;
            for (size_t k = 0; k < line.size();) cps.push_back(utf8::next(line, k));
            levels = bidi_levels(cps);
            break;
        }
    }
    // A run is rendered as one picture: a very long line is cut into runs of
    // a bounded number of characters (after a space when there is one), so
    // that no picture outgrows memory and the parts outside the view are not
    // drawn at all.
    const size_t max_chars =
        static_cast<size_t>(std::clamp(8192 / std::max(chain.front()->pixel_size(), 1), 8, 512));
    size_t run_chars = 0;
    bool after_space = false;
    int cur = -1;
    size_t index = 0;  // of the character in the line
    for (size_t i = 0; i < line.size(); ++index) {
        size_t start = i;
        char32_t cp = utf8::next(line, i);
        if (cp < 0x20 || cp == 0x7F) continue;  // control characters draw nothing
        const int level = levels.empty() ? 0 : levels[index];
        int idx = -1;
        bool sticky = utf8::is_mark(cp) || utf8::is_space(cp);
        if (sticky && cur >= 0 && (chain[cur]->has_glyph(cp) || cp == 0x200D || cp == 0x200C)) {
            idx = cur;
        } else {
            for (size_t k = 0; k < chain.size(); ++k) {
                if (chain[k]->has_glyph(cp)) {
                    idx = static_cast<int>(k);
                    break;
                }
            }
            if (idx < 0) idx = cur >= 0 ? cur : 0;
        }
        bool joined = utf8::is_mark(cp) || cp == 0x200D || cp == 0x200C;
        bool full =
            !joined && (run_chars >= max_chars || (after_space && run_chars >= max_chars / 2));
        if (idx != cur || full || (!joined && level != runs.back().level)) {
            runs.push_back(TextRun{chain[idx], {}, 0, 0, level, {}});
            cur = idx;
            run_chars = 0;
        }
        runs.back().text.append(line.substr(start, i - start));
        ++run_chars;
        after_space = utf8::is_space(cp);
    }
    if (!levels.empty()) {
        for (auto& r : runs)
            if (r.level % 2 == 1) r.rtl_script = rtl_script_of(r.text);
        reorder_runs(runs);
    }
    float x = 0;
    for (auto& r : runs) {
        r.x = x;
        r.width = static_cast<float>(r.font->measure(r.text, r.rtl_script)) * r.font->scale();
        x += r.width;
    }
    return runs;
}

TextLayout layout_text(std::string_view text, const TextStyle& style, float max_width,
                       float max_height, float pixel_scale) {
    TextLayout L;
    if (!(pixel_scale > 0)) pixel_scale = 1;
    L.pixel_scale = pixel_scale;
    // Sizes from themes and callers are trusted only this far: a huge size
    // would ask for a surface larger than memory.
    float want = std::isfinite(style.size) ? style.size * pixel_scale : 1.f;
    int px =
        static_cast<int>(std::lround(std::clamp(want, 1.f, static_cast<float>(MAX_PIXEL_SIZE))));
    auto chain = font_chain(style.font, px);
    if (chain.empty()) return L;
    const Font& main = *chain.front();
    L.ascent = static_cast<float>(main.ascent());
    const float spacing = style.line_spacing * pixel_scale;
    L.line_height = static_cast<float>(main.line_skip()) + spacing;
    const bool bounded = max_width > 0;
    // A hair of tolerance so that a box sized to its text keeps it on one line.
    const float max_w =
        bounded ? max_width * pixel_scale + 0.5f : std::numeric_limits<float>::infinity();

    // Lines that can be kept; one more is made so that a cut is noticed.
    size_t keep = std::numeric_limits<size_t>::max() - 1;
    if (style.max_lines > 0) keep = static_cast<size_t>(style.max_lines);
    if (max_height > 0 && style.overflow != Overflow::Visible && L.line_height > 0) {
        float fit = (max_height * pixel_scale + spacing + 0.5f) / L.line_height;
        keep = std::min(keep, fit >= 1 ? static_cast<size_t>(std::min(fit, 1e9f)) : size_t{1});
    }

    std::string clean = utf8::sanitize(text);
    std::vector<std::string> lines;
    std::string_view rest = clean;
    while (lines.size() <= keep) {
        size_t nl = rest.find('\n');
        std::string_view para = rest.substr(0, nl);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (style.wrap && bounded)
            wrap_paragraph(para, max_w, chain, lines, keep + 1);
        else
            lines.emplace_back(para);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    keep = std::min(keep, lines.size());
    if (keep < lines.size()) {
        L.truncated = true;
        lines.resize(keep);
        if (style.overflow == Overflow::Ellipsis) {
            lines.back() = bounded ? ellipsize(lines.back(), max_w, true, chain)
                                   : std::string(rtrim(lines.back())) + ELLIPSIS;
        }
    }
    if (style.overflow == Overflow::Ellipsis && bounded) {
        for (auto& l : lines) {
            std::string cut = ellipsize(l, max_w, false, chain);
            if (cut != l) {
                L.truncated = true;
                l = std::move(cut);
            }
        }
    }

    for (auto& l : lines) {
        TextLine line;
        line.runs = split_runs(l, chain);
        for (auto& r : line.runs) line.width = std::max(line.width, r.x + r.width);
        line.text = std::move(l);
        L.width = std::max(L.width, line.width);
        L.lines.push_back(std::move(line));
    }
    return L;
}

Vec2 measure_text(std::string_view text, const TextStyle& style, float pixel_scale) {
    TextStyle s = style;
    s.wrap = false;
    s.overflow = Overflow::Visible;
    s.max_lines = 0;
    return layout_text(text, s, 0, 0, pixel_scale).size();
}

void draw_text(Canvas& canvas, const TextLayout& L, Rect box, const TextStyle& style) {
    if (L.lines.empty()) return;
    const float s = L.pixel_scale;
    const Vec2 total = L.size();
    float y0 = box.y;
    if (style.v_align == VAlign::Center)
        y0 += (box.h - total.y) / 2;
    else if (style.v_align == VAlign::Bottom)
        y0 += box.h - total.y;

    // Whole pixels keep glyphs sharp when the node is only translated.
    const Transform2D& t = canvas.transform();
    const bool axis =
        t.b == 0 && t.c == 0 && std::fabs(t.a - 1) < 1e-4f && std::fabs(t.d - 1) < 1e-4f;
    const float ps = canvas.pixel_scale() > 0 ? canvas.pixel_scale() : 1;
    auto snap_x = [&](float x) { return axis ? std::round((t.tx + x) * ps) / ps - t.tx : x; };
    auto snap_y = [&](float y) { return axis ? std::round((t.ty + y) * ps) / ps - t.ty : y; };

    const int outline_px =
        style.outline_width > 0 && std::isfinite(style.outline_width)
            ? std::clamp(static_cast<int>(std::lround(style.outline_width * s)), 1, 64)
            : 0;
    const Color outline =
        style.outline_color.with_alpha(style.outline_color.a * style.outline_opacity);

    // Only what can show is drawn: lines and runs outside the clip are left
    // out (a long text in a scroll view, a field scrolled to its end).
    const Rect clip = canvas.clip_rect();
    auto visible = [&](Rect r) {
        Vec2 p[4] = {t.apply({r.x, r.y}), t.apply({r.right(), r.y}), t.apply({r.x, r.bottom()}),
                     t.apply({r.right(), r.bottom()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return x1 >= clip.x && x0 <= clip.right() && y1 >= clip.y && y0 <= clip.bottom();
    };
    const float line_h = L.line_height / s;
    const float pad = static_cast<float>(outline_px) / s + line_h;  // outlines and tall glyphs

    for (size_t i = 0; i < L.lines.size(); ++i) {
        const TextLine& line = L.lines[i];
        if (!visible({box.x - pad, y0 + static_cast<float>(i) * line_h - pad,
                      line.width / s + 2 * pad + std::fabs(box.w), line_h + 2 * pad})) {
            continue;
        }
        float x0 = box.x;
        if (style.h_align == HAlign::Center)
            x0 += (box.w - line.width / s) / 2;
        else if (style.h_align == HAlign::Right)
            x0 += box.w - line.width / s;
        x0 = snap_x(x0);
        const float ly = snap_y(y0 + static_cast<float>(i) * L.line_height / s);
        auto place = [&](const TextRun& r, const Texture& tex, float grow) {
            float fs = r.font->scale();
            float dy = (L.ascent - static_cast<float>(r.font->ascent()) * fs) / s;
            return Rect{x0 + r.x / s - grow, ly + dy - grow,
                        static_cast<float>(tex.width()) * fs / s,
                        static_cast<float>(tex.height()) * fs / s};
        };
        auto run_visible = [&](const TextRun& r) {
            return visible({x0 + r.x / s - pad, ly - pad, r.width / s + 2 * pad, line_h + 2 * pad});
        };
        if (outline_px > 0 && outline.a > 0) {
            for (auto& r : line.runs) {
                if (!run_visible(r)) continue;
                auto of = Fonts::get(r.font->file(), r.font->pixel_size(), outline_px);
                if (!of) continue;
                if (const Texture* tex = rendered(*of, r.text, r.rtl_script)) {
                    canvas.texture(*tex, place(r, *tex, static_cast<float>(outline_px) / s),
                                   outline);
                }
            }
        }
        for (auto& r : line.runs) {
            if (!run_visible(r)) continue;
            if (const Texture* tex = rendered(*r.font, r.text, r.rtl_script)) {
                canvas.texture(*tex, place(r, *tex, 0), style.color);
            }
        }
    }
}

TextCacheStats text_cache_stats() {
    const RunCache& c = run_cache();
    return {c.map.size(), c.bytes, c.hits, c.misses};
}

void clear_text_cache() { run_cache().clear(); }

}  // namespace tw
