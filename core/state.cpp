#include "core/state.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/api_outcome.hpp"
#include "core/game_data.hpp"
#include "core/net.hpp"
#include "core/services.hpp"

namespace tw {
namespace {

GameState* g_instance = nullptr;

const Json& empty_object() {
    static const Json empty = Json::object();
    return empty;
}

// The field when it is an object, else an empty object; by reference, so that
// the tick's accessors read the document without copying it.
const Json& object_ref(const Json& obj, std::string_view key) {
    const Json* f = json::field(obj, key);
    return f && f->is_object() ? *f : empty_object();
}

constexpr const char* TROOP_TYPES[3] = {"spearmen", "cavalry", "archers"};

// a + b, held at the largest time instead of overflowing.
int64_t later_by(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return GameState::MAX_TIME_MS;
    return std::min(r, GameState::MAX_TIME_MS);
}

// A time field kept to [0, latest]; nullopt when absent, null or not a number.
std::optional<int64_t> time_field(const Json& obj, std::string_view key, int64_t latest) {
    const Json* f = json::field(obj, key);
    if (!f || !f->is_number()) return std::nullopt;
    return json::integer_in(obj, key, 0, latest);
}

}  // namespace

GameState::GameState(Net& net) : net_(net) {
    conns_ += poll_timer_.timeout.connect([this] { refresh(); });
    conns_ += tick_timer_.timeout.connect([this] { tick(); });
}

GameState::~GameState() {
    if (g_instance == this) g_instance = nullptr;
}

void GameState::set_instance(GameState* s) { g_instance = s; }
GameState& GameState::instance() {
    if (!g_instance) {
        std::fprintf(stderr, "tarnwick: GameState used before the application made it\n");
        std::abort();
    }
    return *g_instance;
}
bool GameState::has_instance() { return g_instance != nullptr; }

void GameState::start_polling() {
    if (polling()) return;
    poll_timer_.start();
    tick_timer_.start();
}

void GameState::stop_polling() {
    paused_ = false;
    poll_timer_.stop();
    tick_timer_.stop();
}

void GameState::pause_polling() {
    if (!poll_timer_.running()) return;
    paused_ = true;
    poll_timer_.stop();
    tick_timer_.stop();
}

void GameState::resume_polling() {
    if (!paused_) return;
    paused_ = false;
    poll_timer_.start();
    tick_timer_.start();
    refresh();
    tick();
}

int64_t GameState::now_ms() const { return Loop::get().unix_ms() + offset_ms_; }

void GameState::refresh(std::function<void(bool)> done) {
    if (refreshing_) {
        again_ = true;
        if (done) queued_.push_back(std::move(done));
        return;
    }
    run_refresh(std::move(done));
}

void GameState::run_refresh(std::function<void(bool)> done) {
    refreshing_ = true;
    fetch(std::move(done), /*may_log_in_again=*/true);
}

void GameState::fetch(std::function<void(bool)> done, bool may_log_in_again) {
    auto get = [this, done, may_log_in_again]() {
        net_.request("GET", "/me/state",
                     guarded(lifetime_, [this, done, may_log_in_again](ApiResult r) {
                         if ((r.status == 401 || r.status == 403) && may_log_in_again) {
                             // The server no longer knows this login (its data
                             // was reset, the token revoked or expired): the
                             // same device logs in again, once, and fetches.
                             net_.logout();
                             fetch(done, false);
                             return;
                         }
                         finish_refresh(std::move(r), {}, done);
                     }));
    };
    if (net_.has_auth()) {
        get();
        return;
    }
    net_.ensure_auth(guarded(lifetime_, [this, done, get](bool ok) {
        if (ok && net_.has_auth()) {
            get();
            return;
        }
        finish_refresh(net_.last_login_failure(), "auth_failed", done);
    }));
}

void GameState::finish_refresh(ApiResult r, const std::string& failure,
                               std::function<void(bool)> done) {
    refreshing_ = false;
    // A 2xx answer that is no document (a text, an HTML page, an error
    // report) fails like any other.
    const bool ok = failure.empty() && api::succeeded(r, api::Expect::Object);
    auto alive = lifetime_.weak();
    if (ok) {
        apply(r.data);
    } else {
        last_failure_ = std::move(r);
        last_failure_.ok = false;
        refresh_failed.emit(failure.empty() ? last_failure_.error : failure);
    }
    if (alive.expired()) return;
    // The refresh asked for meanwhile starts now, unless a listener already
    // started one (its callers then wait for the one after it).
    if (again_ && !refreshing_) {
        again_ = false;
        auto waiters = std::move(queued_);
        queued_.clear();
        run_refresh([waiters = std::move(waiters)](bool got) {
            for (const auto& w : waiters) w(got);
        });
    }
    if (done) done(ok);
}

void GameState::apply(const Json& doc) {
    state_ = doc.is_object() ? doc : Json::object();
    has_state_ = true;
    // No allowance for transit time and no smoothing: each document sets the offset anew.
    auto server_time = time_field(state_, "serverTime", MAX_TIME_MS);
    offset_ms_ = server_time ? *server_time - Loop::get().unix_ms() : 0;
    state_changed.emit(state_);
}

void GameState::tick() {
    if (has_state_) resources_ticked.emit(live_resources());
}

// --- Accessors -----------------------------------------------------------------

const Json& GameState::player_ref() const { return object_ref(state_, "player"); }
const Json& GameState::city_ref() const { return object_ref(state_, "city"); }

Json GameState::player() const { return player_ref(); }
Json GameState::city() const { return city_ref(); }
std::string GameState::player_name() const { return json::str(player_ref(), "name"); }
std::string GameState::alliance_id() const { return json::str(player_ref(), "allianceId"); }
std::string GameState::alliance_tag() const { return json::str(player_ref(), "allianceTag"); }
const GameData* GameState::rules() const {
    if (rules_) return rules_;
    Services* services = Services::current();
    return services && services->game_data().is_ready() ? &services->game_data() : nullptr;
}

int64_t GameState::document_time_ms() const {
    return time_field(state_, "serverTime", MAX_TIME_MS).value_or(now_ms());
}

int64_t GameState::shield_until() const {
    // No shield outlasts the new player's protection from the document's time on.
    int64_t latest = MAX_TIME_MS;
    if (const GameData* r = rules(); r && r->limits().shield_ms)
        latest = later_by(document_time_ms(), *r->limits().shield_ms);
    return time_field(player_ref(), "shieldUntil", latest).value_or(0);
}
int64_t GameState::tutorial_step() const {
    return json::integer_in(player_ref(), "tutorialStep", 0, MAX_COUNT);
}
int64_t GameState::unread_reports() const {
    return json::integer_in(state_, "unreadReports", 0, MAX_COUNT);
}
Json GameState::buildings() const { return json::list(city_ref(), "buildings"); }

const Json* GameState::entry_ref(std::string_view type) const {
    const Json* list = json::field(city_ref(), "buildings");
    if (!list || !list->is_array()) return nullptr;
    // The last entry of that type wins, as in building_map.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        const Json* t = json::field(*it, "type");
        if (t && t->is_string() && t->get_ref<const std::string&>() == type) return &*it;
    }
    return nullptr;
}

