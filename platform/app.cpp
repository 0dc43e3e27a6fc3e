#include "platform/app.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio.hpp"
#include "platform/canvas.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/texture.hpp"
#include "platform/theme.hpp"

namespace tw {

namespace {

App* g_current = nullptr;

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void stop_deadline_passed(int) { ::_exit(128 + g_stop_signal); }

// Only async-signal-safe calls here: the flag, a timer and _exit.
extern "C" void stop_signal_received(int sig) {
    if (g_stop_signal != 0) ::_exit(128 + sig);
    g_stop_signal = sig;
    itimerval deadline{};
    deadline.it_value.tv_usec = static_cast<suseconds_t>(App::STOP_DEADLINE_S * 1e6);
    ::setitimer(ITIMER_REAL, &deadline, nullptr);
}

// SDL and its libraries are set up once per process and left running: fonts
// and images loaded by one App may be used again by the next (tests make many).
bool init_sdl(bool headless, bool audio) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (headless) {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
            return false;
        }
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
        std::fprintf(stderr, "SDL_ttf could not start: %s\n", TTF_GetError());
    static bool img = false;
    if (!img) {
        IMG_Init(IMG_INIT_PNG);
        img = true;
    }
    // The audio service opens the mixer; without a device the game stays silent.
    if (audio && !SDL_WasInit(SDL_INIT_AUDIO)) SDL_InitSubSystem(SDL_INIT_AUDIO);
    return true;
}

// The frame a window manager puts around a window, left free when a window
// is fitted to the screen.
constexpr int WINDOW_FRAME = 48;

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr double DISPLAY_FRAME = 1.0 / Loop::DISPLAY_FPS;
// The longest a window sleeps without looking at its clock.
constexpr double MAX_IDLE_WAIT = 0.5;

}  // namespace

// Frames drawn in the current second: how long each took and the gaps
// between them, printed once a second.
struct App::FrameStats {
    double second_start = -1;
    double last_drawn = -1;
    std::vector<double> times;  // seconds each drawn frame took
    double longest_gap = 0;

    void drawn(double started, double finished) {
        times.push_back(finished - started);
        if (last_drawn >= 0) longest_gap = std::max(longest_gap, finished - last_drawn);
        last_drawn = finished;
    }
    void maybe_print(double now) {
        if (second_start < 0) second_start = now;
        if (now - second_start < 1.0) return;
        const double span = now - second_start;
        if (times.empty()) {
            std::fprintf(stderr, "stats: 0 frames/s\n");
        } else {
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            std::fprintf(stderr,
                         "stats: %.1f frames/s, frame time median %.1f ms, worst %.1f ms, "
                         "longest gap %.1f ms\n",
                         static_cast<double>(times.size()) / span, median * 1000,
                         times.back() * 1000, longest_gap * 1000);
        }
        times.clear();
        longest_gap = 0;
        second_start = now;
    }
};

App::App() { g_current = this; }

App::~App() {
    if (opts_.remember_size) keep_window_size();
    if (silenced_audio_) audio::set_disabled(false);
    // The tree goes first, while this App is current: controls tell it they leave.
    for (auto& l : layers_) l->propagate_exit();
    layers_.clear();
    focused_ = nullptr;
    hovered_ = nullptr;
    captures_.clear();
    canvas_.reset();
    Texture::renderer_changed();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (text_input_) SDL_StopTextInput();
    if (g_current == this) g_current = nullptr;
}

App* App::current() { return g_current; }

