/*
 * Runs the world map screen. Player state reaches on_state from the store or from refresh and
 * fills view_; map tiles come through fetch_around and apply_map into cache_. Icons and march
 * markers are built from these two, so both must be current before rebuild_icons or
 * refresh_markers runs. Gestures move the camera, and a pan far enough from last_fetch_ starts the
 * next fetch. A tap on an entity leads to its card, then to the troop picker, whose confirmation
 * posts the attack and refreshes the state.
 */
#include "modules/map/map_screen.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "anim/tweens.hpp"
#include "core/api_outcome.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/battle/battle_replay.hpp"
#include "modules/map/map_icon.hpp"
#include "modules/map/march_sprite.hpp"
#include "modules/map/march_util.hpp"
#include "modules/map/reports_panel.hpp"
#include "modules/map/tile_info_card.hpp"
#include "modules/map/troop_picker.hpp"
#include "modules/map/world_view.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "ui/components/world_text.hpp"
#include "ui/components/zoom_buttons.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {

constexpr float BADGE_SIZE = 28;
constexpr float BADGE_OUTLINE = 9;
constexpr float STATUS_TOP = 90;
constexpr float STATUS_HEIGHT = 76;
constexpr float STATUS_TEXT_SIZE = 28;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// A transparent control over the whole screen that hands every pointer event
// to the map's gestures.
class MapInputLayer : public Control {
  public:
    explicit MapInputLayer(MapScreen& screen) : screen_(screen) {
        name = "map_input";
        mouse_filter = MouseFilter::Stop;
    }
    // The result is the gestures' own: true when the event was a pointer event that the map used.
    bool gui_input(const InputEvent& e) override { return screen_.handle_input(e); }

  private:
    MapScreen& screen_;
};

// The screen's step of the march markers, as a node of its own so that it is
// slow motion (stepped at the ambient rate) while the screen's panels and
// gestures move at the display's.
class MarchDriver : public Node {
  public:
    explicit MarchDriver(MapScreen& screen) : screen_(screen) {
        name = "march_driver";
        set_ambient(true);
    }
    // The elapsed time is ignored: drive_markers works each position out from the clock, so slow
    // or uneven steps cannot add up to an error.
    void process(double) override { screen_.drive_markers(); }

  private:
    MapScreen& screen_;
};

// Path text from outside (a report's id) kept to what a path segment may hold.
std::string path_segment(std::string_view s) {
    // Letters, digits and the four marks below pass unchanged; any other byte becomes a percent
    // sign and two hex digits. So "a/b" gives "a%2Fb", and the slash cannot start a new path
    // segment. An empty id gives an empty segment.
    std::string out;
    // The byte must be unsigned: isalnum is undefined for negative values other than EOF, and a
    // negative value would print as more than two hex digits.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Builds a button in the map's look as a child of the parent; the pointer returned is for wiring
// and layout. The minimum size set here is a floor that layout_children reads back through
// min_size, and the status plate replaces it with its own.
Button* map_button(Control& parent, const std::string& text, const char* name) {
    namespace th = palette::theme;
    auto* b = parent.add<Button>(text);
    b->name = name;
    b->set_focusable(false);
    b->set_font_size(32);
    b->custom_min_size = {220, MapScreen::BUTTON_HEIGHT};
    // No soft shadow: over a map that moves, a shadow would be drawn anew
    // every frame, and the rim alone sets the button off the terrain.
    auto box = [](Color bg, Color edge) {
        return StyleBox::flat(bg, 24, 3, edge).margins(26, 10, 26, 10);
    };
    b->set_box_override("normal", box(th::PANEL_BG, th::PANEL_EDGE));
    b->set_box_override("hover", box(th::PANEL_BG.lightened(0.2f), th::PANEL_EDGE));
    b->set_box_override("pressed", box(th::GOLD, th::GOLD_DARK));
    // One text colour for these four states, so that only the box tells them apart. The disabled
    // state is left out here and is set for the status plate alone.
    for (const char* state : {"text", "text_hover", "text_focus", "text_pressed"})
        b->set_color_override(state, th::INK);
    return b;
}

}  // namespace

