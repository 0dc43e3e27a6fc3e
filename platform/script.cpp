/*
 * Turns a text of timed lines into actions and plays them into the App as input events.
 * parse_script() checks the lines one by one and sorts the result by time. ScriptRunner then runs
 * on the loop's frame callback: it wraps each action that falls due in an ActionPlayer and updates
 * the active players until they report that they are over. Script times count from the start of
 * the run; the runner adds its own start time, so players compare against the loop's clock.
 */
#include "platform/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/loop.hpp"

namespace tw {

namespace {

// The words are views into `s` and last no longer than the text behind it. Runs of blanks produce
// no empty words.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool read_number(std::string_view w, double& out) {
    if (w.empty()) return false;
    // from_chars accepts a minus sign but no plus, so a leading one is dropped here: "+5" reads as
    // 5.
    if (w.front() == '+') w.remove_prefix(1);
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word has to be used up, which refuses "12px"; "inf" and "nan" do parse and are
    // refused by isfinite.
    return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
}

// The rest of the line after the first `skip` words (for text and paths).
std::string_view rest_after(std::string_view line, int skip) {
    size_t i = 0;
    for (int k = 0; k < skip; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    // In "at 3.2 type  Mira", with two spaces after the action, the text keeps one of them.
    if (i < line.size()) ++i;  // the one separator; further spaces belong to the text
    return line.substr(std::min(i, line.size()));
}

// Reads one line into `a`; returns an empty string or why it cannot be read.
std::string read_line(std::string_view line, ScriptAction& a) {
    auto w = split_words(line);
    if (w.size() < 3 || w[0] != "at") return "expected: at SECONDS ACTION";
    if (!read_number(w[1], a.at) || a.at < 0) return "the time is not a number of seconds";
    std::string_view op = w[2];
    // Coordinates and factors are kept as floats: a number beyond their
    // range would turn into infinity there.
    auto numbers = [&](size_t from, size_t count, double* out) {
        // An exact count, so surplus words are an error as well as missing ones.
        if (w.size() != from + count) return false;
        for (size_t k = 0; k < count; ++k)
            if (!read_number(w[from + k], out[k]) ||
                std::fabs(out[k]) > std::numeric_limits<float>::max())
                return false;
        return true;
    };
    // Five is the largest count asked for, by drag. The values are set only once numbers() has
    // returned true, so each branch tests that first.
    double v[5];
    if (op == "tap") {
        a.op = ScriptOp::Tap;
        if (!numbers(3, 2, v)) return "expected: tap X Y";
        a.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    } else if (op == "drag") {
        a.op = ScriptOp::Drag;
        if (!numbers(3, 5, v) || v[4] < 0) return "expected: drag X1 Y1 X2 Y2 DURATION";
        a.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        a.b = {static_cast<float>(v[2]), static_cast<float>(v[3])};
        a.duration = v[4];
    } else if (op == "pinch") {
        a.op = ScriptOp::Pinch;
        // Tested after the cast because a tiny double such as 1e-60 becomes 0 as a float.
        if (!numbers(3, 3, v) || static_cast<float>(v[2]) <= 0)
            return "expected: pinch CX CY FACTOR (a factor above 0)";
        a.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        a.factor = static_cast<float>(v[2]);
    } else if (op == "wheel") {
        a.op = ScriptOp::Wheel;
        if (w.size() != 6 || (w[3] != "up" && w[3] != "down") || !numbers(4, 2, v))
            return "expected: wheel up|down X Y";
        a.up = w[3] == "up";
        a.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    } else if (op == "back" || op == "quit") {
        a.op = op == "back" ? ScriptOp::Back : ScriptOp::Quit;
        if (w.size() != 3) return std::string("expected nothing after ") + std::string(op);
    } else if (op == "type") {
        a.op = ScriptOp::Type;
        // Cut from the line and not joined from the words, so that runs of spaces inside the text
        // survive. Blanks at the line's end were already trimmed by parse_script().
        a.text = std::string(rest_after(line, 3));
        if (w.size() < 4) return "expected: type TEXT";
    } else if (op == "key") {
        a.op = ScriptOp::Key;
        if (w.size() != 4) return "expected: key NAME";
        a.text = std::string(w[3]);
    } else if (op == "screenshot") {
        a.op = ScriptOp::Screenshot;
        if (w.size() < 4) return "expected: screenshot PATH";
        a.text = files::strip(rest_after(line, 3));
    } else {
        return "unknown action \"" + std::string(op) + "\"";
    }
    return {};
}

}  // namespace

// All or nothing: the first line that cannot be read empties the list and is named in the error,
// so a script is not played in part.
ScriptParse parse_script(std::string_view text) {
    ScriptParse out;
    int number = 0;
    size_t pos = 0;
    // The equal case covers an empty text and the empty piece after a final newline; both count as
    // a blank line and add no action.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // the file.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view line = raw;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        ScriptAction a;
        a.line = number;
        std::string why = read_line(line, a);
        if (!why.empty()) {
            out.actions.clear();
            out.error = "line " + std::to_string(number) + ": cannot read \"" + std::string(line) +
                        "\": " + why;
            return out;
        }
        out.actions.push_back(std::move(a));
        if (end == text.size()) break;
    }
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
    return out;
}