bool App::init(const AppOptions& opts) {
    g_current = this;
    opts_ = opts;
    headless_ = opts.headless;
    if (!init_sdl(opts.headless, opts.audio)) return false;
    // An app without audio stays silent even when a sound is asked for later.
    if (!opts.audio && !audio::disabled()) {
        audio::set_disabled(true);
        silenced_audio_ = true;
    }
    int w = std::clamp(opts.width, 1, 16384), h = std::clamp(opts.height, 1, 16384);
    if (opts.remember_size) restore_window_size(w, h);
    if (headless_) {
        if (!make_headless_target(w, h)) return false;
    } else {
        window_ =
            SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                             h, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            std::fprintf(stderr, "Could not open the window: %s\n", SDL_GetError());
            return false;
        }
        if (!opts.icon.empty()) {
            if (SDL_Surface* icon = IMG_Load(files::resource_path(opts.icon).c_str())) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
        Uint32 flags = SDL_RENDERER_ACCELERATED | (opts.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::fprintf(stderr, "Could not create a renderer: %s\n", SDL_GetError());
            return false;
        }
        // After the renderer, which may make the system's window anew.
        SDL_SetWindowMinimumSize(window_, std::min(w, MIN_WINDOW_W), std::min(h, MIN_WINDOW_H));
        // The focus comes with an event once the window manager gives it.
        window_focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    canvas_ = std::make_unique<Canvas>(renderer_);
    // SDL starts text input on desktop by itself; text fields ask for it.
    SDL_StopTextInput();
    if (opts.manual_clock) Loop::get().use_manual_clock();
    if (opts.safe_top >= 0 || opts.safe_bottom >= 0) {
        safe_override_ = true;
        safe_top_ = std::max(0.f, opts.safe_top);
        safe_bottom_ = std::max(0.f, opts.safe_bottom);
    }
    if (opts.stats) stats_ = std::make_unique<FrameStats>();
    update_geometry();
    Loop::get().request_redraw();
    return true;
}

bool App::make_headless_target(int w, int h) {
    if (canvas_) canvas_->flush();
    if (renderer_) {
        // Textures of the old renderer go with it.
        Texture::renderer_changed();
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        std::fprintf(stderr, "Could not make the off-screen surface: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        std::fprintf(stderr, "Could not create the software renderer: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (canvas_) canvas_ = std::make_unique<Canvas>(renderer_);
    pixel_w_ = point_w_ = w;
    pixel_h_ = point_h_ = h;
    return true;
}

void App::update_geometry() {
    if (window_) {
        SDL_GetWindowSize(window_, &point_w_, &point_h_);
        if (renderer_)
            SDL_GetRendererOutputSize(renderer_, &pixel_w_, &pixel_h_);
        else
            pixel_w_ = point_w_, pixel_h_ = point_h_;
    }
    pixel_w_ = std::max(1, pixel_w_);
    pixel_h_ = std::max(1, pixel_h_);
    scale_ = static_cast<float>(pixel_w_) / LOGICAL_WIDTH;
    logical_ = {LOGICAL_WIDTH, static_cast<float>(pixel_h_) / scale_};
    for (auto& l : layers_) l->set_rect({{0, 0}, logical_});
    Loop::get().request_redraw();
}

// --- Window ----------------------------------------------------------------------

void App::restore_window_size(int& w, int& h) const {
    // As the last run left it; a missing or unreadable file keeps the size asked for.
    if (auto text = files::read_user_file(WINDOW_FILE)) {
        if (auto doc = json::decode(*text); doc && doc->is_object()) {
            const int kept_w = static_cast<int>(json::integer_in(*doc, "width", 0, 16384));
            const int kept_h = static_cast<int>(json::integer_in(*doc, "height", 0, 16384));
            if (kept_w > 0 && kept_h > 0) w = kept_w, h = kept_h;
        }
    }
    if (headless_) return;
    // Within the screen it opens on (kept on a larger one, or the first size
    // on a small one), with room for the frame the window manager adds, and
    // of the same shape.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int max_w = usable.w, max_h = std::max(1, usable.h - WINDOW_FRAME);
    if (w > max_w || h > max_h) {
        const double k = std::min(static_cast<double>(max_w) / w, static_cast<double>(max_h) / h);
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
    w = std::max(w, MIN_WINDOW_W);
    h = std::max(h, MIN_WINDOW_H);
}

void App::keep_window_size() const {
    int w = point_w_, h = point_h_;
    if (window_) {
        // Full screen is not the window's own size: the one before it is kept.
        if (fullscreen() && windowed_w_ > 0)
            w = windowed_w_, h = windowed_h_;
        else
            SDL_GetWindowSize(window_, &w, &h);
    } else if (!surface_) {
        return;  // never opened
    }
    if (w <= 0 || h <= 0) return;
    files::write_user_file(WINDOW_FILE, json::encode(Json{{"width", w}, {"height", h}}));
}

bool App::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void App::toggle_fullscreen() {
    if (!window_) return;
    if (fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        // Not every video driver gives the window its own size back.
        if (windowed_w_ > 0) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    } else {
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        // The desktop's own mode: no change of video mode, quick to leave.
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // The window's events tell the same later; the layout need not wait.
    Vec2 before = logical_;
    update_geometry();
    if (logical_ != before) resized.emit();
}

// --- Tree ------------------------------------------------------------------------

Layer& App::layer(int order) {
    auto it =
        std::lower_bound(layers_.begin(), layers_.end(), order,
                         [](const std::unique_ptr<Layer>& l, int o) { return l->order() < o; });
    if (it != layers_.end() && (*it)->order() == order) return **it;
    auto l = std::make_unique<Layer>(order);
    l->name = "layer_" + std::to_string(order);
    l->set_rect({{0, 0}, logical_});
    Layer* raw = l.get();
    layers_.insert(it, std::move(l));
    raw->set_suspended(!window_shown_);
    raw->propagate_enter();
    return *raw;
}

std::vector<Layer*> App::layers() const {
    std::vector<Layer*> out;
    for (auto& l : layers_) out.push_back(l.get());
    return out;
}

// --- Geometry ------------------------------------------------------------------------

Vec2 App::logical_size() const { return logical_; }
float App::scale() const { return scale_; }
float App::safe_top() const { return safe_top_; }
float App::safe_bottom() const { return safe_bottom_; }

void App::set_safe_area(float top, float bottom) {
    safe_override_ = true;
    safe_top_ = std::max(0.f, top);
    safe_bottom_ = std::max(0.f, bottom);
    resized.emit();
}

void App::set_window_size(int w, int h) {
    w = std::clamp(w, 1, 16384), h = std::clamp(h, 1, 16384);
    if (headless_) {
        if (!surface_ || w > surface_->w || h > surface_->h) {
            if (!make_headless_target(w, h)) return;
        }
        // A smaller size draws into a corner of the surface.
        SDL_Rect vp{0, 0, w, h};
        SDL_RenderSetViewport(renderer_, &vp);
        pixel_w_ = point_w_ = w;
        pixel_h_ = point_h_ = h;
    } else if (window_) {
        SDL_SetWindowSize(window_, w, h);
    }
    update_geometry();
    resized.emit();
}

// --- Running ------------------------------------------------------------------------

void App::frame(double dt) {
    const double started = stats_ ? seconds_now() : 0;
    pump_events();
    Node::apply_tree_changes();
    Loop& loop = Loop::get();
    loop.step(dt);
    Node::apply_tree_changes();
    layout_pass();
    // Nothing is drawn unless something visible changed; a request made while
    // the window is hidden waits for it to come back. While a finger or the
    // mouse button is down, every display frame is drawn, so that a drag
    // keeps its pace whatever the pace of the input events.
    if (!captures_.empty()) loop.request_redraw();
    drew_last_ = window_shown_ && loop.take_redraw_request();
    if (drew_last_) {
        draw_frame(true);
        ++frames_drawn_;
    }
    if (stats_) {
        const double finished = seconds_now();
        if (drew_last_) stats_->drawn(started, finished);
        stats_->maybe_print(finished);
    }
}

void App::handle_stop_signals() {
    // SDL would turn the signals into a quit event that a busy frame never
    // reads, and the window's close may ask the player first: ours win.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction stop {};
    stop.sa_handler = stop_signal_received;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    struct sigaction deadline {};
    deadline.sa_handler = stop_deadline_passed;
    sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);
}

int App::stop_signal() { return g_stop_signal; }

int App::run() {
    auto stopped = [this] {
        if (g_stop_signal == 0) return false;
        quit(128 + g_stop_signal);
        return true;
    };
    while (!quitting_ && !stopped()) {
        double started = seconds_now();
        frame();
        if (quitting_ || stopped()) break;
        wait_for_next_frame(started);
    }
    return exit_code_;
}

void App::wait_for_next_frame(double started) {
    Loop& loop = Loop::get();
    if (headless_) {
        // Headless runs (scripts, screenshots) step in real time at the
        // display's rate, drawing only what changed.
        double spent = seconds_now() - started;
        if (spent < DISPLAY_FRAME)
            std::this_thread::sleep_for(std::chrono::duration<double>(DISPLAY_FRAME - spent));
        return;
    }
    // Never more than one drawn frame per display frame, even when input
    // arrives faster (or vsync does not hold the frame): the events wait for
    // the next one.
    if (drew_last_) {
        double spent = seconds_now() - started;
        if (spent < DISPLAY_FRAME)
            std::this_thread::sleep_for(std::chrono::duration<double>(DISPLAY_FRAME - spent));
    }
    // Then sleep until the loop must step again: at once for display motion,
    // the next ambient frame, the next timer, or an event, whichever comes
    // first. While hidden, motion sleeps, so only timers and events wake it.
    double wait = captures_.empty() ? std::min(loop.seconds_to_next_frame(), MAX_IDLE_WAIT) : 0;
    if (!window_shown_)
        wait = std::max(std::min(loop.seconds_to_next_timer(), MAX_IDLE_WAIT), 0.01);
    if (loop.has_work_in_flight()) {
        // Wake for the network as soon as it has something, and look at
        // input at least every 10 ms.
        wait = std::min(wait, 0.01);
        if (wait > 0.001 && loop.idle_wait) {
            SDL_PumpEvents();
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) loop.idle_wait(wait);
            return;
        }
    }
    if (wait > 0.001) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000));
}

void App::set_window_shown(bool shown) {
    if (shown == window_shown_) return;
    window_shown_ = shown;
    // Every node's motion sleeps with the window and wakes with it.
    for (auto& l : layers_) l->set_suspended(!shown);
    // What was on screen is gone: the first frame back is drawn whole.
    if (shown) Loop::get().request_redraw();
    window_shown_changed.emit(shown);
}

void App::set_window_focused(bool focused) {
    if (focused == window_focused_) return;
    window_focused_ = focused;
    window_focus_changed.emit(focused);
}

void App::request_portrait() { SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown"); }

void App::quit(int code) {
    quitting_ = true;
    exit_code_ = code;
}

// --- Events ---------------------------------------------------------------------------

void App::pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_sdl_event(&e);
}

void App::handle_sdl_event(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    // Logical units per window point (mouse positions come in points).
    float k = point_w_ > 0 ? LOGICAL_WIDTH / static_cast<float>(point_w_) : 1.f;
    InputEvent ev;
    switch (e.type) {
        case SDL_QUIT:
            if (on_close_request)
                on_close_request();
            else
                quit();
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: {
                    Vec2 before = logical_;
                    update_geometry();
                    if (logical_ != before) resized.emit();
                    Loop::get().request_redraw();
                    break;
                }
                case SDL_WINDOWEVENT_LEAVE:
                    set_hovered(nullptr);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    set_window_focused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    set_window_focused(false);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    set_window_shown(false);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    set_window_shown(!(SDL_GetWindowFlags(window_) &
                                       (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)));
                    // The system lost what was on screen.
                    Loop::get().request_redraw();
                    break;
                default:
                    break;
            }
            return;
        // Mouse events that SDL made up from touches are dropped (and touches made
        // up from the mouse below), so one drag is never delivered twice.
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            ev.type = InputType::MouseMove;
            ev.pos = {e.motion.x * k, e.motion.y * k};
            ev.relative = {e.motion.xrel * k, e.motion.yrel * k};
            ev.button = static_cast<int>(e.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputType::MouseDown : InputType::MouseUp;
            ev.pos = {e.button.x * k, e.button.y * k};
            ev.button = e.button.button;
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            ev.type = InputType::Wheel;
            float y = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) return;
            ev.wheel = y;
            ev.pos = {e.wheel.mouseX * k, e.wheel.mouseY * k};
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            long long id = static_cast<long long>(e.tfinger.fingerId);
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](auto& f) { return f.first == id; });
            int index;
            if (it != fingers_.end()) {
                index = it->second;
            } else {
                if (e.type != SDL_FINGERDOWN) return;  // a finger we never saw go down
                // The lowest index not in use, so a finger keeps its index for its
                // whole gesture and the first finger down is 0.
                index = 0;
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [&](auto& f) { return f.second == index; }))
                    ++index;
                fingers_.push_back({id, index});
            }
            if (e.type == SDL_FINGERUP)
                std::erase_if(fingers_, [&](auto& f) { return f.first == id; });
            ev.type = e.type == SDL_FINGERDOWN ? InputType::TouchDown
                      : e.type == SDL_FINGERUP ? InputType::TouchUp
                                               : InputType::TouchMove;
            ev.index = index;
            ev.pos = {e.tfinger.x * logical_.x, e.tfinger.y * logical_.y};
            ev.relative = {e.tfinger.dx * logical_.x, e.tfinger.dy * logical_.y};
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = e.type == SDL_KEYDOWN ? InputType::KeyDown : InputType::KeyUp;
            ev.key = SDL_GetKeyName(e.key.keysym.sym);
            ev.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            ev.repeat = e.key.repeat != 0;
            break;
        case SDL_TEXTINPUT:
            ev.type = InputType::TextInput;
            ev.text = e.text.text;
            break;
        case SDL_TEXTEDITING:
            ev.type = InputType::TextEditing;
            ev.text = e.edit.text;
            break;
        default:
            return;
    }
    inject(ev);
}