MapScreen::MapScreen() {
    name = "MapScreen";
    set_full_rect();
    clip_contents = true;

    // Children are drawn in the order they are added: the world lies lowest, the buttons and the
    // card come over it, and the picker and the reports panel, added on first use, come over
    // those.
    world_ = add<WorldView>();
    world_->set_full_rect();
    input_ = add<MapInputLayer>(*this);
    input_->set_full_rect();
    march_driver_ = add<MarchDriver>(*this);

    my_city_ = map_button(*this, tr("map.myCity"), "map_my_city");
    my_city_->pressed.connect(lifetime(), [this] {
        Tweens::pop(*my_city_, 1.06f, 0.14);
        recentre_on_city();
    });
    reports_btn_ = map_button(*this, tr("map.reports"), "map_reports");
    reports_btn_->pressed.connect(lifetime(), [this] {
        Tweens::pop(*reports_btn_, 1.06f, 0.14);
        open_reports();
    });
    badge_ = add<Label>();
    badge_->name = "map_reports_badge";
    badge_->mouse_filter = MouseFilter::Ignore;
    badge_->set_font_size(BADGE_SIZE);
    badge_->set_color(pal::BADGE_TEXT);
    badge_->set_outline(BADGE_OUTLINE, pal::BADGE_OUTLINE);
    badge_->set_h_align(HAlign::Center);
    badge_->hide();

    zoom_ = add<ZoomButtons>();
    // Both buttons zoom about the middle of the view, and the second uses the inverse factor, so
    // that one press of each brings the zoom back unless a limit cut one of them short.
    zoom_->zoom_in.connect(lifetime(), [this] { world_->zoom_at(ZoomButtons::STEP, middle()); });
    zoom_->zoom_out.connect(lifetime(),
                            [this] { world_->zoom_at(1 / ZoomButtons::STEP, middle()); });

    status_ = map_button(*this, "", "map_status");
    status_->set_text_overflow(Overflow::Ellipsis);
    status_->set_font_size(STATUS_TEXT_SIZE);
    status_->custom_min_size = {0, STATUS_HEIGHT};
    // Waiting, the plate is no button but still reads plainly.
    status_->set_box_override("disabled", status_->get_box("normal"));
    status_->set_color_override("text_disabled", palette::theme::MUTED);
    status_->pressed.connect(lifetime(), [this] {
        // Trying again by hand does not wait for the pause between retries.
        failed_at_ = -1e9;
        // Without any player state the city is unknown, so the whole refresh runs and fetches the
        // map after it. With a state in the store only the tiles around the present view are asked
        // for.
        if (!GameState::has_instance() || !GameState::instance().has_state())
            refresh(true);
        else
            fetch_around(world_->screen_to_tile(middle()));
    });

    card_ = add<TileInfoCard>();
    card_->attack_pressed.connect(lifetime(), [this](const MapEntity& e) { open_picker(e); });

    // The camera moves first, because refetch_test reads the tile now in the middle of the view.
    gestures_.on_pan = [this](Vec2 m) {
        world_->pan_by(m);
        refetch_test();
    };
    gestures_.on_zoom = [this](float f, Vec2 focus) { world_->zoom_at(f, focus); };
    gestures_.on_tap = [this](Vec2 p) { tap_at(p); };

    // The camera signal also comes for pans, which leave the size of icons and texts alone. The
    // lambda keeps its own copy of the last zoom, hence mutable, and rescales only when the value
    // differs.
    float zoom_seen = world_->zoom();
    world_->camera_changed.connect(lifetime(), [this, zoom_seen]() mutable {
        if (world_->zoom() == zoom_seen) return;
        zoom_seen = world_->zoom();
        apply_zoom_to_world();
    });
    resized.connect(lifetime(), [this] { world_->set_viewport_size(size()); });

    // Read once, when the screen is built. Without services the rules keep their default value.
    if (Services::current()) march_rules_ = MapDocs::read_march_rules(game_data().data());
    if (GameState::has_instance()) {
        GameState& gs = GameState::instance();
        gs.state_changed.connect(lifetime(), [this](const Json& doc) { on_state(doc); });
        // The state the store already holds shows at once where the city is;
        // the screen's own fetch below brings the newest.
        if (gs.has_state()) {
            // The order matters: on_state fills view_, and the centring below reads the city from
            // it.
            on_state(gs.state());
            world_->center_on_tile(view_.city.x, view_.city.y);
        }
    }
    // Coming back to a map whose last fetch failed tries again.
    awake_changed.connect(lifetime(), [this](bool awake) {
        // Goes through the same pause between retries as the other automatic tries, so waking the
        // screen often does not send a request each time.
        if (awake && failed_once_) fetch_around(world_->screen_to_tile(middle()));
    });
    update_status();
    // Comes last, as the answers use the widgets, the view and the connections set up above.
    refresh(true);
}