Json GameState::building_map() const {
    Json map = Json::object();
    const Json* list = json::field(city_ref(), "buildings");
    if (!list || !list->is_array()) return map;
    for (const Json& entry : *list) {
        const Json* t = json::field(entry, "type");
        if (!t || !t->is_string()) continue;
        map[t->get<std::string>()] = entry;  // a later entry of the same type wins
    }
    return map;
}

Json GameState::building_entry(std::string_view type) const {
    const Json* e = entry_ref(type);
    return e ? *e : Json::object();
}

int64_t GameState::level_of(const Json& entry, std::string_view type) const {
    int64_t top = GameData::LEVEL_CEILING;
    if (const GameData* r = rules()) {
        const auto& levels = r->limits().max_level;
        if (auto it = levels.find(type); it != levels.end()) top = it->second;
    }
    return json::integer_in(entry, "level", 0, top);
}

std::optional<int64_t> GameState::end_of(const Json& entry, std::string_view type) const {
    // A construction started at the latest at the document's time and takes
    // at most the building's longest build.
    int64_t latest = MAX_TIME_MS;
    if (const GameData* r = rules()) {
        const auto& builds = r->limits().longest_build_s;
        if (auto it = builds.find(type); it != builds.end())
            latest = later_by(document_time_ms(), it->second * 1000);
    }
    return time_field(entry, "upgradeEndsAt", latest);
}

