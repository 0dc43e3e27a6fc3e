#include "modules/city/city_screen.hpp"

#include <algorithm>
#include <cmath>

#include "anim/floating_text.hpp"
#include "anim/tweens.hpp"
#include "core/formulas.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/city/ambient_life.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "modules/city/building_defs.hpp"
#include "modules/city/building_plot.hpp"
#include "modules/city/city_ground.hpp"
#include "modules/city/tutorial.hpp"
#include "platform/label.hpp"
#include "platform/random.hpp"
#include "ui/components/tab_host.hpp"
#include "ui/components/zoom_buttons.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

// The three producing buildings, in the order their numbers rise.
constexpr std::array<std::string_view, 3> PRODUCERS{"lumberMill", "quarry", "goldMine"};

// The rising numbers: each resource's hue, light enough to read over the
// world on its dark outline.
Color gain_color(std::string_view resource) {
    if (resource == "gold") return palette::city::GAIN_GOLD;
    if (resource == "wood") return palette::city::GAIN_WOOD;
    return palette::city::GAIN_STONE;
}

// A transparent control over the whole screen that hands every pointer
// event to the screen's gesture handling.
class CityInputLayer : public Control {
  public:
    explicit CityInputLayer(CityScreen& screen) : screen_(screen) {
        name = "city_input";
        mouse_filter = MouseFilter::Stop;
    }
    bool gui_input(const InputEvent& e) override { return screen_.handle_input(e); }

  private:
    CityScreen& screen_;
};

// The world view: fills the screen, draws nothing of its own (outside the
// city the shell's background shows) and never takes input.
class CityWorldView : public Control {
  public:
    CityWorldView() {
        name = "world_view";
        mouse_filter = MouseFilter::Ignore;
    }
};

}  // namespace

CityScreen::CityScreen() {
    name = "CityScreen";
    set_full_rect();
    clip_contents = true;

    view_ = add<CityWorldView>();
    view_->set_full_rect();
    world_ = view_->add<Node>();
    world_->name = "world";
    world_->modulate = palette::city::WARM_TINT;
    ground_ = world_->add<CityGround>();
    world_->add<RiverSheen>();
    for (std::string_view type : CityDefs::ORDER) {
        auto* p = world_->add<BuildingPlot>();
        p->setup(type);
        plots_[std::string(type)] = p;
        p->tapped.connect(lifetime(), [this](const std::string& t) {
            // Without a document the sheet would offer levels and costs it cannot know.
            if (GameState::instance().has_state()) sheet_->open_for(t);
        });
    }
    ambient_ = world_->add<AmbientLife>();

    input_ = add<CityInputLayer>(*this);
    input_->set_full_rect();

    // At the top right, clear of the shell's offline banner, the sheet and the tutorial.
    zoom_ = add<ZoomButtons>();
    const Vec2 zoom_size = zoom_->min_size();
    zoom_->set_anchors(1, 0, 1, 0, -24 - zoom_size.x, 90, -24, 90 + zoom_size.y);
    zoom_->zoom_in.connect(lifetime(), [this] { zoom_by(ZoomButtons::STEP); });
    zoom_->zoom_out.connect(lifetime(), [this] { zoom_by(1 / ZoomButtons::STEP); });

    // Above the input layer: the sheet covers only the lower part, so taps on
    // the city above it still reach the gestures.
    sheet_ = add<BuildingSheet>();
    sheet_->action_done.connect(lifetime(), [this](const std::string& type) {
        if (BuildingPlot* p = plot(type)) Tweens::pop(*p, 1.06f, 0.2);
    });

    GameState& gs = GameState::instance();
    if (UI::has_instance()) {
        tutorial_ = UI::instance().overlay().add<CityTutorial>();
        tutorial_alive_ = tutorial_->lifetime().weak();
        tutorial_->set_plot_locator(
            [this, alive = lifetime().weak()](std::string_view type) -> std::optional<Vec2> {
                if (alive.expired()) return std::nullopt;
                return pointer_target(type);
            });
        connect_shell();
        if (gs.has_state()) {
            tutorial_started_ = true;
            tutorial_->start();
        }
    }

    camera_.set_view_size(size());
    conns_ += resized.connect([this] {
        camera_.set_view_size(size());
        apply_camera();
    });
    apply_camera();

    gs.state_changed.connect(lifetime(), [this](const Json&) {
        if (!tutorial_started_ && tutorial()) {
            tutorial_started_ = true;
            tutorial()->start();
        }
        handle_state();
    });
    gs.resources_ticked.connect(lifetime(),
                                [this](const ResourceAmounts&) { on_resources_ticked(); });
    I18n::instance().language_changed.connect(lifetime(),
                                              [this](const std::string&) { relabel(); });
    if (gs.has_state()) handle_state();

    production_timer_.timeout.connect(lifetime(), [this] { show_production(); });
    production_timer_.start();
}

