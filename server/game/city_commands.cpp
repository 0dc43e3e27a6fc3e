// The two city commands: starting a construction and queueing troops.

#include <algorithm>
#include <cmath>

#include "server/game/city.hpp"
#include "server/game/input.hpp"

namespace tw::server {
namespace {

// One resource short is enough to refuse, and a stock that exactly equals the cost passes. Callers
// must ask this before spend, which subtracts without checking for a negative result.
bool affordable(const ResourceAmounts& cost, const ResourceAmounts& stock) {
    for (const char* r : RESOURCES)
        if (cost.get(r) > stock.get(r)) return false;
    return true;
}

void spend(ResourceAmounts& stock, const ResourceAmounts& cost) {
    for (const char* r : RESOURCES) stock.set(r, stock.get(r) - cost.get(r));
}

// Builds the refusal from the unlock object of the definition: an entry townHall with value 3
// gives "locked: needs townHall level 3", and further entries follow after commas. A missing or
// empty object leaves only "locked".
std::string unlock_reason(const Json& def) {
    std::string out = "locked: needs";
    const Json* unlock = json::field(def, "unlock");
    bool first = true;
    if (unlock && unlock->is_object()) {
        for (auto it = unlock->begin(); it != unlock->end(); ++it) {
            out += first ? " " : ", ";
            out += it.key() + " level " + std::to_string(json::as_integer(it.value()).value_or(0));
            first = false;
        }
    }
    return first ? "locked" : out;
}

}  // namespace

Reply build(Ctx& ctx, const Json& body) {
    Input in(body);
    auto id = in.text("building");
    if (in.failed()) return in.error();
    int idx = building_index(*id);
    if (idx < 0) return fail(400, "unknown building");
    size_t i = static_cast<size_t>(idx);

    // The city is settled to this instant first, so the levels, the stock and the running
    // construction tested below are current.
    City c = settle_city(ctx, city_of_player(ctx, ctx.player_id), ctx.now);
    const Json& def = ctx.rules.building(*id);
    int64_t target = c.levels[i] + 1;
    int64_t th = c.levels[static_cast<size_t>(building_index("townHall"))];

    // A negative index means that nothing is being built. The same building is tested first
    // because the second test would catch it too, with a less exact message.
    if (c.construction.building == idx) return fail(409, "already under construction");
    if (c.construction.building >= 0) return fail(409, "another construction is under way");
    if (target > json::integer(def, "maxLevel", 1)) return fail(409, "already at the highest level");
    if (!Formulas::is_unlocked(def, levels_json(c.levels))) return fail(409, unlock_reason(def));
    if (target > Formulas::max_allowed_level(def, *id, th)) return fail(409, "town hall level too low");
    ResourceAmounts cost = Formulas::building_cost(def, target);
    if (!affordable(cost, c.resources)) return fail(409, "not enough resources");

    spend(c.resources, cost);
    save_city_stock(ctx, c);
    // At least one second, so the end lies after the present. With now at 1000000 and 90 seconds,
    // the construction ends at 1090000.
    int64_t seconds = std::max<int64_t>(1, Formulas::build_time_seconds(def, target));
    int64_t ends = ctx.now + seconds * 1000;
    // The level itself stays as it is; only the end and the full duration are stored. The duration
    // has its own column because a help later moves the end but not the duration.
    ctx.db.run("UPDATE buildings SET upgrade_ends_at = ?, upgrade_seconds = ? WHERE city_id = ? AND type = ?", ends,
               seconds, c.id, *id);
    return ok({{"building", *id}, {"level", target}, {"upgradeEndsAt", ends}, {"seconds", seconds}});
}

Reply train(Ctx& ctx, const Json& body) {
    Input in(body);
    auto troop = in.text("troop");
    auto count = in.whole("count");
    if (in.failed()) return in.error();
    int t = troop_index(*troop);
    if (t < 0) return fail(400, "unknown troop");
    if (*count < 1 || *count > MAX_TRAIN_BATCH) return fail(400, "count must be 1 to 50");

    City c = settle_city(ctx, city_of_player(ctx, ctx.player_id), ctx.now);
    if (c.levels[static_cast<size_t>(building_index("barracks"))] < 1) return fail(409, "build barracks first");
    // Each batch is one row, so a batch of 50 takes the same single place in the queue as a batch
    // of 1.
    int64_t queued = ctx.db.scalar("SELECT COUNT(*) FROM training WHERE city_id = ?", 0, c.id);
    if (queued >= MAX_TRAINING_QUEUE) return fail(409, "training queue is full");

    const TroopStats& st = ctx.rules.troops[static_cast<size_t>(t)];
    // Unit costs count in whole resources, as the barracks shows them.
    ResourceAmounts cost;
    // The unit cost is rounded down before it is multiplied: 12.7 wood for 10 troops costs 120,
    // not 127.
    for (const char* r : RESOURCES) cost.set(r, std::floor(st.cost.get(r)) * static_cast<double>(*count));
    if (!affordable(cost, c.resources)) return fail(409, "not enough resources");

    spend(c.resources, cost);
    save_city_stock(ctx, c);
    // Batches train one after another.
    int64_t starts = std::max(ctx.now, ctx.db.scalar("SELECT MAX(ends_at) FROM training WHERE city_id = ?", 0, c.id));
    // With now at 100000, a last batch ending at 160000 and 5 troops of 20 seconds each, this
    // batch runs from 160000 to 260000. On an empty queue the 0 loses to now, and training starts
    // at once.
    int64_t ends = starts + st.train_seconds * *count * 1000;
    ctx.db.run("INSERT INTO training(city_id, troop, count, starts_at, ends_at) VALUES(?, ?, ?, ?, ?)", c.id, *troop,
               *count, starts, ends);
    return ok({{"troop", *troop}, {"count", *count}, {"endsAt", ends}});
}

}  // namespace tw::server
