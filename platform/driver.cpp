/*
 * Plays input and time into an App by stepping its frames on the shared Loop clock. The gesture
 * calls each fill in a ScriptAction and hand it to perform(), which scripts also use, so both take
 * the same path. Lookups by name go through find(), and press() turns a name into a tap at a
 * point.
 */
#include "platform/driver.hpp"

#include "platform/control.hpp"
#include "platform/loop.hpp"

namespace tw {

void Driver::advance(double seconds, double frame) {
    if (frame <= 0) frame = FRAME;
    Loop& loop = Loop::get();
    double end = loop.now() + seconds;
    while (end - loop.now() > 1e-9) {
        // The last frame is cut to fit: 0.04 s at 1/60 gives two full frames and one of about
        // 0.0067 s.
        double dt = std::min(frame, end - loop.now());
        app_.frame(dt);
        if (!loop.manual_clock()) break;  // a real clock moves by itself
    }
}

Node* Driver::find(std::string_view name) const {
    // Top layers first: an overlay's node wins over a screen's of the same name.
    auto layers = app_.layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->name == name) return *it;
        if (Node* n = (*it)->find(name)) return n;
    }
    return nullptr;
}

bool Driver::is_shown(std::string_view name) const {
    Node* n = find(name);
    // A node queued for freeing can still be found by name, so it is ruled out here.
    return n && n->is_visible_in_tree() && !n->is_queued_for_free();
}

Rect Driver::rect_of(std::string_view name) const {
    auto* c = find_as<Control>(name);
    return c ? c->global_rect() : Rect{};
}

bool Driver::press(std::string_view name) {
    // Brings rectangles up to date first, since the tap point and the hit test both depend on
    // them.
    app_.layout_pass();
    auto* c = find_as<Control>(name);
    if (!c || !c->is_visible_in_tree() || c->disabled() || c->is_queued_for_free()) return false;
    Vec2 p = c->global_rect().center();
    // Something over the centre would take the tap instead.
    Control* hit = app_.hit_test(p);
    // A hit on a descendant still counts as this control.
    if (hit != c && !c->is_ancestor_of(hit)) return false;
    tap(p);
    return true;
}

namespace {
ScriptAction action(ScriptOp op) {
    ScriptAction a;
    a.op = op;
    return a;
}
}  // namespace

void Driver::perform(const ScriptAction& a) {
    ActionPlayer player(app_, a, Loop::get().now());
    // Each update is followed by a frame, so a tap's press and release land
    // in different frames, as a finger's would.
    while (!player.update(Loop::get().now())) app_.frame(FRAME);
    // The update that ends the loop has had no frame yet; this one lets the app handle its input.
    app_.frame(FRAME);
}

void Driver::tap(Vec2 p) {
    ScriptAction a = action(ScriptOp::Tap);
    a.a = p;
    perform(a);
}

void Driver::drag(Vec2 from, Vec2 to, double seconds) {
    ScriptAction a = action(ScriptOp::Drag);
    a.a = from;
    a.b = to;
    a.duration = seconds;
    perform(a);
}

void Driver::pinch(Vec2 center, float factor) {
    ScriptAction a = action(ScriptOp::Pinch);
    a.a = center;
    a.factor = factor;
    perform(a);
}

void Driver::wheel(bool up, Vec2 p) {
    ScriptAction a = action(ScriptOp::Wheel);
    a.a = p;
    a.up = up;
    perform(a);
}

void Driver::back() { perform(action(ScriptOp::Back)); }

void Driver::type(std::string_view text) {
    ScriptAction a = action(ScriptOp::Type);
    a.text = std::string(text);
    perform(a);
}

void Driver::key(std::string_view name) {
    ScriptAction a = action(ScriptOp::Key);
    a.text = std::string(name);
    perform(a);
}

bool Driver::screenshot(const std::string& path) {
    app_.layout_pass();
    return app_.save_screenshot(path);
}

void Driver::run(const std::vector<ScriptAction>& script) {
    double t0 = Loop::get().now();
    for (const auto& a : script) {
        // Times count from the script's start, so an action's own length shortens the next wait:
        // after a 0.3 s drag at 1.0, an action at 2.0 waits about 0.7 s. A late one plays at once.
        double wait = t0 + a.at - Loop::get().now();
        if (wait > 0) advance(wait);
        if (a.op == ScriptOp::Screenshot) {
            screenshot(a.text);
            continue;
        }
        perform(a);
        if (app_.quitting()) return;
    }
}

bool Driver::run_text(std::string_view script, std::string* error) {
    ScriptParse p = parse_script(script);
    if (!p.ok()) {
        if (error) *error = p.error;
        return false;
    }
    // Reached only when the whole text has parsed, so a bad line means no action is played.
    run(p.actions);
    return true;
}

}  // namespace tw
