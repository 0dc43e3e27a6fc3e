/*
 * Keeps a look as three maps of boxes, colours and sizes, filled in code for the plain look or
 * read from JSON. A lookup tries the theme's own map first, then the shared plain instance, then a
 * fixed value, so a theme read from text starts empty and owns just what its document states.
 * Saving turns the maps into text, writes that to a temporary file and renames it into place.
 * Loading rejects a document of the wrong format as a whole, but drops single entries it can't
 * use.
 */
#include "platform/theme.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace tw {
namespace {

// Written by to_text and compared by from_text, so changing it makes every theme saved earlier
// unreadable.
constexpr const char* FORMAT = "tarnwick-theme";
constexpr int VERSION = 1;

std::string color_hex(Color c) {
    auto byte = [](float v) {
        // Clamping before scaling keeps each channel to two hex digits: 0.5 becomes 127.5, rounds
        // to 128 and prints as 80, while 1.7 prints as ff.
        int b = static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        return b;
    };
    char buf[16];
    // Tests the rounded alpha, so 0.999 counts as opaque and gets the short form without alpha.
    if (byte(c.a) == 255) {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    } else {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b),
                      byte(c.a));
    }
    return buf;
}

// Empty text and text that doesn't parse both give `def`, so one bad colour doesn't cost the rest
// of its box.
Color read_color(const Json& obj, std::string_view key, Color def) {
    auto text = json::str(obj, key);
    if (text.empty()) return def;
    return Color::parse(text).value_or(def);
}

// Whole-pixel values stay whole in the file; others keep their fraction.
Json number(float v) {
    // The magnitude test keeps the cast within int64_t and sends infinity to the line below; NaN
    // fails the first test. 12.0 is stored as 12, 0.5 as 0.5.
    if (std::floor(v) == v && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);
    return static_cast<double>(v);
}

Json box_to_json(const StyleBox& b) {
    Json j = Json::object();
    j["bg"] = color_hex(b.bg);
    j["border"] = color_hex(b.border);
    j["border_width"] = number(b.border_width);
    j["radius"] = number(b.radius);
    j["margin_left"] = number(b.margin_left);
    j["margin_top"] = number(b.margin_top);
    j["margin_right"] = number(b.margin_right);
    j["margin_bottom"] = number(b.margin_bottom);
    // A shadow with neither alpha nor size is left out with all four of its keys, so an offset
    // alone isn't saved.
    if (b.shadow.a > 0 || b.shadow_size > 0) {
        j["shadow"] = color_hex(b.shadow);
        j["shadow_size"] = number(b.shadow_size);
        j["shadow_offset_x"] = number(b.shadow_offset.x);
        j["shadow_offset_y"] = number(b.shadow_offset.y);
    }
    // Only false is written, because box_from_json takes a missing key as true.
    if (!b.draw_center) j["draw_center"] = false;
    return j;
}

// A length read from a theme document, kept within a few screens either way:
// a box with margins or a radius of 1e30 units would make every control it
// styles unmanageably large to lay out and draw.
constexpr double MAX_THEME_LENGTH = 4096;

float length(const Json& j, const char* key) {
    // Clamped as a double, before narrowing to float: 5000 becomes 4096 and -5000 becomes -4096.
    // Negative lengths within the range pass unchanged.
    return static_cast<float>(std::clamp(json::real(j, key), -MAX_THEME_LENGTH, MAX_THEME_LENGTH));
}

StyleBox box_from_json(const Json& j) {
    StyleBox b;
    b.bg = read_color(j, "bg", TRANSPARENT);
    b.border = read_color(j, "border", TRANSPARENT);
    b.border_width = length(j, "border_width");
    b.radius = length(j, "radius");
    b.margins(length(j, "margin_left"), length(j, "margin_top"), length(j, "margin_right"),
              length(j, "margin_bottom"));
    b.shadow = read_color(j, "shadow", TRANSPARENT);
    b.shadow_size = length(j, "shadow_size");
    b.shadow_offset = {length(j, "shadow_offset_x"), length(j, "shadow_offset_y")};
    b.draw_center = json::boolean(j, "draw_center", true);
    return b;
}

// `mx` serves left and right, `my` top and bottom: 18, 10 gives margins of 18, 10, 18, 10.
StyleBox box(Color bg, float radius, float border_width, Color border, float mx, float my) {
    return StyleBox::flat(bg, radius, border_width, border).margins(mx, my, mx, my);
}

