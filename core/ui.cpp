#include "core/ui.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "anim/tweens.hpp"
#include "platform/app.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/text.hpp"
#include "platform/tween.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

UI* g_instance = nullptr;

// Holds one toast panel at the panel's own size. The toast list places the
// slots; the panel inside moves freely, so its slide never fights the list's
// layout (which runs again whenever a toast comes or goes).
class ToastSlot : public Control {
  public:
    explicit ToastSlot(Control* panel) : panel_(panel) {
        mouse_filter = MouseFilter::Ignore;
        h_flag = SizeFlag::Center;
    }
    Vec2 content_min_size() const override { return panel_ ? panel_->min_size() : Vec2{}; }
    void layout_children() override {
        if (panel_) panel_->set_size(panel_->min_size());
    }

  private:
    Control* panel_;
};

bool queued_with_ancestors(const Node* n) {
    for (; n; n = n->parent())
        if (n->is_queued_for_free()) return true;
    return false;
}

}  // namespace

UI::UI(App& app) : app_(app) {
    Layer& layer = app_.layer(OVERLAY_ORDER);
    auto overlay = std::make_unique<Control>();
    overlay->name = "ui_overlay";
    overlay->mouse_filter = MouseFilter::Ignore;
    overlay->set_full_rect();
    overlay_ = static_cast<Control*>(layer.add_child(std::move(overlay)));

    auto* list = overlay_->add<VBox>(TOAST_GAP);
    list->name = "toast_list";
    list->mouse_filter = MouseFilter::Ignore;
    toast_list_ = list;
    // Toasts are drawn above the dialogs that are placed on the overlay later.
    list->z_index = 1;

    fit_overlay();
    resized_conn_ = app_.resized.connect([this] { fit_overlay(); });
    // Escape reaches the stack through the shell's back chain; Enter has no
    // other taker than the dialog on top.
    confirm_conn_ = app_.confirm_requested.connect([this] { handle_confirm(); });
}

UI::~UI() {
    if (g_instance == this) g_instance = nullptr;
    resized_conn_.disconnect();
    confirm_conn_.disconnect();
    // The overlay belongs to the App's layer; it goes with this service, and
    // so do the dialogs and toasts on it.
    if (overlay_ && App::current() == &app_) {
        if (Node* parent = overlay_->parent()) parent->take_child(overlay_);
    }
}

void UI::set_instance(UI* ui) { g_instance = ui; }
bool UI::has_instance() { return g_instance != nullptr; }

UI& UI::instance() {
    if (!g_instance) {
        std::fprintf(stderr, "tarnwick: UI used before the application made it\n");
        std::abort();
    }
    return *g_instance;
}

Color UI::toast_color(std::string_view kind) {
    if (kind == KIND_SUCCESS) return palette::shell::TOAST_SUCCESS;
    if (kind == KIND_ERROR) return palette::shell::TOAST_ERROR;
    return palette::shell::TOAST_INFO;
}

void UI::fit_overlay() {
    // The overlay follows its layer by its anchors; setting it here as well
    // makes it right at once, before the next layout pass.
    overlay_->set_rect({{0, 0}, app_.logical_size()});
    const float top = TOAST_TOP + std::max(0.f, app_.safe_top());
    toast_list_->set_anchors(0, 0, 1, 0, 0, top, 0, top);
}

Control& UI::overlay() { return *overlay_; }

void UI::toast(std::string_view text, std::string_view kind, double seconds) {
    fit_overlay();

    auto panel = std::make_unique<PanelContainer>();
    panel->name = "toast";
    panel->mouse_filter = MouseFilter::Ignore;
    StyleBox box = StyleBox::flat(toast_color(kind), 14);
    box.margins(22, 12, 22, 12);
    box.shadow = palette::shell::TOAST_SHADOW;
    box.shadow_size = 12;
    box.shadow_offset = {0, 4};
    panel->set_style(box);

    auto* label = panel->add<Label>(std::string(text));
    label->name = "toast_text";
    label->set_font_size(TOAST_TEXT_SIZE);
    label->set_color(palette::shell::TOAST_TEXT);
    label->set_h_align(HAlign::Center);
    // A long message wraps at a fixed width instead of running off the screen.
    if (measure_text(text, label->style()).x > TOAST_MAX_TEXT_W) {
        label->set_wrap(true);
        label->custom_min_size.x = TOAST_MAX_TEXT_W;
        // Its lines are known once it has its width: the panel then measures
        // again, so that it holds them all.
        Label* l = label;
        label->resized.connect(label->lifetime(), [l] { l->queue_layout(); });
    }

    PanelContainer* p = panel.get();
    auto* slot = toast_list_->add<ToastSlot>(p);
    slot->add_child(std::move(panel));

    // The panel slides within its slot; the slot fades and goes, so the list
    // closes up when it is freed.
    Tweens::slide_in(*p, {0, -TOAST_SLIDE}, TOAST_SLIDE_S);
    auto life = Tween::on(*slot);
    life->then(Step::wait(seconds)).then(Step::fade_to(0, TOAST_FADE_S)).then(Step::call([slot] {
        slot->queue_free();
    }));
}

std::vector<Control*> UI::toasts() const {
    std::vector<Control*> out;
    for (auto& child : toast_list_->children()) {
        if (child->is_queued_for_free() || child->children().empty()) continue;
        if (auto* c = dynamic_cast<Control*>(child->children().front().get())) out.push_back(c);
    }
    return out;
}

// --- Modal stack -------------------------------------------------------------------

bool UI::Entry::exists() const { return !alive.expired() && !queued_with_ancestors(panel); }

void UI::drop_dead() {
    std::erase_if(modals_, [](const Entry& e) { return !e.exists(); });
}

void UI::register_modal(Node* panel, std::function<void()> closer) {
    if (!panel) return;
    drop_dead();
    unregister_modal(panel);
    modals_.push_back({panel, panel->lifetime().weak(), std::move(closer)});
}

void UI::unregister_modal(Node* panel) {
    std::erase_if(modals_, [panel](const Entry& e) { return e.panel == panel; });
}

bool UI::is_registered(const Node* panel) const {
    return std::any_of(modals_.begin(), modals_.end(),
                       [panel](const Entry& e) { return e.panel == panel && e.exists(); });
}

bool UI::handle_back() {
    drop_dead();
    for (size_t i = modals_.size(); i-- > 0;) {
        const Entry& e = modals_[i];
        // A hidden panel (its screen is not shown) is passed over but keeps its
        // place: shown again, it is what the back button closes first.
        if (!e.exists() || !e.panel->is_visible_in_tree()) continue;
        // The entry stays while the closer runs. A panel that closes takes
        // itself off the stack (or goes); one that stays open (the name prompt
        // with an empty name) keeps its entry, so the next back press comes to
        // it again and never reaches what lies under it.
        Node* panel = e.panel;
        std::function<void()> closer = e.closer;
        if (closer)
            closer();
        else
            panel->queue_free();
        return true;
    }
    return false;
}

bool UI::handle_confirm() {
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
        if (!it->exists() || !it->panel->is_visible_in_tree()) continue;
        auto* panel = dynamic_cast<Control*>(it->panel);
        return panel && panel->activate_default();
    }
    return false;
}

}  // namespace tw
