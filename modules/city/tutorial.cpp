#include "modules/city/tutorial.hpp"

#include <algorithm>
#include <cmath>

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/controls.hpp"
#include "ui/components/motion_slot.hpp"
#include "ui/components/tab_host.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr Color DIALOG_BG = palette::city::DIALOG_BG;
constexpr Color DIALOG_EDGE = palette::city::DIALOG_EDGE;
constexpr Color ADVISOR = palette::city::ADVISOR;
constexpr Color ARROW = palette::city::ARROW;
constexpr Color ARROW_OUTLINE = palette::city::ARROW_OUTLINE;

// The arrow: a downward triangle whose tip is 6 units below the origin, over
// a dark copy of itself scaled 1.18, and a stem above it.
class TutorialPointer : public Control {
public:
    TutorialPointer() { mouse_filter = MouseFilter::Ignore; }
    void draw(Canvas& canvas) override {
        const Vec2 tri[3] = {{-22, -34}, {22, -34}, {0, 6}};
        const float k = 1.18f;
        const Vec2 outline[3] = {tri[0] * k, tri[1] * k, tri[2] * k};
        canvas.polygon(outline, ARROW_OUTLINE);
        Rect stem{-7, -58, 14, 28};
        canvas.fill_rect({stem.x - 3, stem.y - 3, stem.w + 6, stem.h + 3}, ARROW_OUTLINE);
        canvas.fill_rect(stem, ARROW);
        canvas.polygon(tri, ARROW);
    }
};

std::string tr(std::string_view key) { return I18n::instance().t(key); }

}  // namespace

CityTutorial::CityTutorial() {
    name = "city_tutorial";
    mouse_filter = MouseFilter::Ignore;
    set_full_rect();
    // Dialogs opened on the overlay later (the name prompt, the settings,
    // the exit question) and toasts lie above it, whatever the order of making.
    z_index = Z_INDEX;

    slot_ = add<MotionSlot>();
    slot_->name = "tutorial_slot";

    dialog_ = slot_->add<PanelContainer>();
    dialog_->name = "tutorial_dialog";
    dialog_->mouse_filter = MouseFilter::Stop;
    StyleBox box = StyleBox::flat(DIALOG_BG, 22, 4, DIALOG_EDGE);
    box.margins(30, 22, 30, 22);
    box.shadow = palette::city::DIALOG_SHADOW;
    box.shadow_size = 20;
    box.shadow_offset = {0, 6};
    dialog_->set_style(box);

    auto* rows = dialog_->add<VBox>(12);
    auto* head = rows->add<HBox>(16);
    auto* advisor = head->add<Label>(tr("tutorial.advisor"));
    advisor->name = "tutorial_advisor";
    advisor->h_expand = true;
    advisor->v_flag = SizeFlag::Center;
    advisor->set_font_size(34);
    advisor->set_color(ADVISOR);
    advisor->set_overflow(Overflow::Ellipsis);

    skip_ = head->add<Button>(tr("tutorial.skip"));
    skip_->name = "tutorial_skip";
    skip_->set_focusable(false);
    skip_->set_font_size(28);
    skip_->custom_min_size = {150, 64};
    skip_->pressed.connect(skip_->lifetime(), [this] { ask_to_skip(); });

    text_ = rows->add<Label>();
    text_->name = "tutorial_text";
    text_->set_wrap(true);
    text_->set_font_size(32);
    text_->set_color(palette::city::DIALOG_TEXT);
    text_->custom_min_size = {0, TEXT_MIN_HEIGHT};
    text_->v_expand = true;

    pointer_ = add<TutorialPointer>();
    pointer_->name = "tutorial_pointer";

    dialog_->hide();
    pointer_->hide();

    // The safe area may change without the overlay's size changing.
    if (App* app = App::current()) app->resized.connect(lifetime(), [this] { queue_layout(); });

    // A language chosen while the advisor speaks takes effect at once.
    I18n::instance().language_changed.connect(lifetime(), [this, advisor](const std::string&) {
        advisor->set_text(tr("tutorial.advisor"));
        skip_->set_text(tr("tutorial.skip"));
        if (active_) text_->set_text(tr(STEPS[step_].text_key));
    });
}

CityTutorial::~CityTutorial() = default;

float CityTutorial::bottom_safe_inset() const {
    App* app = App::current();
    return app ? std::max(0.f, app->safe_bottom()) : 0.f;
}

float CityTutorial::dialog_rest_top() const {
    return size().y - (DIALOG_BOTTOM + bottom_safe_inset()) - DIALOG_HEIGHT;
}

void CityTutorial::layout_children() {
    Control::layout_children();  // the skip question covers the whole tutorial
    Vec2 own = size();
    slot_->set_rect(
        {DIALOG_SIDE, dialog_rest_top(), std::max(0.f, own.x - 2 * DIALOG_SIDE), DIALOG_HEIGHT});
}

