#include "core/notices.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/api_outcome.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "platform/app.hpp"
#include "platform/desktop_notifier.hpp"
#include "platform/files.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

Notices* g_instance = nullptr;

// The translation key of a building's or a troop's name, from the rules when
// they are loaded.
std::string name_key(std::string_view section, const std::string& id) {
    std::string fallback = std::string(section == "buildings" ? "building." : "troop.") + id;
    Services* services = Services::current();
    if (!services || !services->game_data().is_ready()) return fallback;
    const GameData& rules = services->game_data();
    const Json def = section == "buildings" ? rules.building(id) : rules.troop(id);
    return json::str(def, "nameKey", fallback);
}

}  // namespace

Notices::Notices(App& app, GameState& state, Net& net, NotificationSink* sink)
    : app_(app), state_(state), net_(net), sink_(sink) {}

Notices::~Notices() {
    if (g_instance == this) g_instance = nullptr;
}

void Notices::set_instance(Notices* n) { g_instance = n; }
Notices& Notices::instance() {
    if (!g_instance) {
        std::fprintf(stderr, "tarnwick: Notices used before the application made it\n");
        std::abort();
    }
    return *g_instance;
}
bool Notices::has_instance() { return g_instance != nullptr; }

void Notices::start() {
    enabled_ = true;
    if (auto text = files::read_user_file(SETTINGS_FILE)) {
        if (auto doc = json::decode(*text); doc && doc->is_object())
            enabled_ = json::boolean(*doc, "enabled", true);
    }
    state_.state_changed.connect(lifetime_, [this](const Json&) { replan(); });
    timer_.timeout.connect(lifetime_, [this] {
        deliver_due();
        arm();
        refresh_season_when_over();
    });
    replan();
}

void Notices::set_enabled(bool on) {
    enabled_ = on;
    files::write_user_file(SETTINGS_FILE, json::encode(Json{{"enabled", on}}));
}

void Notices::set_season(const Json& season) {
    if (!season.is_object()) return;
    season_ = season;
    replan();
}

bool Notices::handled(std::string_view id) const { return handled_.find(id) != handled_.end(); }

void Notices::replan() {
    if (!state_.has_state()) return;
    const int64_t now = state_.now_ms();
    std::vector<Notice> plan = NoticeSchedule::plan(state_, season_ ? &*season_ : nullptr);
    // What the document stopped listing came true, or was called off.
    for (const Notice& before : pending_) {
        const bool listed = std::any_of(plan.begin(), plan.end(),
                                        [&](const Notice& n) { return n.id == before.id; });
        if (listed) continue;
        if (before.at_ms <= now + LATE_GRACE_MS || NoticeSchedule::fulfilled(before, state_))
            deliver(before);
    }
    std::erase_if(plan, [this](const Notice& n) { return handled(n.id); });
    pending_ = std::move(plan);
    deliver_due();
    arm();
    refresh_season_when_over();
}

void Notices::deliver_due() {
    const int64_t now = state_.now_ms();
    // pending_ is earliest first: what is due lies at its front.
    auto first_later = std::find_if(pending_.begin(), pending_.end(),
                                    [now](const Notice& n) { return n.at_ms > now; });
    std::vector<Notice> due(std::make_move_iterator(pending_.begin()),
                            std::make_move_iterator(first_later));
    pending_.erase(pending_.begin(), first_later);
    for (const Notice& n : due) deliver(n);
}

void Notices::deliver(const Notice& notice) {
    // Told or not, the event is over: it never comes back.
    remember(notice.id);
    if (!enabled_ || !sink_ || app_.in_front()) return;
    sink_->show(text(notice));
}

void Notices::remember(const std::string& id) {
    if (!handled_.insert(id).second) return;
    handled_order_.push_back(id);
    if (handled_order_.size() > MEMORY) {
        handled_.erase(handled_order_.front());
        handled_order_.pop_front();
    }
}

void Notices::arm() {
    if (pending_.empty()) {
        timer_.stop();
        return;
    }
    const double wait = static_cast<double>(pending_.front().at_ms - state_.now_ms()) / 1000.0;
    timer_.start(std::clamp(wait, 0.0, MAX_WAIT_S));
}

void Notices::refresh_season_when_over() {
    if (!season_ || season_in_flight_) return;
    const Json* ends = json::field(*season_, "weekEndsAt");
    if (!ends || !ends->is_number()) return;
    if (json::integer_in(*season_, "weekEndsAt", 0, GameState::MAX_TIME_MS) > state_.now_ms())
        return;
    const double now = Loop::get().now();
    if (now - season_tried_at_ < SEASON_RETRY_S) return;
    season_in_flight_ = true;
    season_tried_at_ = now;
    net_.request("GET", "/season", guarded(lifetime_, [this](ApiResult r) {
                     season_in_flight_ = false;
                     if (api::succeeded(r)) set_season(r.data);
                 }));
}

std::string Notices::text(const Notice& n) {
    const I18n& i18n = I18n::instance();
    std::string out;
    switch (n.kind) {
        case NoticeKind::Construction: {
            const std::string name = i18n.t(name_key("buildings", n.subject));
            out = n.number <= 1 ? i18n.tf("notice.built", {{"b", name}})
                                : i18n.tf("notice.upgraded", {{"b", name}, {"n", n.number}});
            break;
        }
        case NoticeKind::Training:
            out = i18n.tf("notice.trained",
                          {{"troop", i18n.t(name_key("troops", n.subject))}, {"n", n.number}});
            break;
        case NoticeKind::MarchArrival:
            out = n.subject.empty() ? i18n.t("notice.marchArrivedUnnamed")
                                    : i18n.tf("notice.marchArrived", {{"target", n.subject}});
            break;
        case NoticeKind::MarchReturn:
            out = i18n.t("notice.marchReturned");
            break;
        case NoticeKind::ShieldEnd:
            out = i18n.t("notice.shieldEnded");
            break;
        case NoticeKind::SeasonWeek:
            out = i18n.tf("notice.seasonWeek", {{"n", n.number}});
            break;
        case NoticeKind::CitadelWeek:
            out = i18n.tf("notice.citadelWeek", {{"n", n.number}});
            break;
        case NoticeKind::SeasonStart:
            out = i18n.tf("notice.seasonStart", {{"n", n.number}});
            break;
    }
    return utf8::sanitize(out);
}

}  // namespace tw
