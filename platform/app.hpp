#pragma once
// The window (or, headless, an off-screen software surface), its layers and
// one frame of the loop:
//   1. SDL events -> InputEvents in logical units, routed top layer first;
//   2. Loop::step: HTTP poll hooks, due timers, frame callbacks (tweens,
//      particles, process()), deferred actions;
//   3. deferred tree changes (queue_free, reparenting);
//   4. layout of what is dirty; when something visible changed (a redraw was
//      requested: input, layout, a setter, a step of motion on an awake node),
//      drawing of the layers in order and present; otherwise nothing is drawn;
//   5. waiting: for the next display frame while display motion runs, for the
//      next ambient frame while only slow motion runs, else blocking on events
//      and the next timer. Never more than one drawn frame per display frame.
// While the window is hidden or minimised nothing is drawn and every node's
// motion sleeps (the layers are not awake); window_shown_changed tells
// services that poll to slow down. window_focus_changed tells who cares
// whether the player is looking at the game at all.
// The logical canvas is 1080 units wide; its height follows the window's
// aspect (1920 at 9:16).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/control.hpp"
#include "platform/geometry.hpp"
#include "platform/signal.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace tw {

class Canvas;
class Theme;

struct AppOptions {
    bool headless =
        false;        // software renderer on an in-memory surface; no display, no sound device
    int width = 540;  // window size in pixels (headless: the surface size)
    int height = 960;
    std::string title = "Tarnwick";
    std::string icon = "assets/icon.png";  // resource path of the window's icon; "" for none
    bool vsync = true;
    bool manual_clock = false;  // tests: the clock moves only by step()
    // Safe-area insets in logical units, for testing layouts on desktop (-1 = ask the system).
    float safe_top = -1, safe_bottom = -1;
    bool audio = true;  // open the audio device (dummy driver in tests)
    // The window keeps its size from one run to the next, in App::WINDOW_FILE
    // of the per-user state folder: it opens at the size kept (fitted to the
    // screen; the size above the first time) and stores its size when the App
    // ends. Headless, the surface does the same (tests).
    bool remember_size = false;
    // Prints frames drawn per second and the frame times once a second (stderr).
    bool stats = false;
};

class App {
  public:
    static constexpr float LOGICAL_WIDTH = 1080;

    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The App that is running (nullptr before init / after destruction).
    static App* current();

    // Opens the window or the headless surface; false with a message on stderr when SDL fails.
    bool init(const AppOptions& opts);

    // --- Tree ---------------------------------------------------------------
    // The layer of the given drawing order, created on first use.
    Layer& layer(int order = 0);
    // The main layer (order 0), where the shell and screens live.
    Layer& root() { return layer(0); }
    // The layers made so far, lowest drawing order first.
    std::vector<Layer*> layers() const;

    // --- Geometry -----------------------------------------------------------
    Vec2 logical_size() const;  // 1080 x (height following the aspect)
    float scale() const;        // pixels per logical unit
    float safe_top() const;     // insets in logical units (0 on desktop unless set)
    float safe_bottom() const;
    void set_safe_area(float top, float bottom);
    void set_window_size(int w, int h);  // also for headless (resizes the surface)
    Signal<> resized;                    // after the logical size or the safe area changed

    // --- Running -----------------------------------------------------------
    // One whole frame (events, loop step, tree changes, layout, draw, present).
    // dt: the frame time for a manual clock (ignored with a real clock).
    void frame(double dt = 1.0 / 60);
    // Runs frames until quit() (windowed: blocks on events while idle).
    int run();
    void quit(int code = 0);
    // Makes SIGTERM and SIGINT end the process's runs: run() returns at its
    // next frame with status 128 + the signal, and scripts stop between two
    // actions. A process still alive STOP_DEADLINE_S after the signal (a frame
    // that does not end) is ended there, as is one that gets a second signal.
    // Once per process, before init(); SDL's own handlers are then left out.
    static void handle_stop_signals();
    // The stop signal received so far, or 0.
    static int stop_signal();
    static constexpr double STOP_DEADLINE_S = 0.8;
    // Asks the system to keep the screen in portrait (phones; no effect on desktop).
    void request_portrait();
    bool quitting() const { return quitting_; }
    int exit_code() const { return exit_code_; }
    // The system back request (Escape, AC Back).
    Signal<> back_requested;
    // Enter (Return, keypad Enter) that no focused control took: what the
    // topmost dialog takes as its default action.
    Signal<> confirm_requested;
    // Whether the window is on screen (not hidden or minimised; always when headless).
    bool window_shown() const { return window_shown_; }
    // What the window's events report; tests call it to play a minimised window.
    void set_window_shown(bool shown);
    Signal<bool> window_shown_changed;
    // Whether the window has the keyboard's focus (always when headless).
    bool window_focused() const { return window_focused_; }
    // What the window's events report; tests call it to play another window in front.
    void set_window_focused(bool focused);
    Signal<bool> window_focus_changed;
    // The player is looking at the game: the window is shown and has the focus.
    bool in_front() const { return window_shown_ && window_focused_; }
    // Asked when the window is to be closed (default: quit()).
    std::function<void()> on_close_request;

