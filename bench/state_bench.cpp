// Decoding and applying a state document of realistic size, and one resource
// tick with the accessors it uses.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/net.hpp"
#include "core/state.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"

namespace {

// A name with a number, appended (GCC 12 warns falsely on "text" + to_string).
std::string tag(const char* prefix, int64_t n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}


// Drops the request together with its callback, so no answer ever arrives and the state changes
// only through the apply() calls made here.
class NoTransport : public tw::HttpTransport {
  public:
    void send(tw::HttpRequest, std::function<void(tw::HttpResponse)>) override {}
};

// Seven buildings, troops, a training queue and a few marches, as a mid-game
// player's document.
std::string realistic_document() {
    tw::Json buildings = tw::Json::array();
    const char* types[] = {"townHall", "lumberMill", "quarry", "warehouse",
                           "goldMine", "barracks",   "walls"};
    for (int i = 0; i < 7; ++i) {
        buildings.push_back({{"type", types[i]},
                             {"level", 3 + i},
                             {"upgradeEndsAt", i == 2 ? tw::Json(1.8e12) : tw::Json()}});
    }
    tw::Json marches = tw::Json::array();
    // Times are offsets from the document's serverTime of 1.8e12: march 3 arrives 3 after it and
    // returns 6 after it.
    for (int i = 0; i < 4; ++i) {
        marches.push_back({{"id", tag("m", i)},
                           {"targetId", tag("camp-", i)},
                           {"x", 10 + i},
                           {"y", 20 - i},
                           {"arrivesAt", 1.8e12 + i},
                           {"returnsAt", 1.8e12 + 2 * i},
                           {"troops", {{"spearmen", 20}, {"cavalry", 5}, {"archers", 10}}}});
    }
    tw::Json doc = {
        {"serverTime", 1.8e12},
        {"unreadReports", 3},
        {"player",
         {{"id", "p-1234"},
          {"name", "Mira the Wise"},
          {"allianceId", "a-1"},
          {"allianceTag", "ABC"},
          {"shieldUntil", 1.8e12 + 3600e3},
          {"tutorialStep", 4},
          {"dynasty", {{"level", 2}, {"title", "Baron"}}}}},
        {"city",
         {{"x", 12},
          {"y", 30},
          {"resources", {{"wood", 1234.5}, {"stone", 987.25}, {"gold", 321}}},
          {"resourcesAt", 1.8e12 - 60000},
          {"production", {{"wood", 640}, {"stone", 420}, {"gold", 150}}},
          {"capacity", 12000},
          {"buildings", buildings},
          {"troops", {{"spearmen", 120}, {"cavalry", 40}, {"archers", 75}}},
          {"trainingQueue",
           tw::Json::array({{{"troop", "cavalry"}, {"count", 10}, {"endsAt", 1.8e12}}})}}},
        {"marches", marches},
    };
    // Returned as text rather than as a Json value, so that decoding can be part of what is timed.
    return doc.dump();
}

// Member order matters: net is built from transport and dir, and state from net, so each must be
// declared before the one that uses it. Destruction runs the other way round, state first and
// transport last.
struct Fixture {
    Fixture()
        : dir(std::filesystem::temp_directory_path() / "tw_state_bench"),
          net(transport, dir.string()),
          state(net) {
        // The same instant as the document's serverTime, 1.8e12. Its resourcesAt lies 60000
        // earlier, so the amounts are a minute old by this clock, whatever the real time of the
        // run.
        tw::Loop::get().use_manual_clock(1'800'000'000'000);
    }
    NoTransport transport;
    std::filesystem::path dir;
    tw::Net net;
    tw::GameState state;
};

void BM_DecodeAndApplyState(benchmark::State& st) {
    Fixture f;
    // Built once before the loop, so making the document is not timed. Each pass decodes and
    // applies the same text, so from the second pass on the state already holds this content.
    const std::string text = realistic_document();
    for (auto _ : st) {
        auto doc = tw::json::decode(text);
        // Dereferenced without a check, which relies on the text being valid JSON; it comes
        // straight from dump().
        f.state.apply(*doc);
        benchmark::DoNotOptimize(f.state.state());
    }
    // Gives a throughput in bytes of JSON text per second, covering decode and apply together.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAndApplyState);

// What one tick costs a listener that redraws the balances and the sheet's affordability.
void BM_ResourceTick(benchmark::State& st) {
    Fixture f;
    // Applied once, before timing: the loop below only reads the state.
    f.state.apply(*tw::json::decode(realistic_document()));
    // Each price is below the stored amount (900 of 1234.5 wood, 700 of 987.25 stone, 200 of 321
    // gold), so no resource falls short and cuts the check off early.
    const tw::Json cost = {{"wood", 900}, {"stone", 700}, {"gold", 200}};
    for (auto _ : st) {
        tw::ResourceAmounts live = f.state.live_resources();
        bool affordable = f.state.can_afford(cost);
        bool quarry = f.state.is_building("quarry");
        // The three results are used nowhere else; handing them over here keeps the calls from
        // being optimised away.
        benchmark::DoNotOptimize(live);
        benchmark::DoNotOptimize(affordable);
        benchmark::DoNotOptimize(quarry);
    }
}
BENCHMARK(BM_ResourceTick);

}  // namespace