void App::inject(const InputEvent& event) {
    // Input is answered with a frame, whatever takes it: a screen that moves
    // its world by hand under a finger need not ask.
    Loop::get().request_redraw();
    InputEvent e = event;
    if (e.is_pointer()) {
        // SDL never reports such numbers; an injected event may. A position
        // that is not a number goes nowhere; motion and wheel amounts are
        // kept finite so no control's arithmetic turns into NaN.
        if (!std::isfinite(e.pos.x) || !std::isfinite(e.pos.y)) return;
        auto tame = [](float v, float limit) {
            return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.f;
        };
        e.pos = {tame(e.pos.x, 1e7f), tame(e.pos.y, 1e7f)};
        e.relative = {tame(e.relative.x, 1e5f), tame(e.relative.y, 1e5f)};
        e.wheel = tame(e.wheel, 100);
        // Hit tests see the tree as it will be drawn: controls added or moved
        // since the last frame are laid out first (nothing to do when clean).
        layout_pass();
    }
    dispatch(e);
}

void App::dispatch(const InputEvent& e) {
    switch (e.type) {
        case InputType::KeyDown:
        case InputType::KeyUp:
        case InputType::TextInput:
        case InputType::TextEditing: {
            bool used = false;
            if (focused_ && focused_->is_visible_in_tree() && focused_->enabled())
                used = deliver(focused_, e);
            if (!used && e.type == InputType::KeyDown) system_key(e);
            return;
        }
        default:
            dispatch_pointer(e);
    }
}

