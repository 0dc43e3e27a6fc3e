// One chat poll landing on a long-running chat: a 500-message page merged
// into 2,000 held messages, a quarter of the page replacing held ones.
#include <benchmark/benchmark.h>

#include <string>

#include "modules/alliance/alliance_logic.hpp"

namespace {

// A name with a number, appended (GCC 12 warns falsely on "text" + to_string).
std::string tag(const char* prefix, int64_t n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}


tw::Json message(int i) {
    return tw::Json{{"id", tag("m", i)},
                    {"ts", 1700000000000 + int64_t{i} * 1500},
                    {"playerId", tag("p", i % 20)},
                    {"playerName", tag("Player ", i % 20)},
                    {"text", "Send help to the quarry, we are under attack near the river " +
                                 std::to_string(i)}};
}

struct Chat {
    tw::Json held_json = tw::Json::array();
    std::vector<tw::ChatMessage> held;
    tw::Json page = tw::Json::array();

    Chat() {
        for (int i = 0; i < 2000; ++i) held_json.push_back(message(i));
        held = tw::AllianceLogic::merge_chat(held_json, tw::Json::array());
        for (int i = 1875; i < 2375; ++i) page.push_back(message(i));
    }
};

void BM_MergeChatHeldAsJson(benchmark::State& state) {
    Chat chat;
    for (auto _ : state) {
        auto merged = tw::AllianceLogic::merge_chat(chat.held_json, chat.page);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_MergeChatHeldAsJson)->Unit(benchmark::kMicrosecond);

void BM_MergeChatHeldNormalised(benchmark::State& state) {
    Chat chat;
    for (auto _ : state) {
        auto merged = tw::AllianceLogic::merge_chat(chat.held, chat.page);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_MergeChatHeldNormalised)->Unit(benchmark::kMicrosecond);

}  // namespace