int64_t GameState::building_level(std::string_view type) const {
    const Json* e = entry_ref(type);
    return e ? level_of(*e, type) : 0;
}

std::optional<int64_t> GameState::construction_end_ms(std::string_view type) const {
    const Json* e = entry_ref(type);
    return e ? end_of(*e, type) : std::nullopt;
}

Json GameState::building_level_map() const {
    Json levels = Json::object();
    const Json map = building_map();
    for (const auto& [type, entry] : map.items()) levels[type] = level_of(entry, type);
    return levels;
}

ResourceAmounts GameState::production() const {
    const Json& rates = object_ref(city_ref(), "production");
    const GameData* r = rules();
    ResourceAmounts out;
    for (const char* res : RESOURCES) {
        double top = MAX_AMOUNT;
        if (r && r->limits().max_production)
            top = std::min(top, r->limits().max_production->get(res));
        out.set(res, json::real_in(rates, res, 0, top));
    }
    return out;
}

double GameState::capacity() const {
    double top = MAX_AMOUNT;
    if (const GameData* r = rules(); r && r->limits().max_capacity)
        top = std::min(top, *r->limits().max_capacity);
    return json::real_in(city_ref(), "capacity", 0, top);
}

Json GameState::troops() const {
    const Json& t = object_ref(city_ref(), "troops");
    Json out = Json::object();
    for (const char* type : TROOP_TYPES) out[type] = json::integer_in(t, type, 0, MAX_COUNT);
    return out;
}

Json GameState::training_queue() const {
    Json queue = json::list(city_ref(), "trainingQueue");
    for (Json& e : queue)
        if (json::has(e, "count")) e["count"] = json::integer_in(e, "count", 0, MAX_COUNT);
    return queue;
}

Json GameState::marches() const { return json::list(state_, "marches"); }

Json GameState::current_construction() const {
    const int64_t now = now_ms();
    const Json* list = json::field(city_ref(), "buildings");
    if (!list || !list->is_array()) return Json::object();
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        auto end = end_of(entry, json::str(entry, "type"));
        if (end && *end > now) return entry;
    }
    return Json::object();
}

bool GameState::is_building(std::string_view type) const {
    auto end = construction_end_ms(type);
    return end && *end > now_ms();
}

ResourceAmounts GameState::stored_resources() const {
    const Json& stored = object_ref(city_ref(), "resources");
    ResourceAmounts out;
    for (const char* res : RESOURCES) out.set(res, json::real_in(stored, res, 0, MAX_AMOUNT));
    return out;
}

int64_t GameState::resources_at_ms() const {
    return time_field(city_ref(), "resourcesAt", MAX_TIME_MS).value_or(now_ms());
}

ResourceAmounts GameState::live_resources() const {
    if (!has_state_) return {};
    const double elapsed_ms =
        static_cast<double>(std::max<int64_t>(0, now_ms() - resources_at_ms()));
    const double hours = elapsed_ms / 3'600'000.0;
    const ResourceAmounts stored = stored_resources();
    const ResourceAmounts rate = production();
    const double cap = capacity();
    ResourceAmounts live;
    for (const char* r : RESOURCES) {
        double v = std::min(stored.get(r) + rate.get(r) * hours, MAX_AMOUNT);
        // The cap also lowers a stored amount that already lies above it.
        if (cap > 0) v = std::min(v, cap);
        live.set(r, v);
    }
    return live;
}

bool GameState::can_afford(const Json& cost) const {
    const ResourceAmounts live = live_resources();
    for (const char* r : RESOURCES) {
        if (json::real(cost, r) > live.get(r)) return false;
    }
    return true;
}

Json GameState::missing_resources(const Json& cost) const {
    const ResourceAmounts live = live_resources();
    Json missing = Json::object();
    for (const char* r : RESOURCES) missing[r] = json::real(cost, r) > live.get(r);
    return missing;
}

}  // namespace tw
