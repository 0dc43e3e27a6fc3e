#pragma once
// Scripted input: a text of lines `at SECONDS ACTION`, played against a running
// App in real time (the binary's --script) or step by step by the test Driver.
//
//   at 0.5 tap 540 1700
//   at 1.0 drag 540 900 300 900 0.4
//   at 2.0 pinch 540 960 1.5
//   at 2.5 wheel up 540 960
//   at 3.0 back
//   at 3.2 type Mira the Wise
//   at 3.5 key Return          (also Ctrl+V, Shift+Tab)
//   at 4.0 screenshot /tmp/city.png
//   at 5.0 quit
//
// Coordinates are logical units; blank lines and lines starting with # are
// skipped. Actions are played in order of time (lines with equal times in
// file order).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/signal.hpp"

namespace tw {

class App;

enum class ScriptOp { Tap, Drag, Pinch, Wheel, Back, Type, Key, Screenshot, Quit };

struct ScriptAction {
    double at = 0;  // seconds from the start of the run
    ScriptOp op = ScriptOp::Tap;
    Vec2 a, b;            // tap, wheel: a; drag: from a to b; pinch: centre a
    double duration = 0;  // drag
    float factor = 1;     // pinch: final finger distance / first distance
    bool up = true;       // wheel
    std::string text;     // type: the text; key: the key name; screenshot: the path
    int line = 0;         // line in the script text (1-based)
};

struct ScriptParse {
    std::vector<ScriptAction> actions;
    // Empty when every line was read; else names the first line that was not:
    // `line 3: cannot read "at x tap 1 2": ...`.
    std::string error;
    bool ok() const { return error.empty(); }
};

ScriptParse parse_script(std::string_view text);
// Reads and parses a file; an unreadable file is an error too.
ScriptParse load_script(const std::string& path);

// The seconds a pinch takes and the distance its two fingers start apart.
inline constexpr double PINCH_SECONDS = 0.5;
inline constexpr float PINCH_START_DISTANCE = 300;

// One action being played: instant actions finish at their first update;
// gestures inject their touches over several frames.
class ActionPlayer {
  public:
    ActionPlayer(App& app, ScriptAction action, double start_time);
    // Injects what is due at time `now`; true once the action is over.
    bool update(double now);
    // A screenshot action that could not write its file.
    bool failed() const { return failed_; }
    const ScriptAction& action() const { return a_; }

  private:
    App& app_;
    ScriptAction a_;
    double t0_;
    int stage_ = 0;
    bool failed_ = false;
};

// Plays a script against a running App on the real clock (or any clock): each
// action starts at its time after start(); quit ends the App. A stop signal
// (App::handle_stop_signals) ends the playing between two actions, however
// many fall due in one frame.
class ScriptRunner {
  public:
    ScriptRunner(App& app, std::vector<ScriptAction> actions);
    void start();
    bool finished() const { return next_ >= actions_.size() && active_.empty(); }
    // Paths of the screenshot actions that could not be written, in order.
    const std::vector<std::string>& failed_screenshots() const { return failed_shots_; }
    Signal<> done;  // emitted once, after the last action is over

  private:
    void tick();

    App& app_;
    std::vector<ScriptAction> actions_;
    std::vector<std::unique_ptr<ActionPlayer>> active_;
    size_t next_ = 0;
    double t0_ = 0;
    bool done_sent_ = false;
    std::vector<std::string> failed_shots_;
    Connection frame_;
};

}  // namespace tw