MapScreen::~MapScreen() {
    // The modal entries hold closures that use this screen and its panels, so they are taken out
    // before the panels go. A panel that was never opened is null and has no entry.
    if (UI::has_instance()) {
        if (picker_) UI::instance().unregister_modal(picker_);
        if (reports_) UI::instance().unregister_modal(reports_);
    }
}

Vec2 MapScreen::middle() const { return world_->viewport_size() / 2; }

// --- State ---------------------------------------------------------------------------------

void MapScreen::refresh(bool recentre) {
    // Asks for the player's state, then the season, then, when recentring, the tiles round the
    // city. The state has to come first because the city's position is read from it. If the
    // request fails while an older state is held, the rest goes on with that one.
    if (!Net::has_instance()) return;
    Net::instance().request("GET", "/me/state", guarded(lifetime(), [this, recentre](ApiResult r) {
                                if (api::succeeded(r, api::Expect::Object)) {
                                    // Through the store, so every screen sees the same newest
                                    // state.
                                    if (GameState::has_instance())
                                        GameState::instance().apply(r.data);
                                    else
                                        on_state(r.data);
                                } else if (state_.empty()) {
                                    // Nothing is known of the player: the map stays as it is,
                                    // and the plate offers to try again.
                                    failed_once_ = true;
                                    // The return skips the season and the map as well: with no
                                    // state there is no city to centre on or to fetch around.
                                    update_status();
                                    return;
                                }
                                Net::instance().request(
                                    "GET", "/season", guarded(lifetime(), [this](ApiResult s) {
                                        if (!api::succeeded(s, api::Expect::Object)) return;
                                        auto week = MapDocs::read_season_week(s.data);
                                        // An unreadable week or the one already known changes no
                                        // lock, so the icons are left alone.
                                        if (!week || *week == week_) return;
                                        week_ = *week;
                                        // A citadel without its own word opens with the week.
                                        rebuild_icons();
                                    }));
                                if (recentre) {
                                    // The camera's middle depends on the viewport, so its size is
                                    // brought up to date before centring.
                                    world_->set_viewport_size(size());
                                    recentre_on_city();
                                    // recentre_on_city fetches only when the view is far enough
                                    // from the last fetch; this call asks for the tiles even when
                                    // it is not. If that first fetch has just started, this one
                                    // returns at once.
                                    fetch_around(view_.city);
                                }
                            }));
}

// Takes a new state document and brings the badge, the markers and, where needed, the icons in
// line with it. An empty document, or one that is not an object, stands for the store's own state;
// if that is no better, the screen keeps what it has.
void MapScreen::on_state(const Json& doc) {
    const Json* use = &doc;
    if (!doc.is_object() || doc.empty()) {
        if (!GameState::has_instance()) return;
        use = &GameState::instance().state();
        if (!use->is_object() || use->empty()) return;
    }
    // Remembered before view_ is overwritten, to tell afterwards whether the city or the alliance
    // changed. Other changes, such as troops or marches, do not touch the icons.
    const MapMath::Tile old_city = view_.city;
    const std::string old_tag = view_.alliance_tag;
    state_ = *use;
    view_ = MapDocs::read_state(state_);
    set_badge(view_.unread_reports);
    refresh_markers();
    // Which city is the player's, and who is allied, decide how icons look.
    if (!(view_.city == old_city) || view_.alliance_tag != old_tag) rebuild_icons();
    // A map whose last fetch failed tries again with the poll.
    if (failed_once_ && awake()) fetch_around(world_->screen_to_tile(middle()));
}

void MapScreen::set_badge(int64_t unread) {
    // Never below zero, since open_report passes the count less one even when it is already zero.
    // The text stops at two digits: 99 shows as "99" and 100 as "99+".
    badge_count_ = std::max<int64_t>(0, unread);
    if (badge_count_ <= 0) {
        badge_->hide();
        return;
    }
    badge_->set_text(badge_count_ > 99 ? "99+" : std::to_string(badge_count_));
    badge_->show();
    // The badge's place is worked out from its own width, which changes with the text.
    queue_layout();
    Tweens::pop(*badge_, 1.3f, 0.3);
}

// --- Camera and fetching ----------------------------------------------------------------------

void MapScreen::recentre_on_city() {
    world_->center_on_tile(view_.city.x, view_.city.y);
    refetch_test();
}