// --- What may show ------------------------------------------------------------------

bool CityTutorial::sheet_shown() const {
    for (Node* n : Node::nodes_in_group(BuildingSheet::GROUP))
        if (n->is_visible_in_tree()) return true;
    return false;
}

bool CityTutorial::dialog_allowed() const {
    // The dialog speaks of the city: it waits for it, and over a shown sheet
    // it would hide the very buttons a step asks for and take their taps.
    return shown_tab_ == "city" && !sheet_shown();
}

bool CityTutorial::pointer_allowed() const {
    if (sheet_shown()) return false;
    if (shown_tab_ == "city") return true;
    // Over another tab only an arrow to a tab helps, and not to the one shown.
    const StepDef* s = active_ && step_ < FINISHED ? &STEPS[step_] : nullptr;
    return s && std::string_view(s->kind) == "tab" && shown_tab_ != s->id;
}

void CityTutorial::watch_sheets() {
    std::erase_if(watched_, [](const auto& w) { return w.second.expired(); });
    for (Node* n : Node::nodes_in_group(BuildingSheet::GROUP)) {
        if (std::any_of(watched_.begin(), watched_.end(),
                        [n](const auto& w) { return w.first == n; }))
            continue;
        // A sheet shown or hidden moves the tutorial aside or back at once.
        n->visibility_changed.connect(lifetime(), [this](bool) { step_aside(); });
        watched_.emplace_back(n, n->lifetime().weak());
    }
}

void CityTutorial::step_aside() {
    watch_sheets();
    const bool dialog_on = dialog_allowed();
    if (slot_->visible() != dialog_on) {
        slot_->set_visible(dialog_on);
        if (dialog_on) Tweens::fade_in(*slot_, RETURN_FADE_S);
    }
    const bool pointer_on = active_ && pointer_allowed();
    if (pointer_->visible() != pointer_on) {
        pointer_->set_visible(pointer_on);
        // Drawn again only once placed anew.
        pointer_->opacity = 0;
    }
    // Frames are stepped only while the arrow is there to move; what hides
    // or shows it (a tab, a sheet) calls back here.
    set_process(pointer_on);
}

// --- Steps ------------------------------------------------------------------------

bool CityTutorial::step_done(int step) {
    GameState& gs = GameState::instance();
    switch (step) {
        case 0: return gs.building_level("lumberMill") >= 1;
        case 1: return gs.building_level("quarry") >= 1;
        case 2: return gs.building_level("townHall") >= 3;
        case 3: return gs.building_level("barracks") >= 1;
        case 4: {
            Json troops = gs.troops();
            int64_t total = 0;
            for (const char* t : {"spearmen", "cavalry", "archers"}) total += json::integer(troops, t, 0);
            return total > 0 || !gs.training_queue().empty();
        }
        case 5: return false;  // only opening the map tab completes it
        case 6: return gs.in_alliance();
        default: return true;
    }
}

void CityTutorial::start() {
    // Finished is final for the run, and a running tutorial is not restarted.
    if (started_) return;
    started_ = true;
    step_ = static_cast<int>(std::clamp<int64_t>(GameState::instance().tutorial_step(), 0, FINISHED));
    if (step_ == FINISHED) {
        end(false);
        return;
    }
    active_ = true;
    show_step();
    evaluate();
}

void CityTutorial::evaluate() {
    if (!active_ || step_ >= FINISHED) return;
    if (step_done(step_)) advance();
}

void CityTutorial::notify_tab_opened(const std::string& tab_id) {
    shown_tab_ = tab_id;
    if (active_ && step_ < FINISHED) {
        const StepDef& s = STEPS[step_];
        if (std::string_view(s.kind) == "tab" && tab_id == s.id && tab_id == "map") advance();
    }
    if (active_) step_aside();
}

Json CityTutorial::current_target() const {
    if (!active_ || step_ < 0 || step_ >= FINISHED) return Json::object();
    return Json{{"kind", STEPS[step_].kind}, {"id", STEPS[step_].id}};
}

void CityTutorial::advance() {
    if (!active_) return;
    ++step_;
    post_step(step_);
    if (step_ >= FINISHED) {
        end(true);
        return;
    }
    show_step();
    Sfx::instance().play("confirm");
}

