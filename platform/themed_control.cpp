/*
 * Resolves a control's look entry by entry: its own overrides first, then the applied theme, which
 * itself falls back to the plain look. Font sizes also pass through a text scale shared by all
 * themed controls. Setters ask for a new layout where measurements may change and for a mere
 * redraw where only colour does. TextBlock keeps two finished text layouts so that repeated
 * measuring doesn't lay the same text out again.
 */
#include "platform/themed_control.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app.hpp"
#include "platform/theme.hpp"

namespace tw {

ThemedControl::ThemedControl(std::string kind) : kind_(std::move(kind)) {}
ThemedControl::~ThemedControl() = default;

// Overrides are stored under the kind they were set with, so earlier ones stop matching after a
// change of kind.
void ThemedControl::set_theme_kind(std::string kind) {
    kind_ = std::move(kind);
    queue_layout();
}

void ThemedControl::set_box_override(std::string_view name, const StyleBox& box) {
    // Must start from empty(): a default-constructed Theme owns every plain entry and would hide
    // the applied theme behind them.
    if (!own_) own_ = std::make_unique<Theme>(Theme::empty());
    own_->set_box(kind_, name, box);
    queue_layout();
}

void ThemedControl::set_color_override(std::string_view name, Color c) {
    if (!own_) own_ = std::make_unique<Theme>(Theme::empty());
    // Set again to what it is (a label recoloured each tick): nothing to draw.
    if (const Color* now = own_->find_color(kind_, name); now && *now == c) return;
    own_->set_color(kind_, name, c);
    queue_redraw();
}

void ThemedControl::set_size_override(std::string_view name, float v) {
    if (!own_) own_ = std::make_unique<Theme>(Theme::empty());
    // Setting the same value again returns before queue_layout, so repeating it each tick costs no
    // layout.
    if (const float* now = own_->find_size(kind_, name); now && *now == v) return;
    own_->set_size(kind_, name, v);
    queue_layout();
}

void ThemedControl::set_font_override(std::string face) {
    font_ = std::move(face);
    queue_layout();
}

void ThemedControl::clear_overrides() {
    own_.reset();
    font_.clear();
    queue_layout();
}

StyleBox ThemedControl::get_box(std::string_view name) const {
    if (own_) {
        // Uses find_box, not box(): the latter would answer from the plain look and the applied
        // theme would never be asked.
        if (auto* b = own_->find_box(kind_, name)) return *b;
    }
    return theme().box(kind_, name);
}

Color ThemedControl::get_color(std::string_view name) const {
    if (own_) {
        if (auto* c = own_->find_color(kind_, name)) return *c;
    }
    return theme().color(kind_, name);
}

bool ThemedControl::defines_box(std::string_view name) const {
    // find_box doesn't fall back, so a box known only to the plain look gives false. An applied
    // theme that was default-constructed owns those boxes and gives true.
    return (own_ && own_->find_box(kind_, name)) || theme().find_box(kind_, name);
}

float ThemedControl::get_size(std::string_view name) const {
    if (own_) {
        if (auto* v = own_->find_size(kind_, name)) return *v;
    }
    return theme().size(kind_, name);
}

float ThemedControl::get_font_size() const {
    if (own_) {
        // An override is scaled as well: 20 at a text scale of 1.5 gives 30.
        if (auto* v = own_->find_size(kind_, "font_size")) return scaled_text_size(*v);
    }
    return scaled_text_size(theme().font_size(kind_));
}

std::string ThemedControl::get_font() const {
    if (!font_.empty()) return font_;
    return theme().default_font;
}

TextStyle ThemedControl::text_style(std::string_view color_name) const {
    TextStyle s;
    s.font = get_font();
    s.size = get_font_size();
    s.color = get_color(color_name);
    return s;
}

Vec2 ThemedControl::min_size_for_width(float width) const {
    Vec2 c = content_min_size_for_width(width);
    // The larger value wins per axis: a custom {100, 0} and content of {60, 24} give {100, 24}.
    return {std::max(custom_min_size.x, c.x), std::max(custom_min_size.y, c.y)};
}

Vec2 min_size_for(const Control& c, float width) {
    if (auto* t = dynamic_cast<const ThemedControl*>(&c)) return t->min_size_for_width(width);
    return c.min_size();
}

namespace {
float g_text_scale = 1;
float g_text_floor = 0;
}  // namespace

void set_text_scale(float scale, float floor) {
    // Zero, negative, infinite and NaN values fall back to a scale of 1, and on the next line to
    // no floor.
    g_text_scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    g_text_floor = floor > 0 && std::isfinite(floor) ? floor : 0;
}

float text_scale() { return g_text_scale; }

float scaled_text_size(float size) {
    const float scaled = size * g_text_scale;
    if (g_text_scale >= 1) return scaled;
    // With scale 0.5 and floor 14, size 20 shrinks to 10 and is raised to 14, while size 12 stays
    // at 12, since the floor never enlarges a text beyond its own size.
    return std::max(scaled, std::min(size, g_text_floor));
}

float text_pixel_scale() {
    App* app = App::current();
    float s = app ? app->scale() : 1.f;
    // Without an App, or with a scale that isn't positive, one unit counts as one pixel.
    return s > 0 ? s : 1.f;
}

// Colour isn't compared, so a change of colour alone reuses the layout. A new style field that
// affects layout must be added both here and in get().
bool TextBlock::Slot::matches(std::string_view t, const TextStyle& s, float mw, float mh,
                              float sc) const {
    return valid && t == text && s.font == font && s.size == size && mw == max_w && mh == max_h &&
           sc == scale && s.wrap == wrap && s.overflow == overflow && s.max_lines == max_lines &&
           s.line_spacing == spacing;
}

// The returned reference points into a slot: it survives the next miss, which fills the other
// slot, but the second miss overwrites it.
const TextLayout& TextBlock::get(std::string_view text, const TextStyle& style, float max_width,
                                 float max_height, float pixel_scale) {
    for (int i = 0; i < 2; ++i) {
        if (slots_[i].matches(text, style, max_width, max_height, pixel_scale)) {
            last_ = i;
            return slots_[i].layout;
        }
    }
    // Replaces the slot not used last. Asked at widths 200, 120, 200, 120, the first two calls
    // fill both slots and the later two hit.
    last_ = 1 - last_;
    Slot& s = slots_[last_];
    s.text.assign(text);
    s.font = style.font;
    s.size = style.size;
    s.max_w = max_width;
    s.max_h = max_height;
    s.scale = pixel_scale;
    s.wrap = style.wrap;
    s.overflow = style.overflow;
    s.max_lines = style.max_lines;
    s.spacing = style.line_spacing;
    s.layout = layout_text(text, style, max_width, max_height, pixel_scale);
    s.valid = true;
    return s.layout;
}

}  // namespace tw