void App::system_key(const InputEvent& e) {
    // A key held down acts once: holding Escape closes one dialog, not every
    // one down to the exit question.
    if (e.repeat) return;
    if (e.key == "Escape" || e.key == "AC Back")
        back_requested.emit();
    else if (e.key == "Return" || e.key == "Keypad Enter")
        confirm_requested.emit();
    else if (e.key == "F11")
        toggle_fullscreen();
}

App::Capture* App::capture_of(int source) {
    for (auto& c : captures_)
        if (c.source == source) return &c;
    return nullptr;
}

bool App::deliver(Control* c, const InputEvent& e) {
    if (!c || c->disabled()) return false;
    InputEvent local = e;
    local.local = c->to_local(e.pos);
    return c->gui_input(local);
}

namespace {
Control* control_above(Node* n) {
    for (Node* p = n ? n->parent() : nullptr; p; p = p->parent())
        if (auto* c = dynamic_cast<Control*>(p)) return c;
    return nullptr;
}
}  // namespace

Control* App::intercept(Control* target, const InputEvent& e) {
    for (Control* c = control_above(target); c; c = control_above(c)) {
        if (c->disabled()) continue;
        InputEvent local = e;
        local.local = c->to_local(e.pos);
        if (c->gui_intercept(local)) return c;
    }
    return nullptr;
}