// Compares the middle of the view with the centre of the last successful fetch. Were the margin 3,
// a fetch at 10, 10 would be followed by another once the middle reached 13, 10 or 10, 13, but not
// at 12, 12.
void MapScreen::refetch_test() {
    const MapMath::Tile c = world_->screen_to_tile(middle());
    if (MapMath::needs_refetch(last_fetch_.x, last_fetch_.y, c.x, c.y, REFETCH_MARGIN))
        fetch_around(c);
}

void MapScreen::fetch_around(MapMath::Tile c) {
    // One fetch at a time: a call while another is under way is dropped, not queued. Both early
    // returns leave the flags as they were.
    if (fetching_ || !Net::has_instance()) return;
    // Pans, state polls and waking all come here after a failure, and this pause keeps them from
    // sending a request each time. The status plate sets failed_at_ far into the past to get by
    // it.
    if (failed_once_ && Loop::get().now() - failed_at_ < RETRY_GAP_SECONDS) return;
    fetching_ = true;
    update_status();
    // The fixed text is 13 characters and an int takes at most 11, so the longest path is 46 and
    // fits. The radius is VIEW_RADIUS plus the default margin of 3, held between 1 and the world's
    // size.
    char path[64];
    std::snprintf(path, sizeof path, "/map?x=%d&y=%d&r=%d", c.x, c.y,
                  MapMath::fetch_radius(VIEW_RADIUS));
    Net::instance().request("GET", path, guarded(lifetime(), [this, c](ApiResult r) {
                                // Cleared before either branch, because update_status, which both
                                // of them call, reads it to choose what the plate says.
                                fetching_ = false;
                                if (api::succeeded(r, api::Expect::Object))
                                    apply_map(c, r.data);
                                else
                                    map_failed(r);
                            }));
}

void MapScreen::apply_map(MapMath::Tile centre, const Json& document) {
    // Set only on success, so after a failure refetch_test still measures from the last tiles that
    // arrived. New entities are applied over those already cached, and the icons are then rebuilt
    // from the whole cache.
    last_fetch_ = centre;
    for (const MapEntity& e : MapDocs::read_map_tiles(document)) cache_.apply(e);
    stale_ = false;
    failed_once_ = false;
    rebuild_icons();
    update_status();
}

void MapScreen::map_failed(const ApiResult& r) {
    // Read before the flag is set: it tells the first failure of a run from the later ones, and
    // only the first may raise a toast.
    const bool first = !failed_once_;
    failed_once_ = true;
    failed_at_ = Loop::get().now();
    stale_ = true;
    update_status();
    // Offline, the shell's banner already says so; otherwise one toast per
    // run of failures, and the plate stays until a fetch succeeds.
    if (first && UI::has_instance() && Net::has_instance() && Net::instance().online())
        UI::instance().toast(tr("map.loadFailed") + "\n" + api::failure_text(r), UI::KIND_ERROR);
}

void MapScreen::update_status() {
    // A failure with no fetch running offers a retry; a fetch after a failure shows a disabled
    // loading text; otherwise the plate is hidden. So a routine fetch during a pan, with the last
    // one successful, shows nothing.
    if (failed_once_ && !fetching_) {
        status_->set_text(tr("map.retryLoad"));
        status_->set_disabled(false);
        status_->show();
    } else if (fetching_ && (stale_ || failed_once_)) {
        status_->set_text(tr("map.loading"));
        status_->set_disabled(true);
        status_->show();
    } else {
        status_->hide();
    }
    queue_layout();
}

// --- Icons and marches ------------------------------------------------------------------------

bool MapScreen::is_locked(const MapEntity& e) const {
    if (e.kind != "citadel") return false;
    // The entity's own word wins in either direction; only when it has none does the season's week
    // decide, closed before SEASON_CITADEL_WEEK and open from that week on.
    return e.locked ? *e.locked : week_ < SEASON_CITADEL_WEEK;
}

bool MapScreen::can_attack(const MapEntity& e) const {
    // A city may be attacked unless it stands on the player's own tile. A kind not named here is
    // refused, although MapIcon draws such an entity as a city.
    if (e.kind == "camp") return true;
    if (e.kind == "citadel") return !is_locked(e);
    if (e.kind == "city") return !(e.x == view_.city.x && e.y == view_.city.y);
    return false;
}

int64_t MapScreen::travel_estimate(const MapEntity& e, const TroopArray& troops) const {
    // Distance counts a diagonal step as one: from 10, 10 to 22, 15 it is 12. Without known rules
    // that gives 24 seconds, then held between TRAVEL_MIN_S and TRAVEL_MAX_S, and the troops
    // chosen make no difference.
    const int64_t d = MapMath::tile_distance(view_.city.x, view_.city.y, e.x, e.y);
    if (march_rules_.known) return march_rules_.travel_seconds(d, troops);
    return std::clamp<int64_t>(d * 2, TRAVEL_MIN_S, TRAVEL_MAX_S);
}

