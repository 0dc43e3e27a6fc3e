#include "core/notice_schedule.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "core/state.hpp"
#include "platform/utf8.hpp"

namespace tw::NoticeSchedule {
namespace {

// The identifiers a notice may name: others would show as a raw key.
constexpr std::array<std::string_view, 7> BUILDING_TYPES{
    "townHall", "lumberMill", "quarry", "warehouse", "goldMine", "barracks", "walls"};
constexpr std::array<std::string_view, 3> TROOP_TYPES{"spearmen", "cavalry", "archers"};
constexpr int64_t MAX_WEEKS = 1000;
constexpr int64_t DEFAULT_SEASON_WEEKS = 10;
constexpr int64_t DEFAULT_CITADEL_WEEK = 9;

bool known(std::string_view type, auto& list) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

// A time field of a list entry, kept to the times a document can hold.
std::optional<int64_t> time_of(const Json& entry, std::string_view key) {
    const Json* f = json::field(entry, key);
    if (!f || !f->is_number()) return std::nullopt;
    return json::integer_in(entry, key, 0, GameState::MAX_TIME_MS);
}

// An id the document gives an entry, when it is one worth trusting.
std::string id_of(const Json& entry) {
    std::string id = json::str(entry, "id");
    return id.size() <= MAX_ID_BYTES ? id : std::string();
}

void add_constructions(const GameState& state, std::vector<Notice>& out) {
    for (const Json& entry : state.buildings()) {
        const std::string type = json::str(entry, "type");
        if (!known(type, BUILDING_TYPES)) continue;
        std::optional<int64_t> end = state.construction_end_ms(type);
        if (!end) continue;
        // The level the construction reaches names it: the next upgrade of
        // the same building is another event.
        const int64_t level = state.building_level(type) + 1;
        out.push_back({"build:" + type + ":" + std::to_string(level), NoticeKind::Construction,
                       *end, type, level});
    }
}

void add_training(const GameState& state, std::vector<Notice>& out) {
    for (const Json& entry : state.training_queue()) {
        const std::string troop = json::str(entry, "troop");
        std::optional<int64_t> end = time_of(entry, "endsAt");
        if (!known(troop, TROOP_TYPES) || !end) continue;
        const int64_t count = json::integer_in(entry, "count", 0, GameState::MAX_COUNT);
        // A batch without an id of its own is named by what it trains and
        // when it started, which stay the same while it waits in the queue.
        std::string id = id_of(entry);
        id = id.empty() ? "train:" + troop + ":" + std::to_string(count) + ":" +
                              std::to_string(time_of(entry, "startsAt").value_or(0))
                        : "train:" + id;
        out.push_back({std::move(id), NoticeKind::Training, *end, troop, count});
    }
}

void add_marches(const GameState& state, std::vector<Notice>& out) {
    for (const Json& entry : state.marches()) {
        const std::string id = id_of(entry);
        std::optional<int64_t> arrives = time_of(entry, "arrivesAt");
        if (id.empty() || !arrives) continue;
        const int64_t returns = std::max(*arrives, time_of(entry, "returnsAt").value_or(*arrives));
        std::string target = utf8::clean_untrusted(json::str(entry, "targetName"), MAX_NAME_CHARS);
        out.push_back(
            {"march:" + id + ":arrive", NoticeKind::MarchArrival, *arrives, std::move(target), 0});
        // A march that ends at its battle has no way back.
        if (returns > *arrives)
            out.push_back({"march:" + id + ":return", NoticeKind::MarchReturn, returns, "", 0});
    }
}

void add_shield(const GameState& state, std::vector<Notice>& out) {
    // The shield is one event: lengthened, it still ends once.
    if (int64_t until = state.shield_until(); until > 0)
        out.push_back({"shield", NoticeKind::ShieldEnd, until, "", 0});
}

void add_season(const Json* season, std::vector<Notice>& out) {
    if (!season || !season->is_object()) return;
    std::optional<int64_t> ends = time_of(*season, "weekEndsAt");
    if (!ends) return;
    const int64_t weeks = json::integer_in(*season, "weeks", 1, MAX_WEEKS, DEFAULT_SEASON_WEEKS);
    const int64_t week = json::integer_in(*season, "week", 1, MAX_WEEKS, 1);
    const int64_t number = json::integer_in(*season, "number", 1, GameState::MAX_COUNT, 1);
    const int64_t citadel =
        json::integer_in(*season, "citadelWeek", 0, MAX_WEEKS, DEFAULT_CITADEL_WEEK);
    if (week >= weeks) {
        out.push_back({"season:" + std::to_string(number + 1) + ":1", NoticeKind::SeasonStart,
                       *ends, "", number + 1});
        return;
    }
    const int64_t next = week + 1;
    out.push_back({"season:" + std::to_string(number) + ":" + std::to_string(next),
                   next == citadel ? NoticeKind::CitadelWeek : NoticeKind::SeasonWeek, *ends, "",
                   next});
}

}  // namespace

std::vector<Notice> plan(const GameState& state, const Json* season) {
    std::vector<Notice> all;
    if (!state.has_state()) return all;
    add_constructions(state, all);
    add_training(state, all);
    add_marches(state, all);
    add_shield(state, all);
    add_season(season, all);

    const int64_t after = state.document_time_ms();
    std::erase_if(all, [after](const Notice& n) { return n.at_ms <= after; });
    std::sort(all.begin(), all.end(), [](const Notice& a, const Notice& b) {
        return a.at_ms != b.at_ms ? a.at_ms < b.at_ms : a.id < b.id;
    });
    // The same id twice (a list naming one march twice): the earlier stands.
    std::vector<Notice> out;
    for (Notice& n : all) {
        if (out.size() >= MAX_NOTICES) break;
        if (std::none_of(out.begin(), out.end(), [&](const Notice& o) { return o.id == n.id; }))
            out.push_back(std::move(n));
    }
    return out;
}

bool fulfilled(const Notice& notice, const GameState& state) {
    return notice.kind == NoticeKind::Construction &&
           state.building_level(notice.subject) >= notice.number;
}

}  // namespace tw::NoticeSchedule
