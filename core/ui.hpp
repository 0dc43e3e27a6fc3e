#pragma once
// UI owns the top overlay of the client. It shows toasts (short messages that
// slide in at the top and fade by themselves), lends its overlay to
// full-screen dialogs so that they lie above every screen, and keeps the stack
// of open panels that the phone's back button closes one by one, top first.
//
// Panels on the modal stack are held weakly: a panel that is destroyed (or
// queued for freeing) simply drops out, and its closer never runs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/lifetime.hpp"
#include "platform/signal.hpp"

namespace tw {

class App;
class Control;
class Node;
class VBox;

class UI {
  public:
    static constexpr const char* KIND_INFO = "info";
    static constexpr const char* KIND_SUCCESS = "success";
    static constexpr const char* KIND_ERROR = "error";
    static constexpr int OVERLAY_ORDER = 128;
    static constexpr double TOAST_SECONDS = 2.6;  // fully shown, by default
    static constexpr double TOAST_SLIDE_S = 0.25;
    static constexpr double TOAST_FADE_S = 0.35;
    // Below the overlay's top edge and the top safe inset: under the heads-up
    // display (170) and the offline banner (60), so a toast never hides the
    // settings button or the retry.
    static constexpr float TOAST_TOP = 250;
    static constexpr float TOAST_GAP = 10;
    static constexpr float TOAST_SLIDE = 30;  // starts this far above its place
    static constexpr float TOAST_TEXT_SIZE = 30;
    static constexpr float TOAST_MAX_TEXT_W = 880;  // longer texts wrap

    // Makes the overlay on `app`'s layer of drawing order 128.
    explicit UI(App& app);
    ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // The application's instance, set by the application at start-up.
    static void set_instance(UI* ui);
    static UI& instance();
    static bool has_instance();

    // The background of a toast of `kind`; unknown kinds look like "info".
    static Color toast_color(std::string_view kind);

    // Shows a toast below those already shown. It stays `seconds` fully shown
    // (counted from now), then fades for 0.35 s and is removed.
    void toast(std::string_view text, std::string_view kind = KIND_INFO,
               double seconds = TOAST_SECONDS);

    // The area above every screen, covering the visible window, on which
    // full-screen dialogs are placed. It lets touches through.
    Control& overlay();

    // Puts `panel` on top of the modal stack (once: an earlier entry of it is
    // removed). `closer` may be empty: the back button then destroys the panel.
    // A panel takes itself off the stack when it closes (unregister_modal).
    void register_modal(Node* panel, std::function<void()> closer);
    // Takes `panel` out of the stack, wherever it stands.
    void unregister_modal(Node* panel);
    // Closes the topmost panel that still exists and is shown: runs its closer
    // (or destroys it). Dead entries are dropped; hidden panels are passed over
    // and keep their place. The entry stays on the stack until its panel
    // unregisters or goes, so a panel that refuses to close is asked again at
    // the next press. False when no shown panel is registered.
    bool handle_back();

    // --- Inspection (tests) --------------------------------------------------
    size_t modal_count() const { return modals_.size(); }
    bool is_registered(const Node* panel) const;
    // The toast list and the toasts shown now (their panels), top first.
    VBox& toast_list() { return *toast_list_; }
    std::vector<Control*> toasts() const;

  private:
    struct Entry {
        Node* panel;
        std::weak_ptr<void> alive;
        std::function<void()> closer;
        bool exists() const;
    };
    void fit_overlay();
    void drop_dead();

    App& app_;
    Control* overlay_ = nullptr;
    VBox* toast_list_ = nullptr;
    std::vector<Entry> modals_;
    Connection resized_conn_;
    Lifetime lifetime_;
};

}  // namespace tw