// Offers the event to `target`, then up its chain: a control with Pass (or,
// for the wheel, any filter) lets its parent try when it does not take it.
Control* App::bubble(Control* target, const InputEvent& e, bool any_filter) {
    for (Control* c = target; c; c = control_above(c)) {
        if (c->mouse_filter == MouseFilter::Ignore) continue;
        if (deliver(c, e)) return c;
        if (!any_filter && c->mouse_filter == MouseFilter::Stop) return nullptr;
    }
    return nullptr;
}

void App::set_hovered(Control* c) {
    if (c == hovered_) return;
    Control* old = hovered_;
    hovered_ = c;
    if (old) {
        old->hovered_ = false;
        old->hover_changed(false);
    }
    if (c) {
        c->hovered_ = true;
        c->hover_changed(true);
    }
}

void App::dispatch_pointer(const InputEvent& e) {
    int source = e.is_touch() ? e.index : -1;
    if (e.is_mouse() && e.type != InputType::Wheel) set_hovered(hit_test(e.pos));

    if (e.type == InputType::Wheel) {
        Control* target = hit_test(e.pos);
        if (!target) return;
        if (Control* taker = intercept(target, e); taker) return;
        bubble(target, e, true);
        return;
    }

    if (e.is_press()) {
        if (Capture* cap = capture_of(source)) {
            // Another button while the mouse is held goes where the first went.
            deliver(cap->control, e);
            return;
        }
        Control* target = hit_test(e.pos);
        // Focus follows presses: onto a control that takes focus, off the
        // focused one when the press lands elsewhere.
        if (target && target->focus_mode == FocusMode::Click && target->enabled())
            set_focus(target);
        else if (focused_ && target != focused_)
            set_focus(nullptr);
        if (!target) return;
        if (Control* taker = intercept(target, e)) {
            captures_.push_back({source, taker, e.button});
            return;
        }
        if (Control* taker = bubble(target, e, false))
            captures_.push_back({source, taker, e.button});
        return;
    }

    if (e.is_motion()) {
        if (Capture* cap = capture_of(source)) {
            Control* holder = cap->control;
            if (Control* taker = intercept(holder, e)) {
                // The ancestor takes the gesture over: the holder's press ends
                // without a real release.
                cap->control = taker;
                InputEvent cancel = e;
                cancel.type = e.is_touch() ? InputType::TouchUp : InputType::MouseUp;
                cancel.button = cap->button;
                cancel.cancelled = true;
                deliver(holder, cancel);
                return;
            }
            deliver(holder, e);
            return;
        }
        if (Control* target = hit_test(e.pos)) bubble(target, e, false);
        return;
    }

    if (e.is_release()) {
        Capture* cap = capture_of(source);
        if (cap && (source >= 0 || cap->button == e.button)) {
            Control* holder = cap->control;
            std::erase_if(captures_, [&](const Capture& c) { return c.source == source; });
            deliver(holder, e);
            return;
        }
        if (cap) {
            deliver(cap->control, e);  // another mouse button let go during a drag
            return;
        }
        if (Control* target = hit_test(e.pos)) bubble(target, e, false);
    }
}