CityScreen::~CityScreen() {
    // The tutorial is the screen's even though it lives on the overlay.
    if (CityTutorial* t = tutorial()) t->queue_free();
}

CityTutorial* CityScreen::tutorial() const {
    return tutorial_alive_.expired() ? nullptr : tutorial_;
}

void CityScreen::connect_shell() {
    // The shell, when there is one, tells the tutorial which tab was opened.
    TabHost* shell = TabHost::find();
    if (!shell) return;
    shell->tab_opened.connect(lifetime(), [this](const std::string& id) {
        if (CityTutorial* t = tutorial()) t->notify_tab_opened(id);
    });
}

BuildingPlot* CityScreen::plot(std::string_view type) const {
    auto it = plots_.find(type);
    return it == plots_.end() ? nullptr : it->second;
}

// --- Camera ---------------------------------------------------------------------------------

void CityScreen::zoom_by(float f) {
    camera_.zoom_by(f);
    apply_camera();
}

void CityScreen::apply_camera() {
    world_->position = camera_.world_origin_on_screen();
    world_->scale = {camera_.zoom, camera_.zoom};
    for (auto& [type, p] : plots_) p->set_view_zoom(camera_.zoom);
    queue_redraw();
}

// --- State ----------------------------------------------------------------------------------

PlotViewState CityScreen::unlock_view(const Json& def, const Json& levels) {
    PlotViewState v;
    v.unlocked = Formulas::is_unlocked(def, levels);
    v.unlock_th = json::integer(json::object(def, "unlock"), "townHall", 1);
    if (auto need = Formulas::missing_requirement(def, levels)) {
        v.unlock_building = need->building;
        v.unlock_level = need->level;
    }
    return v;
}

void CityScreen::handle_state() {
    const GameState& gs = GameState::instance();
    const GameData& rules = game_data();
    const I18n& i18n = I18n::instance();
    const Json levels = gs.building_level_map();
    const int64_t now = gs.now_ms();

    for (std::string_view type : CityDefs::ORDER) {
        BuildingPlot* p = plot(type);
        const Json def = rules.building(type);
        const int64_t level = gs.building_level(type);
        const std::optional<int64_t> ends = gs.construction_end_ms(type);
        const bool building = ends && *ends > now;

        PlotViewState v = unlock_view(def, levels);
        v.level = level;
        v.building = building;
        v.ends_at = ends.value_or(0);
        v.duration_s = Formulas::build_time_seconds(def, level + 1);
        p->render(v);

        auto prev = was_building_.find(type);
        if (prev != was_building_.end() && prev->second && !building && level >= 1) {
            p->celebrate();
            std::string name_key = json::str(def, "nameKey", "building." + std::string(type));
            if (UI::has_instance())
                UI::instance().toast(
                    i18n.tf("city.completed", {{"b", i18n.t(name_key)}, {"n", level}}),
                    UI::KIND_SUCCESS);
        }
        was_building_[std::string(type)] = building;
    }

    if (CityTutorial* t = tutorial(); t && t->active()) t->evaluate();
}

void CityScreen::relabel() {
    // The plots show what they showed, in the new language: the state is not
    // handled again, so nothing celebrates on a document already handled.
    for (auto& [type, p] : plots_) p->render(p->view());
}

void CityScreen::on_resources_ticked() {
    const int64_t now = GameState::instance().now_ms();
    for (auto& [type, p] : plots_) p->tick(now);
}

std::optional<Vec2> CityScreen::pointer_target(std::string_view type) const {
    BuildingPlot* p = plot(type);
    if (!p || !is_visible_in_tree()) return std::nullopt;
    const Vec2 on_screen = camera_.to_screen(p->position - Vec2{0, POINTER_ABOVE});
    // Off the screen (panned away, or under the bands) it points at nothing.
    if (!Rect({0, 0}, size()).contains(on_screen)) return std::nullopt;
    return to_global(on_screen);
}