ScriptParse load_script(const std::string& path) {
    auto text = files::read_file(path);
    if (!text) {
        ScriptParse out;
        out.error = "cannot read the script file " + path;
        return out;
    }
    return parse_script(*text);
}

// --- Playing -------------------------------------------------------------------------------

ActionPlayer::ActionPlayer(App& app, ScriptAction action, double start_time)
    : app_(app), a_(std::move(action)), t0_(start_time) {}

namespace {
InputEvent pointer(InputType t, Vec2 p, int index = 0) {
    InputEvent e;
    e.type = t;
    e.pos = p;
    e.index = index;
    return e;
}

InputEvent key_event(InputType t, std::string_view name) {
    InputEvent e;
    e.type = t;
    // Modifier prefixes: "Ctrl+V", "Shift+Tab".
    for (;;) {
        // The length test keeps a bare "Ctrl+" as the key's name instead of leaving an empty one.
        // Prefixes may come in either order: "Ctrl+Shift+Tab" sets both flags and leaves "Tab".
        if (name.starts_with("Ctrl+") && name.size() > 5)
            e.ctrl = true, name.remove_prefix(5);
        else if (name.starts_with("Shift+") && name.size() > 6)
            e.shift = true, name.remove_prefix(6);
        else
            break;
    }
    e.key = std::string(name);
    return e;
}
}  // namespace

// Called again on later frames until it returns true. For tap, drag and pinch, stage_ 0 means no
// finger is down yet; the first update only puts it down, and moving or lifting waits for the next
// one. The other actions finish in a single call.
bool ActionPlayer::update(double now) {
    double t = now - t0_;
    // Hit tests need the tree as it will be drawn (actions run in the loop's
    // step, before the frame's layout).
    app_.layout_pass();
    switch (a_.op) {
        case ScriptOp::Tap:
            // Down now, up at the next update (a frame later).
            if (stage_ == 0) {
                app_.inject(pointer(InputType::TouchDown, a_.a));
                stage_ = 1;
                return false;
            }
            app_.inject(pointer(InputType::TouchUp, a_.a));
            return true;
        case ScriptOp::Drag: {
            if (stage_ == 0) {
                app_.inject(pointer(InputType::TouchDown, a_.a));
                stage_ = 1;
                return false;
            }
            // The share of the way covered: 0.1 s into a drag of 0.4 s it is 0.25. The cap at 1
            // makes the last move land exactly on the end point before the finger lifts. A
            // duration of 0 goes there at the second update, without dividing by it.
            double f = a_.duration > 0 ? std::min(1.0, t / a_.duration) : 1.0;
            InputEvent move =
                pointer(InputType::TouchMove, Vec2::lerp(a_.a, a_.b, static_cast<float>(f)));
            app_.inject(move);
            if (f < 1) return false;
            app_.inject(pointer(InputType::TouchUp, a_.b));
            return true;
        }
        case ScriptOp::Pinch: {
            // Two fingers on a horizontal line through the centre, moving apart
            // (factor above 1) or together.
            float d0 = PINCH_START_DISTANCE * 0.5f;
            double f = std::min(1.0, t / PINCH_SECONDS);
            // Half the distance between the fingers. With a factor of 1.5 it starts at 150, is
            // 187.5 after 0.25 s and ends at 225, so the fingers go from 300 to 450 apart.
            float d = d0 * (1 + (a_.factor - 1) * static_cast<float>(f));
            Vec2 c = a_.a;
            if (stage_ == 0) {
                // The index tells the two fingers apart and has to stay the same from down through
                // move to up.
                app_.inject(pointer(InputType::TouchDown, {c.x - d0, c.y}, 0));
                app_.inject(pointer(InputType::TouchDown, {c.x + d0, c.y}, 1));
                stage_ = 1;
                return false;
            }
            app_.inject(pointer(InputType::TouchMove, {c.x - d, c.y}, 0));
            app_.inject(pointer(InputType::TouchMove, {c.x + d, c.y}, 1));
            if (f < 1) return false;
            app_.inject(pointer(InputType::TouchUp, {c.x - d, c.y}, 0));
            app_.inject(pointer(InputType::TouchUp, {c.x + d, c.y}, 1));
            return true;
        }
        case ScriptOp::Wheel: {
            app_.inject(pointer(InputType::MouseMove, a_.a));
            InputEvent w = pointer(InputType::Wheel, a_.a);
            // Up is positive; a ScrollView that receives it lowers its offset, moving towards the
            // start of the content.
            w.wheel = a_.up ? 1.f : -1.f;
            app_.inject(w);
            return true;
        }
        case ScriptOp::Back:
            app_.inject(key_event(InputType::KeyDown, "AC Back"));
            app_.inject(key_event(InputType::KeyUp, "AC Back"));
            return true;
        case ScriptOp::Type: {
            InputEvent e;
            e.type = InputType::TextInput;
            e.text = a_.text;
            app_.inject(e);
            return true;
        }
        case ScriptOp::Key:
            app_.inject(key_event(InputType::KeyDown, a_.text));
            app_.inject(key_event(InputType::KeyUp, a_.text));
            return true;
        case ScriptOp::Screenshot:
            app_.layout_pass();
            // Kept in the player for ScriptRunner::tick(), which notes the path once this update
            // has returned true.
            failed_ = !app_.save_screenshot(a_.text);
            return true;
        case ScriptOp::Quit:
            app_.quit(0);
            return true;
    }
    // Each operation above returns by itself. A value outside the list counts as over, so its
    // player does not stay active forever.
    return true;
}

