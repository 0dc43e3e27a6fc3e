#pragma once
// Drives a headless App from a test the way a player (or a --script) would:
// find nodes by their stable names, press buttons, tap, drag, pinch, type,
// advance time frame by frame and write a PNG. Every gesture runs to its end
// before the call returns, stepping whole frames on the App's clock (a manual
// one in tests). Scripts and tests share the same action players.

#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/script.hpp"

namespace tw {

class Driver {
  public:
    static constexpr double FRAME = 1.0 / 60;

    explicit Driver(App& app) : app_(app) {}
    App& app() { return app_; }

    // --- Time --------------------------------------------------------------
    // One frame of `dt` seconds (events, loop step, tree changes, layout, draw).
    void frame(double dt = FRAME) { app_.frame(dt); }
    // Frames of `frame` seconds until `seconds` have passed.
    void advance(double seconds, double frame = FRAME);

    // --- Looking -----------------------------------------------------------
    // The first node with this name, searching the layers from the top.
    Node* find(std::string_view name) const;
    template <class T>
    T* find_as(std::string_view name) const {
        return dynamic_cast<T*>(find(name));
    }
    // Whether the named node exists and is shown (it and all its ancestors).
    bool is_shown(std::string_view name) const;
    // The window rectangle of a named control (empty when there is none).
    Rect rect_of(std::string_view name) const;

    // --- Acting ------------------------------------------------------------
    // Taps the centre of the named control; false when it is missing, hidden,
    // disabled, or something else lies over its centre.
    bool press(std::string_view name);
    void tap(Vec2 p);
    void drag(Vec2 from, Vec2 to, double seconds = 0.3);
    void pinch(Vec2 center, float factor);
    void wheel(bool up, Vec2 p);
    void back();
    void type(std::string_view text);
    void key(std::string_view name);  // SDL key name, optionally "Ctrl+" / "Shift+" first
    bool screenshot(const std::string& path);

    // Plays one action to its end; plays a whole script at its times.
    void perform(const ScriptAction& a);
    void run(const std::vector<ScriptAction>& script);
    // Parses and plays a script text; false (with the parser's message in
    // `error`) when a line cannot be read.
    bool run_text(std::string_view script, std::string* error = nullptr);

  private:
    App& app_;
};

}  // namespace tw