void CityTutorial::ask_to_skip() {
    if (!active_ || skip_dialog()) return;
    // A child of the tutorial, so it never outlives it; its veil covers the
    // whole overlay, so nothing else can be opened while it asks.
    auto* q = add<ConfirmDialog>(tr("tutorial.skipTitle"), tr("tutorial.skipConfirm"),
                                 tr("tutorial.skip"), tr("common.cancel"));
    q->name = "tutorial_skip_question";
    StyleBox box = q->panel()->style();
    box.margins(36, 32, 36, 36);
    q->panel()->set_style(box);
    skip_dialog_ = q;
    skip_dialog_alive_ = q->lifetime().weak();
    q->confirmed.connect(lifetime(), [this] { skip_tutorial(); });
    if (UI::has_instance()) UI::instance().register_modal(q, [q] { q->cancel(); });
}

ConfirmDialog* CityTutorial::skip_dialog() const {
    if (skip_dialog_alive_.expired() || skip_dialog_->is_queued_for_free()) return nullptr;
    return skip_dialog_;
}

void CityTutorial::skip_tutorial() {
    if (!active_) return;
    Sfx::instance().play("switch");
    step_ = FINISHED;
    post_step(step_);
    end(false);
}

void CityTutorial::post_step(int step) {
    // Sent and forgotten: a lost post only means the next run resumes from
    // whatever the server kept.
    Net::instance().request("POST", "/tutorial", Json{{"step", step}}, nullptr);
}

void CityTutorial::show_step() {
    text_->set_text(tr(STEPS[step_].text_key));
    dialog_->show();
    step_aside();
    // Drawn from its first placement on, so it never flashes where the
    // previous step (or nothing yet) left it.
    pointer_->opacity = 0;
    if (slide_) slide_->kill();
    dialog_->position = {0, 0};
    dialog_->opacity = 1;
    slide_ = Tweens::slide_in(*dialog_, {0, SHOW_SLIDE}, SHOW_SECONDS);
}

void CityTutorial::end(bool celebrate) {
    active_ = false;
    set_process(false);
    pointer_->hide();
    if (dialog_->visible()) {
        if (slide_) slide_->kill();
        slide_ = Tweens::slide_out(*dialog_, {0, END_SLIDE}, END_SECONDS);
        slide_->finished.connect(lifetime(), [this] { dialog_->hide(); });
    }
    if (celebrate) {
        UI::instance().toast(I18n::instance().tf("tutorial.done", "name", GameState::instance().player_name()),
                             UI::KIND_SUCCESS, DONE_TOAST_SECONDS);
    }
}

// --- Pointer -------------------------------------------------------------------------

void CityTutorial::point_at(Vec2 pos) {
    if (!active_ || !pointer_->visible()) return;
    float lift = 10 + 12 * static_cast<float>(std::sin(4 * time_));
    pointer_->position = to_local(pos) - Vec2{0, lift};
    pointer_->opacity = 1;
    pointer_->queue_redraw();
}

Control* CityTutorial::tab_button(const std::string& id) {
    if (id != tab_id_ || tab_button_alive_.expired()) {
        tab_id_ = id;
        tab_button_ = nullptr;
        tab_button_alive_.reset();
        if (auto* shell = dynamic_cast<Node*>(TabHost::find())) {
            tab_button_ = shell->find_as<Control>("tab_" + id);
            if (tab_button_) tab_button_alive_ = tab_button_->lifetime().weak();
        }
    }
    return tab_button_alive_.expired() ? nullptr : tab_button_;
}

std::optional<Vec2> CityTutorial::target_point() {
    const StepDef& s = STEPS[step_];
    if (std::string_view(s.kind) == "plot") {
        if (!locate_) return std::nullopt;
        return locate_(s.id);
    }
    for (size_t i = 0; i < TAB_ORDER.size(); ++i) {
        if (std::string_view(s.id) != TAB_ORDER[i]) continue;
        // Before its first layout (the frame it was shown in) the tutorial
        // has no size yet; it is about to cover its parent.
        Vec2 own = size();
        if ((own.x <= 0 || own.y <= 0) && parent_control()) own = parent_control()->size();
        // Over the tab's own button when the shell shows one, else over its
        // share of the width; just above the tab bar, which grows by the inset.
        float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(TAB_ORDER.size()) * own.x;
        if (Control* b = tab_button(s.id)) x = to_local(b->global_rect().center()).x;
        return to_global({x, own.y - (TAB_POINTER_RISE + bottom_safe_inset())});
    }
    return std::nullopt;
}

void CityTutorial::process(double dt) {
    if (!active_) return;
    time_ += dt;
    step_aside();
    if (!pointer_->visible()) return;
    // Placed every frame, so it follows the camera and bobs smoothly.
    const bool plot = std::string_view(STEPS[step_].kind) == "plot";
    if (auto at = target_point()) {
        point_at(*at);
    } else if (plot && locate_ && pointer_->opacity != 0) {
        // The building is out of view: no arrow over the bands or the edges.
        pointer_->opacity = 0;
        pointer_->queue_redraw();
    }
}

}  // namespace tw