ScriptRunner::ScriptRunner(App& app, std::vector<ScriptAction> actions)
    : app_(app), actions_(std::move(actions)) {
    // The list need not come from parse_script(). tick() stops at the first action that is not yet
    // due, so an unsorted list would hold back due actions behind a later one.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
}

void ScriptRunner::start() {
    t0_ = Loop::get().now();
    next_ = 0;
    active_.clear();
    done_sent_ = false;
    // The slot captures `this`; as a member, frame_ ends the connection when the runner is
    // destroyed. Assigning it also ends the connection of an earlier start().
    frame_ = Loop::get().on_frame([this](double) { tick(); });
}

void ScriptRunner::tick() {
    double now = Loop::get().now();
    // After a slow frame several actions can be due; all of them are taken up now, in order of
    // time.
    while (next_ < actions_.size() && actions_[next_].at <= now - t0_) {
        // The player gets the scripted time, not the current one. An action due at 1.0 and picked
        // up at 1.016 is already 0.016 s along, so late frames do not stretch a gesture.
        active_.push_back(
            std::make_unique<ActionPlayer>(app_, actions_[next_], t0_ + actions_[next_].at));
        ++next_;
    }
    // Players may quit the App or take screenshots; they run in order. Those
    // that are over are dropped in one sweep afterwards, so that a frame with
    // many due actions costs what they cost and no more.
    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        if (App::stop_signal() != 0) {
            // Stopping: nothing more is played, and the run ends at this frame.
            active_.clear();
            next_ = actions_.size();
            frame_.disconnect();
            return;
        }
        if (!active_[i]->update(now)) {
            // Unfinished players close ranks at the front in their old order: if the second of
            // three ends, the third moves to slot 1 and kept becomes 2. Where i equals kept this
            // is a self-move, which leaves a unique_ptr intact.
            active_[kept++] = std::move(active_[i]);
            continue;
        }
        if (active_[i]->failed()) failed_shots_.push_back(active_[i]->action().text);
    }
    active_.resize(kept);
    // Also true at the first frame of an empty script.
    if (finished() && !done_sent_) {
        done_sent_ = true;
        // The flag and the disconnect come before the emit, because a slot may call start() again:
        // done afterwards, they would cut the new run's connection.
        frame_.disconnect();
        done.emit();
    }
}

}  // namespace tw
