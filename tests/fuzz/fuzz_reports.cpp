// The reports list (GET /reports) and a battle report (GET /reports/{id}) as
// the reports panel and the replay read them: the rows, then the report, its
// schedule, its figures and the counts left after each round.

#include "core/api_outcome.hpp"
#include "modules/battle/army_figures.hpp"
#include "modules/battle/battle_report.hpp"
#include "modules/battle/replay_schedule.hpp"
#include "modules/map/map_documents.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    const std::string_view body = fuzz::text_of(data, size);

    const ApiResult list = h.fetch("/reports", body);
    if (api::succeeded(list, api::Expect::List)) {
        if (auto rows = MapDocs::read_report_rows(list.data)) {
            TW_FUZZ_CHECK(rows->size() <= MapDocs::MAX_REPORTS);
            for (const ReportRow& row : *rows)
                for (int64_t loot : {row.wood, row.stone, row.gold}) TW_FUZZ_CHECK(loot >= 0);
        }
    }

    const ApiResult one = h.fetch("/reports/1", body);
    if (!api::succeeded(one)) return 0;
    const BattleReport report = BattleReport::read(one.data);
    TW_FUZZ_CHECK(report.rounds.size() <= BattleReport::MAX_ROUNDS);
    const ReplaySchedule::Schedule schedule = ReplaySchedule::build(report.round_count());
    TW_FUZZ_CHECK(schedule.total >= ReplaySchedule::DEFAULT_MIN - 1e-9 &&
                  schedule.total <= ReplaySchedule::DEFAULT_MAX + 1e-9);
    for (bool attacking : {true, false}) {
        const BattleSide& side = report.side(attacking);
        TW_FUZZ_CHECK(side.initial_total >= 1 && side.reported_total >= 0);
        const int count = ArmyFigures::figure_count(side.initial_total);
        TW_FUZZ_CHECK(static_cast<int>(ArmyFigures::composition(side.troops, count).size()) == count);
        (void)ReplaySchedule::army_size(side.troops);
        const char* who = attacking ? "attacker" : "defender";
        // Before the first round, the first rounds, the last two and one past the end.
        const int64_t n = report.round_count();
        for (int64_t landed : {int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{2}, n - 2, n - 1, n}) {
            const int64_t left = ReplaySchedule::remaining_after(report.rounds, landed, who,
                                                                 side.initial_total);
            TW_FUZZ_CHECK(left >= 0);
            const int alive = ArmyFigures::figures_alive(left, side.initial_total, count);
            TW_FUZZ_CHECK(alive >= 0 && alive <= count);
        }
    }
    for (double t : {0.0, 1.0, schedule.total / 2, schedule.total, schedule.total + 1}) {
        (void)ReplaySchedule::phase_at(t, schedule);
        (void)ReplaySchedule::rounds_landed(t, schedule);
    }
    return 0;
}
