/*
 * Walks the scene tree, turns the label and button texts that can be seen into records, and checks
 * lists of such records for size, place and translation. shown_texts comes first, since the three
 * checks work on the list it returns. A check answers with one line per offence, so an empty list
 * means a pass. The records hold plain pointers to the controls, and misplaced_texts follows them
 * to the parents, so it must run while the tree still stands.
 */
#include "tests/catalogue/text_checks.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>

#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/text.hpp"
#include "platform/utf8.hpp"

namespace tw::catalogue {

namespace {

// A digit, more digits or separators, then at most two letters that must end the word. "1.2K"
// matches whole and "17h 38m" as two amounts, while in "10min" the three letters stay and count as
// untranslated.
const std::regex AMOUNT("[0-9][0-9.,:]*[A-Za-z]{0,2}\\b");

// Units a text may reach past an edge before it counts as leaving it
// (glyph edges, rounding to whole pixels).
constexpr float SLACK = 2;

// The upright rectangle around the four moved corners. The extremes are taken over all four
// because a rotation or a mirroring scale can put any of them leftmost or topmost.
Rect bounds(const Transform2D& t, Rect r) {
    Vec2 p[4] = {t.apply({r.x, r.y}), t.apply({r.right(), r.y}), t.apply({r.x, r.bottom()}),
                 t.apply({r.right(), r.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// With room 100 and used 60 the offsets are 0, 20 and 40. Text larger than its room gets a
// negative offset when centred or end-aligned (room 40, used 60, centred: -10), which lets
// inside() see it stick out on that side.
float align(float room, float used, int how) {  // how: 0 start, 1 centre, 2 end
    return how == 1 ? (room - used) / 2 : how == 2 ? room - used : 0;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK &&
           inner.right() <= outer.right() + SLACK && inner.bottom() <= outer.bottom() + SLACK;
}

// The text's lines in the control's own coordinates, as it draws them.
struct Ink {
    Rect rect;
    bool truncated = false;
    float size = 0;  // the font size it is drawn at
};

// Gives a result for labels and buttons with drawn lines and nothing for other controls.
// shown_texts relies on this when it casts a control that is not a Label to Button.
std::optional<Ink> local_ink(Control& c) {
    if (auto* l = dynamic_cast<Label*>(&c)) {
        if (l->text().empty()) return std::nullopt;
        const TextLayout& L = l->current_layout();
        if (L.lines.empty()) return std::nullopt;
        const TextStyle s = l->style();
        const Vec2 used = L.size(), room = l->size();
        // The casts need both alignment enums to number start, centre and end as 0, 1 and 2, the
        // values align() expects.
        return Ink{Rect{align(room.x, used.x, static_cast<int>(s.h_align)),
                        align(room.y, used.y, static_cast<int>(s.v_align)), used.x, used.y},
                   L.truncated, s.size};
    }
    if (auto* b = dynamic_cast<Button*>(&c)) {
        if (b->text().empty()) return std::nullopt;
        const Button::ShownText t = b->shown_text(text_pixel_scale());
        const Vec2 used = t.layout->size();
        // The horizontal place comes ready in the box; the vertical one is worked out here by
        // centring the lines in the box's height.
        return Ink{Rect{t.box.x, t.box.y + align(t.box.h, used.y, 1), used.x, used.y},
                   t.layout->truncated, t.style.size};
    }
    return std::nullopt;
}

}  // namespace

std::string describe(const ShownText& t) { return t.path + " \"" + t.text + "\""; }

std::vector<ShownText> shown_texts(App& app) {
    std::vector<ShownText> out;
    const Rect window({0, 0}, app.logical_size());
    // A std::function, so that the lambda can call itself. Opacity and clip are passed by value:
    // what a node changes reaches its own subtree but not its siblings.
    std::function<void(Node&, float, Rect, const std::string&)> walk =
        [&](Node& n, float opacity, Rect clip, const std::string& path) {
            if (!n.visible() || n.is_queued_for_free()) return;
            // Opacity multiplies down the path: 0.5 inside 0.5 inside 0.1 gives 0.025, under the
            // limit, and the whole subtree is left out.
            opacity *= n.opacity * n.modulate.a;
            if (opacity < 0.05f) return;
            const std::string here = path.empty() ? n.name : path + "/" + n.name;
            auto* c = dynamic_cast<Control*>(&n);
            if (c) {
                if (auto ink = local_ink(*c)) {
                    const Transform2D t = n.global_transform();
                    ShownText s;
                    s.control = c;
                    s.text = dynamic_cast<Label*>(c) ? static_cast<Label*>(c)->text()
                                                     : static_cast<Button*>(c)->text();
                    s.path = here;
                    s.box = bounds(t, Rect({0, 0}, c->size()));
                    s.ink = bounds(t, ink->rect);
                    s.truncated = ink->truncated;
                    s.size = ink->size * t.scale_y();
                    Control* parent = c->parent_control();
                    // A parent with no width or no height cannot frame anything, so the window
                    // stands in for it, as it does for a control without a parent.
                    s.frame = parent && parent->size().x > 0 && parent->size().y > 0
                                  ? parent->global_rect()
                                  : window;
                    // The clip differs from the window only once a control further up has narrowed
                    // it.
                    s.in_view = !(clip == window);
                    // A text that is partly clipped is kept with its full ink; only one with
                    // nothing left inside the clip is dropped.
                    const Rect seen = s.ink.intersect(clip);
                    if (seen.w > 0 && seen.h > 0) out.push_back(std::move(s));
                }
                // Done after the control's own text is recorded, so it narrows the view for the
                // children only.
                if (c->clip_contents) clip = clip.intersect(c->global_rect());
            }
            for (auto& k : n.children()) walk(*k, opacity, clip, here);
        };
    for (Layer* l : app.layers()) walk(*l, 1, window, "");
    return out;
}

std::vector<std::string> small_texts(const std::vector<ShownText>& texts, float min_size) {
    std::vector<std::string> out;
    for (const ShownText& t : texts)
        if (t.size < min_size - 0.01f)
            out.push_back(describe(t) + ": " + std::to_string(static_cast<int>(std::lround(t.size))) +
                          " units");
    return out;
}

std::vector<std::string> misplaced_texts(const std::vector<ShownText>& texts, Rect window) {
    std::vector<std::string> out;
    // The tests form a chain, so a text gets at most one line here, for the first rule it breaks.
    for (const ShownText& t : texts) {
        if (t.truncated) {
            out.push_back(describe(t) + ": cut short");
        } else if (!inside(t.ink, t.box)) {
            out.push_back(describe(t) + ": leaves its box");
        } else if (!inside(t.ink, t.frame) && !(t.in_view && t.frame == window)) {
            // Crossing the frame is excused only when the text lies in a clipping view and its
            // frame is the window itself; one with a parent box of its own is still reported.
            out.push_back(describe(t) + ": leaves its parent");
        }
    }
    // Neighbours: the same parent, or parents side by side.
    for (size_t i = 0; i < texts.size(); ++i) {
        // Starting at i + 1 compares a pair once and no text with itself.
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const Node* pi = texts[i].control->parent();
            const Node* pj = texts[j].control->parent();
            const bool near = pi == pj || (pi && pj && pi->parent() == pj->parent());
            if (!near) continue;
            const Rect both = texts[i].ink.intersect(texts[j].ink);
            // The overlap must exceed the slack in both directions: 30 by 1.5 units passes, 30 by
            // 3 is reported.
            if (both.w > SLACK && both.h > SLACK)
                out.push_back(describe(texts[i]) + ": lies over " + describe(texts[j]));
        }
    }
    return out;
}

std::vector<std::string> untranslated_texts(const std::vector<ShownText>& texts,
                                            const std::set<std::string>& server_texts,
                                            const std::vector<std::string>& fixed_texts) {
    // The server's names, longest first, so that a name holding another is
    // taken out whole. Lower-case words are the server's keys and kinds
    // ("camp", "spearmen"), never shown as they are.
    std::vector<std::string> names;
    for (const std::string& s : server_texts)
        if (s.size() >= 2 && std::any_of(s.begin(), s.end(), [](char ch) {
                return std::isupper(static_cast<unsigned char>(ch)) || ch == ' ';
            }))
            names.push_back(s);
    // The fixed texts skip the filter above, so a lower-case one is taken out as well.
    names.insert(names.end(), fixed_texts.begin(), fixed_texts.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::vector<std::string> out;
    for (const ShownText& t : texts) {
        std::string rest;
        int depth = 0;
        // Depth is counted so that nested brackets work: "[Ab [c]] x" leaves " x". A closing
        // bracket without an opening one is kept, and an opening one that is not closed hides the
        // rest of the text.
        for (char ch : t.text) {  // what lies outside the brackets
            if (ch == '[') ++depth;
            else if (ch == ']' && depth > 0) --depth;
            else if (depth == 0) rest += ch;
        }
        for (const std::string& n : names)
            for (size_t at = rest.find(n); at != std::string::npos; at = rest.find(n, at))
                rest.erase(at, n.size());
        // Amounts and durations keep their short units ("1.2K", "17h 38m").
        rest = std::regex_replace(rest, AMOUNT, "");
        int letters = 0;
        // The cast is needed because std::isalpha is undefined for negative char values, which
        // bytes of UTF-8 text can be.
        for (char ch : rest) letters += std::isalpha(static_cast<unsigned char>(ch)) ? 1 : 0;
        // A single leftover letter is let through, such as the "x" of "x3" once the amount is
        // gone.
        if (letters >= 2) out.push_back(describe(t) + ": not from the tables");
    }
    return out;
}

}  // namespace tw::catalogue