const MapEntity* MapScreen::entity_at(int x, int y) const { return cache_.at(x, y); }

// Null for a tile without an icon. The pointer is good only until the next rebuild_icons, which
// may replace the icon.
MapIcon* MapScreen::icon_at(int x, int y) const {
    auto it = icons_.find(MapDocs::tile_key(x, y));
    return it == icons_.end() ? nullptr : it->second;
}

MarchSprite* MapScreen::marker(const std::string& id) const {
    auto it = markers_.find(id);
    return it == markers_.end() ? nullptr : it->second.sprite;
}

void MapScreen::rebuild_icons() {
    // Every cached entity gets its icon, in cache order. An icon whose entity
    // and look have not changed is kept as it is (its pennant waves on, its
    // smoke keeps rising); the others are made anew, and icons of entities
    // that left the cache go. Icons take no input and run no callbacks of
    // their own, so they can go at once.
    Node& layer = world_->icons_layer();
    // The old icons are set aside and icons_ is filled afresh. A map that was moved from holds no
    // promised content, hence the clear. An icon is erased from the old map when it is reused, so
    // whatever is left there at the end is out of use.
    std::map<std::string, MapIcon*, std::less<>> old = std::move(icons_);
    icons_.clear();
    const float zoom = world_->zoom();
    const std::vector<const MapEntity*> order = cache_.in_order();
    for (const MapEntity* e : order) {
        const bool city = e->kind == "city";
        const bool own = city && e->x == view_.city.x && e->y == view_.city.y;
        // The test for an empty tag matters: without it a player in no alliance would match each
        // city whose tag is empty too.
        const bool ally =
            city && !own && !view_.alliance_tag.empty() && view_.alliance_tag == e->alliance_tag;
        const bool locked = is_locked(*e);
        const std::string key = e->key();
        MapIcon* icon = nullptr;
        if (auto it = old.find(key); it != old.end()) {
            MapIcon* was = it->second;
            if (was->data() == *e && was->is_own() == own && was->is_ally() == ally &&
                was->is_locked() == locked) {
                icon = was;
                old.erase(it);
            }
        }
        if (!icon) {
            // An icon is set up once only, so a changed entity or relation needs a new one. The
            // zoom is given after setup, which creates the texts that it scales.
            icon = layer.add<MapIcon>();
            icon->setup(*e, own, ally, locked);
            const MapMath::WorldPoint w = MapMath::tile_to_world(e->x, e->y, WorldView::TILE);
            icon->position = {static_cast<float>(w.x), static_cast<float>(w.y)};
            icon->set_view_zoom(zoom);
        }
        icons_[key] = icon;
    }
    // These are icons whose entity has gone and icons just replaced under the same key.
    for (auto& [key, icon] : old) layer.take_child(icon);
    // Drawn in cache order, as they were made.
    for (size_t i = 0; i < order.size(); ++i) layer.move_child(icons_[order[i]->key()], i);
    declutter_names();
    world_->update_culling();
}

void MapScreen::apply_zoom_to_world() {
    const float zoom = world_->zoom();
    for (auto& [key, icon] : icons_) icon->set_view_zoom(zoom);
    for (auto& [id, m] : markers_) m.sprite->set_view_zoom(zoom);
    // Needed after the loop, because MapIcon's set_view_zoom shows each name by zoom alone and so
    // undoes the earlier hiding of names that overlap.
    declutter_names();
}