void App::set_focus(Control* c) {
    if (c == focused_) return;
    Control* old = focused_;
    focused_ = c;
    if (old) old->focus_changed(false);
    if (c) c->focus_changed(true);
}

void App::control_removed(Control* c) {
    if (focused_ == c) {
        focused_ = nullptr;
        stop_text_input();
    }
    if (hovered_ == c) hovered_ = nullptr;
    std::erase_if(captures_, [&](const Capture& k) { return k.control == c; });
}

Control* App::hit_test(Vec2 pos) const {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        if (Control* c = hit_node(it->get(), pos, Transform2D{}, 0)) return c;
    }
    return nullptr;
}

Control* App::hit_node(Node* n, Vec2 pos, const Transform2D& parent, size_t depth) const {
    if (!n->visible() || n->is_queued_for_free()) return nullptr;
    Transform2D xf = parent * n->local_transform();
    // Flattened to nothing (a zero scale) or unreadable: nothing in it can be hit.
    float det = xf.a * xf.d - xf.b * xf.c;
    if (!(std::abs(det) > 1e-12f) || !std::isfinite(det) || !std::isfinite(xf.tx) ||
        !std::isfinite(xf.ty))
        return nullptr;
    auto* c = dynamic_cast<Control*>(n);
    Vec2 local;
    bool have_local = false;
    if (c && c->clip_contents) {
        local = xf.inverse().apply(pos);
        have_local = true;
        // Nothing of a clipping control is hit outside its rectangle.
        if (!Rect({0, 0}, c->size()).contains(local)) return nullptr;
    }
    if (!n->children().empty()) {
        if (scratch_.size() <= depth) scratch_.resize(depth + 1);
        n->draw_order(scratch_[depth]);
        // Copied: the deeper calls reuse the deeper lists only.
        for (size_t i = scratch_[depth].size(); i-- > 0;) {
            if (Control* h = hit_node(scratch_[depth][i], pos, xf, depth + 1)) return h;
        }
    }
    if (c && c->mouse_filter != MouseFilter::Ignore) {
        if (!have_local) local = xf.inverse().apply(pos);
        if (c->has_point(local)) return c;
    }
    return nullptr;
}