// The plain look: quiet greys that read on any background, so that a screen
// without the application theme is still usable.
void fill_plain(Theme& t) {
    using namespace theme_key;
    const Color text = Color::hex("#e8e9ec");
    const Color muted = Color::hex("#868b94");
    const Color face = Color::hex("#3b4049");
    const Color edge = Color::hex("#5a616d");
    const Color accent = Color::hex("#6e9fe0");
    const Color well = Color::hex("#1f2228");

    t.set_box(BUTTON, "normal", box(face, 10, 2, edge, 18, 10));
    // The other button states derive from `face` and `edge`, so changing those two constants
    // shifts them all together.
    t.set_box(BUTTON, "hover", box(face.lightened(0.08f), 10, 2, edge, 18, 10));
    t.set_box(BUTTON, "pressed", box(face.darkened(0.25f), 10, 2, edge, 18, 10));
    t.set_box(BUTTON, "disabled", box(face.darkened(0.35f), 10, 2, edge.darkened(0.3f), 18, 10));
    // Just an outline in the accent colour: no fill, no centre and no margins of its own.
    StyleBox focus = box(TRANSPARENT, 10, 2, accent, 0, 0);
    focus.draw_center = false;
    t.set_box(BUTTON, "focus", focus);
    t.set_color(BUTTON, "text", text);
    t.set_color(BUTTON, "text_hover", text);
    t.set_color(BUTTON, "text_pressed", WHITE);
    t.set_color(BUTTON, "text_disabled", muted);
    t.set_color(BUTTON, "text_focus", text);

    t.set_color(LABEL, "text", text);

    t.set_box(PANEL, "background", box(Color::hex("#2b2f36"), 12, 2, edge, 18, 18));

    t.set_box(TEXT_FIELD, "normal", box(well, 8, 2, edge, 16, 10));
    t.set_box(TEXT_FIELD, "focused", box(well, 8, 2, accent, 16, 10));
    t.set_box(TEXT_FIELD, "disabled", box(well.darkened(0.3f), 8, 2, edge.darkened(0.3f), 16, 10));
    t.set_color(TEXT_FIELD, "text", text);
    t.set_color(TEXT_FIELD, "caret", text);
    t.set_color(TEXT_FIELD, "placeholder", muted);
    t.set_color(TEXT_FIELD, "selection", accent.with_alpha(0.35f));

    t.set_box(SLIDER, "track", StyleBox::flat(well, 8));
    t.set_box(SLIDER, "grabber_area", StyleBox::flat(accent, 8));
    t.set_box(SLIDER, "grabber_area_highlight", StyleBox::flat(accent.lightened(0.1f), 8));
    t.set_color(SLIDER, "grabber", text);
    t.set_color(SLIDER, "grabber_highlight", WHITE);

    t.set_box(PROGRESS_BAR, "track", StyleBox::flat(well, 10));
    t.set_box(PROGRESS_BAR, "fill", StyleBox::flat(accent, 10));
    t.set_color(PROGRESS_BAR, "text", text);

    t.set_color(SWITCH, "text", text);
    t.set_color(SWITCH, "track_off", well.lightened(0.15f));
    t.set_color(SWITCH, "track_on", accent);
    t.set_color(SWITCH, "knob", text);

    t.set_color(SCROLL, "bar", Color{1, 1, 1, 0.35f});

    t.set_color(DIALOG, "veil", Color{0, 0, 0, 0.55f});
}

}  // namespace

// A default-constructed theme owns all the plain entries, so find_box and find_color succeed for
// them. Use empty() where it matters what a theme sets itself.
Theme::Theme() { fill_plain(*this); }

// Has to clear the maps because the constructor has just filled them; the default font and its
// size keep their initial values.
Theme Theme::empty() {
    Theme t;
    t.boxes_.clear();
    t.colors_.clear();
    t.sizes_.clear();
    return t;
}

const Theme& Theme::plain() {
    // Built once, on the first call. The constructor only uses setters, never the lookups that
    // call plain(), so the initialisation can't re-enter itself.
    static const Theme p;
    return p;
}

// ("button", "normal") gives "button/normal", which is also the member name in the saved JSON.
// Changing the separator would orphan the entries of existing files. A slash inside a kind or name
// could make two different pairs share a key.
std::string Theme::key(std::string_view kind, std::string_view name) {
    std::string k(kind);
    k += '/';
    k += name;
    return k;
}

void Theme::set_box(std::string_view kind, std::string_view name, const StyleBox& b) {
    boxes_[key(kind, name)] = b;
}
void Theme::set_color(std::string_view kind, std::string_view name, Color c) {
    colors_[key(kind, name)] = c;
}
void Theme::set_size(std::string_view kind, std::string_view name, float v) {
    sizes_[key(kind, name)] = v;
}

// The pointer leads into the map: it stays valid while other entries are added, shows the new
// value after set_box on the same key, and dies with the entry or the theme.
const StyleBox* Theme::find_box(std::string_view kind, std::string_view name) const {
    auto it = boxes_.find(key(kind, name));
    return it == boxes_.end() ? nullptr : &it->second;
}
const Color* Theme::find_color(std::string_view kind, std::string_view name) const {
    auto it = colors_.find(key(kind, name));
    return it == colors_.end() ? nullptr : &it->second;
}
const float* Theme::find_size(std::string_view kind, std::string_view name) const {
    auto it = sizes_.find(key(kind, name));
    return it == sizes_.end() ? nullptr : &it->second;
}