void CityScreen::show_production() {
    const GameState& gs = GameState::instance();
    if (!gs.has_state() || !is_visible_in_tree()) return;
    const ResourceAmounts production = gs.production();
    const GameData& rules = game_data();
    for (std::string_view type : PRODUCERS) {
        BuildingPlot* p = plot(type);
        if (!p || gs.building_level(type) < 1) continue;
        const std::string resource = json::str(rules.building(type), "produces");
        if (resource.empty()) continue;
        const double per_hour = production.get(resource);
        if (per_hour <= 0) continue;
        // What three seconds bring, and never less than one, so the number always rises.
        double gain = Formulas::round_half_away(per_hour * PRODUCTION_SECONDS / 3600.0);
        if (gain <= 0) gain = 1;
        const Vec2 at{static_cast<float>(random::uniform(-20, 20)), -50};
        // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on "+" + string.
        std::string text = "+";
        text += std::to_string(static_cast<int64_t>(gain));
        // A slow rise that nobody asked for: ambient motion.
        p->float_text(at, text, gain_color(resource), GAIN_SIZE, 54)->set_ambient(true);
    }
}

// --- Gestures -------------------------------------------------------------------------------

bool CityScreen::handle_input(const InputEvent& e) {
    switch (e.type) {
        case InputType::TouchDown:
            finger_down(e.index, e.local);
            return true;
        case InputType::TouchUp:
            if (e.cancelled) dragging_ = true;  // taken over by another control: never a tap
            finger_up(e.index, e.local);
            return true;
        case InputType::TouchMove:
            finger_moved(e.index, e.local);
            return true;
        case InputType::MouseDown:
            if (e.button != 1) return false;
            mouse_down_ = true;
            finger_down(-1, e.local);
            return true;
        case InputType::MouseUp:
            if (e.button != 1 || !mouse_down_) return false;
            mouse_down_ = false;
            if (e.cancelled) dragging_ = true;
            finger_up(-1, e.local);
            return true;
        case InputType::MouseMove:
            if (!mouse_down_ || !e.left_held()) return false;
            finger_moved(-1, e.local);
            return true;
        case InputType::Wheel:
            if (e.wheel == 0) return false;
            zoom_by(std::pow(WHEEL_FACTOR, e.wheel));
            return true;
        default:
            return false;
    }
}

float CityScreen::pinch_distance() const {
    if (touches_.size() < 2) return 0;
    return touches_[0].second.distance_to(touches_[1].second);
}

void CityScreen::finger_down(int index, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it != touches_.end())
        it->second = pos;
    else
        touches_.emplace_back(index, pos);
    if (touches_.size() == 1) {
        down_pos_ = pos;
        down_time_ = Loop::get().now();
        dragging_ = false;
        last_pan_ = pos;
    } else if (touches_.size() == 2) {
        last_pinch_ = pinch_distance();
    }
}

void CityScreen::finger_up(int index, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it == touches_.end()) return;
    const bool tap = touches_.size() == 1 && !dragging_;
    touches_.erase(it);
    if (tap) tap_at(pos);
    if (touches_.size() == 1) {
        // The remaining finger pans on from where it is, without a jump.
        last_pan_ = touches_.front().second;
    }
}

void CityScreen::finger_moved(int index, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [index](const auto& t) { return t.first == index; });
    if (it == touches_.end()) return;
    it->second = pos;
    if (touches_.size() >= 2) {
        const float d = pinch_distance();
        if (last_pinch_ > 0 && d > 0) {
            zoom_by(d / last_pinch_);
        }
        last_pinch_ = d;
        dragging_ = true;
        return;
    }
    pan_to(pos);
}

void CityScreen::pan_to(Vec2 pos) {
    const Vec2 step = pos - last_pan_;
    if (step.length() > DRAG_THRESHOLD) dragging_ = true;
    camera_.pan_by(step);
    last_pan_ = pos;
    apply_camera();
}

void CityScreen::tap_at(Vec2 screen_pos) {
    if (Loop::get().now() - down_time_ > TAP_MAX_SECONDS) return;
    const Vec2 w = camera_.to_world(screen_pos);
    // Later plots are drawn over earlier ones, so the last hit wins.
    BuildingPlot* hit = nullptr;
    for (std::string_view type : CityDefs::ORDER)
        if (BuildingPlot* p = plot(type); p && p->world_rect().contains(w)) hit = p;
    if (hit) hit->on_tapped();
}

}  // namespace tw