void App::start_text_input() {
    if (!text_input_) SDL_StartTextInput();
    text_input_ = true;
}

void App::stop_text_input() {
    if (text_input_) SDL_StopTextInput();
    text_input_ = false;
}

std::string App::clipboard_text() const {
    if (!SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
}

bool App::set_clipboard_text(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// --- Look ---------------------------------------------------------------------------------

const Theme& App::theme() const { return theme_ ? *theme_ : Theme::plain(); }

void App::set_theme(std::shared_ptr<Theme> t) {
    theme_ = std::move(t);
    for (auto& l : layers_) l->queue_layout();
}

// --- Layout and drawing ----------------------------------------------------------------

void App::layout_pass() {
    for (auto& l : layers_) {
        if (l->size() != logical_) l->set_rect({{0, 0}, logical_});
        // A pass can find that a control needs more room than it was given
        // (wrapped text): a few passes settle it within the frame.
        for (int pass = 0; pass < 4 && l->layout_dirty(); ++pass) l->layout_now();
    }
}

void App::draw_pass() { draw_frame(true); }

void App::draw_frame(bool present) {
    if (!renderer_ || !canvas_) return;
    Canvas& canvas = *canvas_;
    canvas.reset_stats();
    canvas.set_pixel_scale(scale_);
    canvas.set_target_size(logical_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    auto u8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, u8(clear_color.r), u8(clear_color.g), u8(clear_color.b), 255);
    if (headless_ && surface_ && (pixel_w_ < surface_->w || pixel_h_ < surface_->h)) {
        SDL_Rect all{0, 0, pixel_w_, pixel_h_};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &all);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(renderer_);
    }
    for (auto& l : layers_) draw_node(l.get(), canvas, Transform2D{}, WHITE, 0);
    canvas.flush();
    last_triangles_ = canvas.triangle_count();
    if (present) SDL_RenderPresent(renderer_);
}

void App::draw_node(Node* n, Canvas& canvas, const Transform2D& parent, Color mod, size_t depth) {
    if (!n->visible()) return;
    Color m = mod * n->modulate;
    m.a *= n->opacity;
    if (m.a <= 0.002f) return;  // an invisible subtree costs nothing
    Transform2D xf = parent * n->local_transform();
    canvas.set_transform(xf);
    canvas.set_modulate(m * n->self_modulate);
    n->draw(canvas);
    if (n->children().empty() || n->draws_own_children()) return;
    auto* c = dynamic_cast<Control*>(n);
    bool clip = c && c->clip_contents;
    if (clip) {
        Vec2 s = c->size();
        Vec2 p[4] = {xf.apply({0, 0}), xf.apply({s.x, 0}), xf.apply({0, s.y}), xf.apply(s)};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p)
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y),
            y1 = std::max(y1, q.y);
        canvas.push_clip({x0, y0, x1 - x0, y1 - y0});
    }
    if (scratch_.size() <= depth) scratch_.resize(depth + 1);
    n->draw_order(scratch_[depth]);
    // By index into this depth's list; deeper nodes use deeper lists.
    for (size_t i = 0; i < scratch_[depth].size(); ++i)
        draw_node(scratch_[depth][i], canvas, xf, m, depth + 1);
    if (clip) canvas.pop_clip();
}

void App::draw_subtree(Node* n, Canvas& canvas, const Transform2D& parent, Color mod) {
    // Deeper than any frame's own nesting, so the frame's lists stay untouched.
    draw_node(n, canvas, parent, mod, scratch_.size() + 1);
}

// --- Output ----------------------------------------------------------------------------

bool App::save_screenshot(const std::string& path) {
    if (!renderer_) return false;
    if (!headless_) {
        // A window's back buffer is undefined after present: draw again and read before presenting.
        layout_pass();
        draw_frame(false);
    }
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, pixel_w_, pixel_h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    if (!headless_) SDL_RenderPresent(renderer_);
    return ok;
}

}  // namespace tw