StyleBox Theme::box(std::string_view kind, std::string_view name) const {
    if (auto* b = find_box(kind, name)) return *b;
    // The plain look has already searched its own map at this point, so it skips the second
    // search.
    if (this != &plain()) {
        if (auto* b = plain().find_box(kind, name)) return *b;
    }
    return {};
}
Color Theme::color(std::string_view kind, std::string_view name) const {
    if (auto* c = find_color(kind, name)) return *c;
    if (this != &plain()) {
        if (auto* c = plain().find_color(kind, name)) return *c;
    }
    return WHITE;
}
// fill_plain sets no sizes, so a size this theme lacks currently ends at 0.
float Theme::size(std::string_view kind, std::string_view name) const {
    if (auto* v = find_size(kind, name)) return *v;
    if (this != &plain()) {
        if (auto* v = plain().find_size(kind, name)) return *v;
    }
    return 0;
}
// Doesn't consult the plain look: a theme without "font_size" for the kind answers with its own
// default size, not the plain one's.
float Theme::font_size(std::string_view kind) const {
    if (auto* v = find_size(kind, "font_size")) return *v;
    return default_font_size;
}

std::string Theme::to_text() const {
    Json j = Json::object();
    j["format"] = FORMAT;
    j["version"] = VERSION;
    j["default_font"] = default_font;
    j["default_font_size"] = number(default_font_size);
    Json boxes = Json::object();
    for (auto& [k, b] : boxes_) boxes[k] = box_to_json(b);
    Json colors = Json::object();
    for (auto& [k, c] : colors_) colors[k] = color_hex(c);
    Json sizes = Json::object();
    for (auto& [k, v] : sizes_) sizes[k] = number(v);
    j["boxes"] = std::move(boxes);
    j["colors"] = std::move(colors);
    j["sizes"] = std::move(sizes);
    // With the `replace` handler, invalid UTF-8 in a key or font path becomes a replacement
    // character; the default handler would throw.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Theme> Theme::from_text(std::string_view text) {
    auto doc = json::decode(text);
    if (!doc || !doc->is_object() || json::str(*doc, "format") != FORMAT) return std::nullopt;
    // Starting empty leaves whatever the document omits to the plain look at lookup time.
    Theme t = empty();
    t.default_font = json::str(*doc, "default_font");
    // A size of 0 or below becomes 1, so text can't vanish or turn negative; 28 matches the
    // member's initial value.
    t.default_font_size = static_cast<float>(
        std::clamp(json::real(*doc, "default_font_size", 28), 1.0, MAX_THEME_LENGTH));
    // Held in a named variable because items() refers to the object it walks, which must outlive
    // the loop.
    Json boxes = json::object(*doc, "boxes");
    for (auto& [k, v] : boxes.items()) {
        // A box replaces the plain one whole. A document giving only "bg" gets a transparent
        // border and no plain margins, as fields aren't merged.
        if (v.is_object()) t.boxes_[k] = box_from_json(v);
    }
    Json colors = json::object(*doc, "colors");
    for (auto& [k, v] : colors.items()) {
        auto s = json::as_str(v);
        if (!s) continue;
        // An unreadable colour gets no entry, so lookups fall back to the plain look, unlike a bad
        // colour inside a box, which turns transparent.
        if (auto c = Color::parse(*s)) t.colors_[k] = *c;
    }
    Json sizes = json::object(*doc, "sizes");
    for (auto& [k, v] : sizes.items()) {
        if (auto r = json::as_real(v))
            t.sizes_[k] = static_cast<float>(std::clamp(*r, -MAX_THEME_LENGTH, MAX_THEME_LENGTH));
    }
    return t;
}

int Theme::save(const std::string& path) const {
    const std::string text = to_text();
    // Beside the target, so that the rename stays within one directory and can replace the old
    // file in a single step.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno ? errno : EIO;
    size_t done = 0;
    // write may accept only part of the data, so `done` tracks the progress and the rest is
    // offered again.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before the cleanup calls, which may overwrite errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the final name doesn't come to stand for data not yet on
    // disk. The close runs even when fsync failed, to release the descriptor.
    int sync_err = ::fsync(fd) != 0 ? errno : 0;
    int close_err = ::close(fd) != 0 ? errno : 0;
    if (sync_err || close_err) {
        ::unlink(tmp.c_str());
        return sync_err ? sync_err : close_err;
    }
    // Until this succeeds, a file already at `path` is untouched.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return err ? err : EIO;
    }
    return 0;
}

// nullopt covers both an unreadable file and text that isn't a theme; the caller can't tell which.
std::optional<Theme> Theme::load(const std::string& path) {
    auto text = files::read_file(path);
    if (!text) return std::nullopt;
    return from_text(*text);
}

std::optional<Theme> Theme::load_resource(std::string_view rel) {
    auto text = files::read_resource(rel);
    if (!text) return std::nullopt;
    return from_text(*text);
}

}  // namespace tw
