/*
 * Fights a battle round by round and works out what the survivors can carry off. In each round
 * fight turns the damage of strike into a number of dead through casualties, and spread_losses
 * divides that number among the troop types. Everything is computed from the arguments, with no
 * randomness or stored state, so equal input gives an equal result.
 */
#include "server/game/battle.hpp"

#include <algorithm>
#include <cmath>

namespace tw::server {
namespace {

// Damage a side deals in one round.
double strike(const Rules& rules, const Troops& side, const Troops& enemy) {
    double enemy_total = static_cast<double>(troops_total(enemy));
    double dmg = 0;
    for (int i = 0; i < TROOP_TYPES; ++i) {
        const TroopStats& st = rules.troops[static_cast<size_t>(i)];
        // Share of the enemy that this type beats. With attack 10, a counter bonus of 0.5 and a
        // share of 0.4, 100 troops deal 100 * 10 * 1.2 = 1200.
        double share = enemy_total > 0 ? static_cast<double>(enemy[static_cast<size_t>(st.strong_vs)]) / enemy_total : 0;
        dmg += static_cast<double>(side[static_cast<size_t>(i)]) * st.attack * (1.0 + rules.battle_counter_bonus * share);
    }
    return dmg;
}

// Average toughness of one troop of a side.
double toughness(const Rules& rules, const Troops& side, double bonus) {
    double total = static_cast<double>(troops_total(side));
    if (total <= 0) return 1;
    double sum = 0;
    for (int i = 0; i < TROOP_TYPES; ++i)
        sum += static_cast<double>(side[static_cast<size_t>(i)]) * rules.troops[static_cast<size_t>(i)].defense;
    // The lower bound keeps the division in casualties away from zero when the rules give no
    // defense.
    return std::max(0.001, sum / total * (1.0 + bonus));
}

int64_t casualties(const Rules& rules, double dmg, const Troops& target, double bonus) {
    int64_t total = troops_total(target);
    if (total == 0 || dmg <= 0) return 0;
    double k = std::floor(dmg * rules.battle_round_share / toughness(rules, target, bonus));
    // Every blow that lands kills at least one, so battles always end.
    int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::min(k, 9.0e15)));
    return std::min(n, total);
}

}  // namespace

Troops spread_losses(const Troops& army, int64_t losses) {
    int64_t total = troops_total(army);
    Troops out{};
    if (total <= 0 || losses <= 0) return out;
    losses = std::min(losses, total);
    std::array<double, TROOP_TYPES> frac{};
    int64_t given = 0;
    for (size_t i = 0; i < TROOP_TYPES; ++i) {
        long double exact = static_cast<long double>(losses) * army[i] / total;
        out[i] = static_cast<int64_t>(std::floor(exact));
        frac[i] = static_cast<double>(exact - out[i]);
        given += out[i];
    }
    std::array<size_t, TROOP_TYPES> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frac[a] > frac[b]; });
    // Hands out what rounding down left over. Army {5, 3, 2} with 4 losses has exact shares 2.0,
    // 1.2 and 0.8, rounded down to 2, 1 and 0; the missing one goes to the third type, giving {2,
    // 1, 1}. A type with nobody left is skipped, and the loop ends because losses never exceed the
    // total.
    for (size_t k = 0; given < losses; k = (k + 1) % TROOP_TYPES) {
        size_t i = order[k];
        if (out[i] < army[i]) {
            ++out[i];
            ++given;
        }
    }
    return out;
}

BattleResult fight(const Rules& rules, const Troops& attacker, const Troops& defender, double defense_bonus) {
    BattleResult r;
    Troops a = attacker, d = defender;
    if (troops_total(d) == 0 || troops_total(a) == 0) {
        // Nobody to fight: one round in which nothing happens, so that a
        // replay still has a beat to show.
        r.rounds.push_back({0, 0, troops_total(a), troops_total(d)});
    }
    for (int round = 0; round < rules.battle_max_rounds && troops_total(a) > 0 && troops_total(d) > 0; ++round) {
        // Both losses are computed before either army shrinks; otherwise the side counted first
        // would face a weakened reply.
        int64_t d_loss = casualties(rules, strike(rules, a, d), d, defense_bonus);
        int64_t a_loss = casualties(rules, strike(rules, d, a), a, 0);
        Troops dl = spread_losses(d, d_loss), al = spread_losses(a, a_loss);
        for (size_t i = 0; i < TROOP_TYPES; ++i) {
            d[i] -= dl[i];
            a[i] -= al[i];
        }
        r.rounds.push_back({a_loss, d_loss, troops_total(a), troops_total(d)});
    }
    r.attacker_left = a;
    r.defender_left = d;
    // If the round limit leaves both sides standing, or both fall together, the attacker has not
    // won.
    r.attacker_won = troops_total(a) > 0 && troops_total(d) == 0;
    return r;
}

double carry_capacity(const Rules& rules, const Troops& t) {
    double c = 0;
    for (size_t i = 0; i < TROOP_TYPES; ++i) c += static_cast<double>(t[i]) * rules.troops[i].carry;
    return c;
}

ResourceAmounts take_loot(const ResourceAmounts& stock, double carry) {
    ResourceAmounts taken;
    double room = std::floor(std::max(0.0, carry));
    for (int pass = 0; pass < 3 && room > 0; ++pass) {
        int open = 0;
        for (const char* r : RESOURCES)
            if (std::floor(stock.get(r)) - taken.get(r) > 0) ++open;
        if (open == 0) break;
        // Stock 100, 10, 100 with room for 90: the first pass offers 30 each and takes 30, 10, 30;
        // the second splits the remaining 20 into 10 and 10, giving 40, 10, 40. When room is less
        // than the number of open resources the share becomes 1, and the first in order get it.
        double share = std::floor(room / open);
        if (share <= 0) share = 1;
        for (const char* r : RESOURCES) {
            double left = std::floor(stock.get(r)) - taken.get(r);
            double t = std::min({left, share, room});
            if (t <= 0) continue;
            taken.set(r, taken.get(r) + t);
            room -= t;
        }
    }
    return taken;
}

}  // namespace tw::server
