#include "platform/font.hpp"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/files.hpp"

namespace tw {
namespace {

bool is_file(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ttf_ready() {
    if (TTF_WasInit()) return true;
    return TTF_Init() == 0;
}

// The shipped symbol faces, each with the Debian file it was copied from, for a
// tree whose fonts folder has not been filled yet.
struct Shipped {
    const char* resource;
    const char* system;
};
constexpr Shipped SHIPPED[] = {
    {"ui/fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"ui/fonts/NotoSansSymbols-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"},
    {"ui/fonts/NotoSansSymbols2-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"},
};

struct Registry {
    // Open faces by "file|px|outline".
    std::unordered_map<std::string, std::shared_ptr<Font>> faces;
    // Fallbacks by the face's absolute file.
    std::map<std::string, std::vector<std::string>, std::less<>> fallbacks;
    std::map<std::string, std::vector<std::string>, std::less<>> chains;
    std::map<std::string, std::string, std::less<>> system_faces;
    // Files SDL_ttf could not open (not a font, cut short): not tried again.
    std::set<std::string, std::less<>> unreadable;
    std::set<std::string, std::less<>> readable;
    std::string default_face;
    // Files by the path asked for, under the resource root they were found in
    // (every layout asks, and each answer would otherwise cost a few stats).
    std::map<std::string, std::string, std::less<>> resolved;
    std::string resolved_root;
};

Registry& reg() {
    static Registry r;
    return r;
}

// A face no longer used by anyone is closed once many sizes piled up (a tween
// of a font size would otherwise keep every size it passed through).
constexpr size_t MAX_OPEN_FACES = 160;
constexpr size_t MAX_MEASURES = 8192;
// Longer texts are measured afresh each time: the cache is for the words and
// runs that come back frame after frame, not for one-off giants.
constexpr size_t MAX_MEASURED_BYTES = 2048;

// A face cut short may still open (its directory and first tables are
// there) and then draw nothing: its table directory says where each table
// ends, and all of them must lie inside the file. Collections are left to
// FreeType.
bool tables_inside_file(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    auto be = [](const unsigned char* p, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | p[i];
        return v;
    };
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    unsigned char head[12];
    ok = size >= 12 && std::fseek(f, 0, SEEK_SET) == 0 && std::fread(head, 1, 12, f) == 12;
    if (ok && std::memcmp(head, "ttcf", 4) != 0) {
        uint64_t tables = be(head + 4, 2);
        for (uint64_t i = 0; ok && i < tables; ++i) {
            unsigned char rec[16];
            ok = std::fread(rec, 1, 16, f) == 16 &&
                 be(rec + 8, 4) + be(rec + 12, 4) <= static_cast<uint64_t>(size);
        }
    }
    std::fclose(f);
    return ok;
}

// Whether SDL_ttf can open the file as a whole face (asked once per file).
bool openable(const std::string& file) {
    if (file.empty()) return false;
    auto& r = reg();
    if (r.readable.count(file)) return true;
    if (r.unreadable.count(file) || !ttf_ready()) return false;
    if (!tables_inside_file(file)) {
        r.unreadable.insert(file);
        return false;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), 16);
    if (!f) {
        r.unreadable.insert(file);
        return false;
    }
    TTF_CloseFont(f);
    r.readable.insert(file);
    return true;
}

}  // namespace

struct Font::Cache {
    std::unordered_map<std::string, int> widths;
};

Font::Font(_TTF_Font* f, std::string file, int px, int outline)
    : ttf_(f),
      file_(std::move(file)),
      px_(px),
      outline_(outline),
      cache_(std::make_unique<Cache>()) {
    ascent_ = TTF_FontAscent(f);
    height_ = TTF_FontHeight(f);
    line_skip_ = TTF_FontLineSkip(f);
    if (outline > 0) {
        // Metrics are reported with the outline included; keep them for the
        // fill so that both runs line up.
        ascent_ -= outline;
        height_ -= 2 * outline;
    }
    // A face of fixed bitmap sizes keeps its height whatever size is asked.
    if (px > 0 && TTF_SetFontSize(f, px * 2) == 0) {
        int doubled = TTF_FontHeight(f) - 2 * outline;
        TTF_SetFontSize(f, px);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        if (doubled < height_ * 3 / 2 && height_ > 0)
            scale_ = px * 1.17f / static_cast<float>(height_);
    }
}

Font::~Font() {
    if (ttf_ && TTF_WasInit()) TTF_CloseFont(ttf_);
}

bool Font::has_glyph(char32_t cp) const { return TTF_GlyphIsProvided32(ttf_, cp) != 0; }

Font::RightToLeft::RightToLeft(const Font& font, std::string_view script) {
    if (script.empty()) return;
    ttf_ = font.ttf();
    TTF_SetFontDirection(ttf_, TTF_DIRECTION_RTL);
    TTF_SetFontScriptName(ttf_, std::string(script).c_str());
}

Font::RightToLeft::~RightToLeft() {
    if (!ttf_) return;
    // Back to what every face starts with: left to right, script unknown.
    TTF_SetFontDirection(ttf_, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(ttf_, "Zzzz");
}

int Font::measure(std::string_view utf8, std::string_view rtl_script) const {
    if (utf8.empty()) return 0;
    // A right-to-left run is keyed apart: its shaping (joined letters) may differ.
    std::string key;
    if (!rtl_script.empty()) {
        key = "\x1e";
        key += rtl_script;
        key += '\x1e';
    }
    key += utf8;
    auto it = cache_->widths.find(key);
    if (it != cache_->widths.end()) return it->second;
    const std::string s(utf8);
    int w = 0, h = 0;
    {
        RightToLeft rtl(*this, rtl_script);
        if (TTF_SizeUTF8(ttf_, s.c_str(), &w, &h) != 0) w = 0;
    }
    if (s.size() > MAX_MEASURED_BYTES) return w;
    if (cache_->widths.size() >= MAX_MEASURES) cache_->widths.clear();
    cache_->widths.emplace(std::move(key), w);
    return w;
}

std::string Fonts::resolve(std::string_view path) {
    if (path.empty()) return "";
    auto& r = reg();
    if (r.resolved_root != files::resource_root()) {
        r.resolved.clear();
        r.resolved_root = files::resource_root();
    }
    if (auto it = r.resolved.find(path); it != r.resolved.end()) return it->second;
    std::string file = find_file(path);
    r.resolved.emplace(std::string(path), file);
    return file;
}

std::string Fonts::find_file(std::string_view path) {
    if (path.front() == '/') {
        std::string p(path);
        return is_file(p) ? p : "";
    }
    std::string p = files::resource_path(path);
    for (auto& s : SHIPPED) {
        // A shipped face missing from the resources, or there but unreadable:
        // the system's copy of it, when there is one.
        if (path == s.resource && is_file(s.system) && (!is_file(p) || !openable(p)))
            return s.system;
    }
    return is_file(p) ? p : "";
}

std::shared_ptr<Font> Fonts::get(std::string_view path, int px, int outline) {
    if (px <= 0) px = 1;
    if (outline < 0) outline = 0;
    std::string file = resolve(path);
    if (file.empty() || !ttf_ready()) return nullptr;
    std::string key = file + "|" + std::to_string(px) + "|" + std::to_string(outline);
    auto& faces = reg().faces;
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    if (faces.size() >= MAX_OPEN_FACES) {
        std::erase_if(faces, [](const auto& kv) { return kv.second.use_count() == 1; });
    }
    if (!openable(file)) return nullptr;
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) {
        reg().unreadable.insert(file);
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    auto font = std::make_shared<Font>(f, file, px, outline);
    faces.emplace(std::move(key), font);
    return font;
}

std::string Fonts::default_face() {
    std::string& cached = reg().default_face;
    if (!cached.empty() && is_file(cached)) return cached;
    cached = resolve(SHIPPED[0].resource);
    if (!openable(cached)) cached = system_face({"DejaVu Sans", "sans-serif"});
    if (!openable(cached)) cached.clear();
    return cached;
}

std::string Fonts::system_face(const std::vector<std::string>& families) {
    std::string key;
    for (auto& f : families) key += f + "\n";
    auto& cache = reg().system_faces;
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // fontconfig's configuration lives until the process ends; freeing it
    // then keeps leak checkers quiet about what it holds.
    static const bool fc_ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    std::string result;
    if (!families.empty() && fc_ready) {
        FcPattern* pat = FcPatternCreate();
        for (auto& f : families) {
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
        }
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        if (match) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                result = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    // fontconfig may answer with a face SDL_ttf cannot open (Type 1, PCF).
    if (!result.empty()) {
        auto dot = result.rfind('.');
        std::string ext = dot == std::string::npos ? "" : result.substr(dot);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") result.clear();
    }
    cache.emplace(std::move(key), result);
    return result;
}

void Fonts::set_fallbacks(std::string_view face, std::vector<std::string> fallbacks) {
    std::string file = resolve(face);
    if (file.empty()) file = std::string(face);
    reg().fallbacks[file] = std::move(fallbacks);
    reg().chains.clear();
}

bool Fonts::has_fallbacks(std::string_view face) {
    std::string file = resolve(face);
    if (file.empty()) file = std::string(face);
    auto it = reg().fallbacks.find(file);
    return it != reg().fallbacks.end() && !it->second.empty();
}

void Fonts::install_system_fallbacks(const std::vector<std::string>& faces,
                                     const std::vector<std::vector<std::string>>& family_lists) {
    std::vector<std::string> fallbacks;
    for (auto& families : family_lists) {
        std::string f = system_face(families);
        if (!f.empty()) fallbacks.push_back(f);
    }
    for (auto& face : faces) {
        if (resolve(face).empty() || has_fallbacks(face)) continue;
        set_fallbacks(face, fallbacks);
    }
}

const std::vector<std::string>& Fonts::shipped_fallbacks() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (auto& s : SHIPPED) v.emplace_back(s.resource);
        return v;
    }();
    return list;
}

std::vector<std::string> Fonts::chain(std::string_view face) {
    auto& chains = reg().chains;
    if (auto it = chains.find(face); it != chains.end()) return it->second;
    std::vector<std::string> out;
    // Only faces that open: a broken file in the chain would leave its
    // characters to no face at all.
    auto add = [&](std::string_view p) {
        std::string f = resolve(p);
        if (!openable(f)) return;
        for (auto& o : out) {
            if (o == f) return;
        }
        out.push_back(std::move(f));
    };
    std::string file = resolve(face);
    add(face.empty() ? std::string_view(default_face()) : face);
    if (auto it = reg().fallbacks.find(file); it != reg().fallbacks.end()) {
        for (auto& f : it->second) add(f);
    }
    for (auto& s : shipped_fallbacks()) add(s);
    if (out.empty()) add(default_face());
    chains.emplace(std::string(face), out);
    return out;
}

void Fonts::reset() {
    reg().faces.clear();
    reg().fallbacks.clear();
    reg().chains.clear();
    reg().system_faces.clear();
    reg().unreadable.clear();
    reg().readable.clear();
    reg().default_face.clear();
    reg().resolved.clear();
}

}  // namespace tw