// Decides which names and level badges are visible, greedily: each text in turn is shown if it is
// clear of the rectangles already taken, and then takes its own. Earlier in the order therefore
// means more likely to be seen.
void MapScreen::declutter_names() {
    auto rank = [](const MapIcon* i) {
        if (i->is_own()) return 0;
        switch (i->kind()) {
            case MapIcon::Kind::City: return 1;
            case MapIcon::Kind::Citadel: return 2;
            default: return 3;
        }
    };
    std::vector<MapIcon*> order;
    order.reserve(icons_.size());
    for (const MapEntity* e : cache_.in_order())
        if (auto it = icons_.find(e->key()); it != icons_.end()) order.push_back(it->second);
    // The sort is stable, so icons of equal rank stay in cache order and the same names win each
    // time.
    std::stable_sort(order.begin(), order.end(),
                     [&](const MapIcon* a, const MapIcon* b) { return rank(a) < rank(b); });
    // Rectangles in the world's screen units: every icon lies in one world,
    // so where the camera stands does not change which of them overlap.
    auto overlaps = [](const Rect& a, const Rect& b) {
        // Touching edges do not count: a text from 0 to 10 and one from 10 to 20 are both shown,
        // as 10 < 10 fails.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    std::vector<Rect> taken;
    const bool names_shown = world_->zoom() >= MapIcon::NAME_MIN_ZOOM;
    auto shows_name = [&](const MapIcon* icon) {
        return names_shown && icon->name_text() && !icon->name_text()->text().empty();
    };
    // The player's own name first, then the level badges it leaves free, then
    // the other names.
    if (!order.empty() && order.front()->is_own() && shows_name(order.front()))
        taken.push_back(order.front()->name_text()->label().global_rect());
    // Either 0 or 1. Badges are tested against this part of the list only, so they give way to the
    // player's name but not to one another; the other names are tested against the whole list.
    const size_t own_names = taken.size();
    for (const MapIcon* icon : order)
        if (WorldText* badge = icon->badge_text()) {
            const Rect r = badge->label().global_rect();
            bool free = true;
            for (size_t i = 0; i < own_names; ++i) free = free && !overlaps(r, taken[i]);
            badge->set_visible(free);
            if (free) taken.push_back(r);
        }
    for (MapIcon* icon : order) {
        WorldText* name = icon->name_text();
        if (!name) continue;
        if (!shows_name(icon)) {
            name->set_visible(false);
            continue;
        }
        // Its rectangle is already in the list, so the test below would find it overlapping itself
        // and hide it.
        if (icon->is_own()) {
            name->set_visible(true);
            continue;
        }
        const Rect r = name->label().global_rect();
        bool free = true;
        for (const Rect& t : taken) free = free && !overlaps(r, t);
        name->set_visible(free);
        if (free) taken.push_back(r);
    }
}

void MapScreen::refresh_markers() {
    const MapMath::WorldPoint h =
        MapMath::tile_to_world(view_.city.x, view_.city.y, WorldView::TILE);
    const Vec2 home{static_cast<float>(h.x), static_cast<float>(h.y)};
    // Matches the markers to the state's marches by id: known ones are updated, new ones get a
    // sprite, and those no longer listed are removed.
    std::map<std::string, bool, std::less<>> listed;
    for (const MarchEntry& entry : view_.marches) {
        listed[entry.id] = true;
        auto it = markers_.find(entry.id);
        if (it != markers_.end()) {
            // Only the entry, and with it the times, is renewed; the sprite keeps the home and
            // target it was set up with.
            it->second.entry = entry;
            continue;
        }
        // The target: the cached entity aimed at, else the tile the march names,
        // else the world's centre.
        MapMath::Tile target = MapMath::center_tile();
        const MapEntity* aimed = nullptr;
        if (!entry.target_id.empty())
            for (const MapEntity* e : cache_.in_order())
                if (e->id == entry.target_id) {
                    aimed = e;
                    break;
                }
        if (aimed)
            target = {aimed->x, aimed->y};
        else if (entry.tile)
            target = *entry.tile;
        const MapMath::WorldPoint t = MapMath::tile_to_world(target.x, target.y, WorldView::TILE);
        auto* sprite = world_->marches_layer().add<MarchSprite>();
        sprite->name = "march_" + entry.id;
        sprite->setup(home, {static_cast<float>(t.x), static_cast<float>(t.y)}, pal::MARCH_BANNER);
        sprite->set_view_zoom(world_->zoom());
        markers_.emplace(entry.id, Marker{sprite, entry});
    }
    // erase returns the next position, so the iterator is advanced by hand only when the marker
    // stays. The sprite is taken out of the layer first, while the entry still holds its pointer.
    for (auto it = markers_.begin(); it != markers_.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        // Markers run no callbacks that could be on the stack now.
        world_->marches_layer().take_child(it->second.sprite);
        it = markers_.erase(it);
    }
    // Without marches the driver is not stepped at all. The call below places new sprites at once
    // instead of leaving them to wait for the driver's next step.
    march_driver_->set_process(!markers_.empty());
    drive_markers();
}

void MapScreen::drive_markers() {
    if (markers_.empty()) return;
    // The store's clock is used when there is one, otherwise the device's own time; both are in
    // milliseconds, like the march times.
    const int64_t now =
        GameState::has_instance() ? GameState::instance().now_ms() : Loop::get().unix_ms();
    for (auto& [id, m] : markers_) {
        // A missing arrival counts as now, so the march is treated as having arrived; a missing
        // return counts as the arrival. With neither, all three times are equal.
        const int64_t arrives = m.entry.arrives_at.value_or(now);
        const int64_t returns = m.entry.returns_at.value_or(arrives);
        const Vec2 home = m.sprite->home_world(), target = m.sprite->target_world();
        const MapMath::WorldPoint p = MarchUtil::march_position(
            now, arrives, returns, {home.x, home.y}, {target.x, target.y});
        m.sprite->update_march({static_cast<float>(p.x), static_cast<float>(p.y)},
                               MarchUtil::countdown_label(now, arrives, returns), now >= arrives);
    }
}

bool MapScreen::marches_moving() const { return march_driver_->processing(); }

// --- Input ----------------------------------------------------------------------------------

bool MapScreen::handle_input(const InputEvent& e) { return gestures_.handle(e); }

void MapScreen::tap_at(Vec2 p) {
    // While the army is being chosen, the map behind the picker only pans.
    if (picker_ && picker_->visible()) return;
    const MapMath::Tile t = world_->screen_to_tile(p);
    const MapEntity* e = cache_.at(t.x, t.y);
    // A tap on empty ground closes the card.
    if (!e) {
        card_->hide_card();
        return;
    }
    Sfx::instance().play("tap");
    card_->show_for(*e, can_attack(*e));
}

// --- Attack -----------------------------------------------------------------------------------

void MapScreen::open_picker(const MapEntity& e) {
    card_->hide_card();
    if (!picker_) {
        picker_ = add<TroopPicker>();
        // Cancelling by the picker or through the modal entry takes this one path: the entry's
        // closure only emits the signal, and hiding and unregistering happen here.
        picker_->cancelled.connect(lifetime(), [this] {
            picker_->hide();
            if (UI::has_instance()) UI::instance().unregister_modal(picker_);
        });
    }
    // The entity is captured by value, so the estimate and the attack keep to the one picked even
    // if a fetch renews the cache meanwhile. The first estimate, below, is for all of the player's
    // troops.
    picker_->estimate = [this, e](const TroopArray& t) { return travel_estimate(e, t); };
    picker_->setup(e.has_name ? e.name : tr("map.unknown"), view_.troops,
                   travel_estimate(e, view_.troops));
    picker_->show();
    picker_->set_busy(false);
    Tweens::pop(picker_->panel(), 1.04f, 0.2);
    if (UI::has_instance())
        UI::instance().register_modal(picker_, [this] { picker_->cancelled.emit(); });
    // A confirmation always attacks the entity of the last card.
    confirm_conn_ = picker_->confirmed.connect(
        [this, e](const TroopArray& troops) { submit_attack(e, troops); });
}

std::string MapScreen::failure_text(const ApiResult& r) const {
    return MapDocs::attack_failure_text(r, tr("map.attackFailed"));
}

void MapScreen::submit_attack(const MapEntity& e, const TroopArray& troops) {
    // The busy flag keeps a second confirmation from sending the attack twice while the first
    // waits for its answer.
    if (!picker_ || picker_->busy() || !Net::has_instance()) return;
    picker_->set_busy(true);
    Json counts = Json::object();
    // Counts are sent by troop name, zeros included; TROOPS and the array must keep the same
    // order.
    for (size_t i = 0; i < MapDocs::TROOPS.size(); ++i) counts[MapDocs::TROOPS[i]] = troops[i];
    const Json body{
        {"targetType", e.kind.empty() ? "camp" : e.kind}, {"targetId", e.id}, {"troops", counts}};
    Net::instance().request("POST", "/attack", body, guarded(lifetime(), [this](ApiResult r) {
                                picker_->set_busy(false);
                                if (!api::succeeded(r, api::Expect::Command)) {
                                    Sfx::instance().play("error");
                                    // The picker stays open with the reason and is no longer busy,
                                    // so the player can change the troops and confirm again.
                                    picker_->show_error(failure_text(r));
                                    return;
                                }
                                Sfx::instance().play("confirm");
                                picker_->hide();
                                if (UI::has_instance()) {
                                    UI::instance().unregister_modal(picker_);
                                    UI::instance().toast(tr("map.marchStarted"), UI::KIND_SUCCESS);
                                }
                                // The new march comes with the state document.
                                refresh(false);
                            }));
}

// --- Reports ----------------------------------------------------------------------------------

void MapScreen::open_reports() {
    if (!reports_) {
        reports_ = add<ReportsPanel>();
        reports_->closed.connect(lifetime(), [this] {
            reports_->hide();
            if (UI::has_instance()) UI::instance().unregister_modal(reports_);
        });
        reports_->report_selected.connect(lifetime(),
                                          [this](const std::string& id) { open_report(id); });
    }
    // Opening an open panel again neither slides it in nor registers it twice, but still asks for
    // a fresh list.
    if (!reports_->visible()) {
        // The panel opens at once and says the list is on its way.
        reports_->show_message(tr("map.reportsLoading"));
        reports_->slide_in();
        if (UI::has_instance())
            UI::instance().register_modal(reports_, [this] { reports_->closed.emit(); });
    }
    // One list request at a time; the flag is cleared by the answer, whether it succeeded or not.
    if (reports_loading_ || !Net::has_instance()) return;
    reports_loading_ = true;
    Net::instance().request(
        "GET", "/reports", guarded(lifetime(), [this](ApiResult r) {
            reports_loading_ = false;
            // A failed request and a list that cannot be read both end as no rows and show the
            // same message. An empty list that was read is still populated.
            auto rows = api::succeeded(r, api::Expect::List) ? MapDocs::read_report_rows(r.data)
                                                             : std::nullopt;
            if (rows)
                reports_->populate(*rows);
            else
                reports_->show_message(tr("map.reportsFailed") + "\n" + api::failure_text(r));
        }));
}

void MapScreen::open_report(const std::string& id) {
    if (!Net::has_instance()) return;
    // Made once and captured, because the request that marks the report as read needs the same
    // segment later.
    const std::string seg = path_segment(id);
    Net::instance().request(
        "GET", "/reports/" + seg, guarded(lifetime(), [this, seg](ApiResult r) {
            if (!api::succeeded(r, api::Expect::Object)) {
                if (UI::has_instance())
                    UI::instance().toast(tr("map.reportFailed") + "\n" + api::failure_text(r),
                                         UI::KIND_ERROR);
                return;
            }
            // Sent only once the report has arrived, so a failed load leaves it unread. The answer
            // is not used, and the callback captures nothing of the screen.
            Net::instance().request("POST", "/reports/" + seg + "/read", [](ApiResult) {});
            // Lowered at once; the next state document brings the true count.
            set_badge(badge_count_ - 1);
            play_report(r.data);
        }));
}

void MapScreen::play_report(const Json& report) {
    // Over the whole game (or over the map when there is no shell); the
    // reports list stays open beneath it.
    BattleReplay::open(*this, report);
}

// --- Layout -----------------------------------------------------------------------------------

void MapScreen::layout_children() {
    Control::layout_children();
    const Vec2 own = size();
    // The buttons grow with the player's text size.
    const Vec2 city_min = my_city_->min_size();
    const Vec2 rep_min = reports_btn_->min_size();
    // Both buttons share the greatest of the three heights, so they stay in line when only one of
    // them has grown.
    const float button_h = std::max({BUTTON_HEIGHT, city_min.y, rep_min.y});
    const float bottom = own.y - BUTTON_MARGIN - button_h;
    my_city_->set_rect({BUTTON_MARGIN, bottom, city_min.x, button_h});
    const Rect rep{own.x - BUTTON_MARGIN - rep_min.x, bottom, rep_min.x, button_h};
    reports_btn_->set_rect(rep);
    // The badge rides on the button's top corner, above its text.
    const Vec2 badge = badge_->min_size();
    // The badge's centre lies 10 left of the button's right edge, and its lower edge 8 below the
    // button's top.
    badge_->set_rect({rep.right() - badge.x / 2 - 10, rep.y - badge.y + 8, badge.x, badge.y});
    // The pop animation scales about the pivot, so it follows the badge's present size.
    badge_->pivot = badge / 2;

    const Vec2 zoom = zoom_->min_size();
    zoom_->set_rect({own.x - BUTTON_MARGIN - zoom.x, ZOOM_TOP, zoom.x, zoom.y});

    // Keeps the centred plate clear of the zoom buttons by the same space on both sides. Were the
    // margin 20 and the zoom buttons 80 wide, a screen of 1080 would give 840, from 120 to 960,
    // with the buttons starting at 980. On a very narrow screen the width stops at 0.
    const float status_w = std::max(0.f, own.x - 2 * (BUTTON_MARGIN * 2 + zoom.x));
    status_->set_rect({(own.x - status_w) / 2, STATUS_TOP, status_w, STATUS_HEIGHT});
}

}  // namespace tw