    // --- Window ------------------------------------------------------------
    // The smallest window the player can make (in points); a smaller one
    // asked for by size is allowed.
    static constexpr int MIN_WINDOW_W = 360, MIN_WINDOW_H = 640;
    static constexpr const char* WINDOW_FILE = "window.json";
    // Switches the window between the whole screen and its own size (F11).
    // Nothing happens headless.
    void toggle_fullscreen();
    bool fullscreen() const;

    // --- Input -------------------------------------------------------------
    // Delivers an event as if it came from SDL (scripts and tests).
    void inject(const InputEvent& e);
    Control* focused() const { return focused_; }
    void set_focus(Control* c);
    // The control that would receive a pointer press at a window point.
    Control* hit_test(Vec2 window_pos) const;
    void start_text_input();
    void stop_text_input();
    // Clipboard text (paste into text fields, copy out of the game).
    std::string clipboard_text() const;
    // False when the system took no text.
    bool set_clipboard_text(const std::string& text);

    // --- Look --------------------------------------------------------------
    const Theme& theme() const;
    void set_theme(std::shared_ptr<Theme> t);
    Color clear_color = BLACK;  // behind everything; the game sets its own backdrop

    // --- Output -----------------------------------------------------------
    // Writes the last drawn frame as PNG; false when it cannot.
    bool save_screenshot(const std::string& path);
    SDL_Renderer* renderer() const { return renderer_; }
    bool headless() const { return headless_; }
    // Frame statistics for benchmarks and tests.
    size_t last_triangle_count() const { return last_triangles_; }
    // Frames drawn since init.
    long frames_drawn() const { return frames_drawn_; }
    // Whether the last frame() drew.
    bool drew_last_frame() const { return drew_last_; }

    // Internal: used by controls.
    void layout_pass();
    void draw_pass();
    // Draws `n` and its subtree as the frame would, under `parent` (local to
    // window logical units) and the inherited modulate (alpha = opacity).
    void draw_subtree(Node* n, Canvas& canvas, const Transform2D& parent, Color mod);
    void control_removed(Control* c);

  private:
    struct Capture {
        int source;  // touch index, or -1 for the mouse
        Control* control;
        int button;  // mouse button that began it
    };

    void dispatch(const InputEvent& e);
    // Keys no focused control took: back, confirm and full screen.
    void system_key(const InputEvent& e);
    void dispatch_pointer(const InputEvent& e);
    void pump_events();
    void handle_sdl_event(const void* sdl_event);
    void update_geometry();
    // The size a remembered window opens at, and keeping it for the next run.
    void restore_window_size(int& w, int& h) const;
    void keep_window_size() const;
    bool make_headless_target(int w, int h);
    void draw_frame(bool present);
    void wait_for_next_frame(double frame_started);
    void note_frame_stats(double started, double finished);
    void draw_node(Node* n, Canvas& canvas, const Transform2D& parent, Color mod, size_t depth);
    Control* hit_node(Node* n, Vec2 pos, const Transform2D& parent, size_t depth) const;
    Capture* capture_of(int source);
    void set_hovered(Control* c);
    Control* intercept(Control* target, const InputEvent& e);
    bool deliver(Control* c, const InputEvent& e);
    Control* bubble(Control* target, const InputEvent& e, bool any_filter);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    std::vector<std::unique_ptr<Layer>> layers_;  // by order
    std::shared_ptr<Theme> theme_;
    AppOptions opts_;
    bool headless_ = false;
    bool quitting_ = false;
    int exit_code_ = 0;
    Control* focused_ = nullptr;
    float safe_top_ = 0, safe_bottom_ = 0;
    bool safe_override_ = false;
    size_t last_triangles_ = 0;
    std::vector<Capture> captures_;
    Control* hovered_ = nullptr;
    bool text_input_ = false;
    bool silenced_audio_ = false;  // this app switched sound off and switches it back on
    int windowed_w_ = 0, windowed_h_ = 0;  // the window's own size while it fills the screen
    bool window_shown_ = true;
    bool window_focused_ = true;
    long frames_drawn_ = 0;
    bool drew_last_ = false;
    struct FrameStats;
    std::unique_ptr<FrameStats> stats_;

    // Geometry: pixels of the target, window points (for mouse positions).
    int pixel_w_ = 0, pixel_h_ = 0;
    int point_w_ = 0, point_h_ = 0;
    float scale_ = 1;
    Vec2 logical_{LOGICAL_WIDTH, 1920};
    // Touch fingers now down (SDL finger id -> index), lowest free index first.
    std::vector<std::pair<long long, int>> fingers_;
    // Per-depth child lists for drawing and hit testing (no allocation per frame).
    mutable std::vector<std::vector<Node*>> scratch_;
};

}  // namespace tw
