// The alliance chat in the software renderer at 1080 x 1920: one frame while
// 200 messages scroll by, and a poll bringing a page of 50 new messages to a
// chat that holds 2,000 (merge, the new bubbles, layout and the frame that
// shows them), beside the merge alone. The game server is an in-process
// transport that answers on the next frame, so no network time is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net.hpp"
#include "main/main_shell.hpp"
#include "modules/alliance/alliance_chat_view.hpp"
#include "modules/alliance/alliance_logic.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"
#include "platform/scroll_view.hpp"

namespace {

using namespace tw;

// A name with a number (GCC 12 warns falsely on "text" + to_string).
std::string numbered(const char* prefix, int64_t n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

Json message(int i) {
    // Every third line is long enough to wrap; every fifth is the player's own.
    std::string text = i % 3 == 0 ? "Send help to the quarry, the barbarians are at the river "
                                    "again and the walls will not hold until morning"
                                  : "On my way " + std::to_string(i);
    return Json{{"id", numbered("m", 100000 + i)},
                {"ts", 1'800'000'000'000 + int64_t{i} * 1500},
                {"playerId", i % 5 == 0 ? "p1" : numbered("p", i % 20 + 2)},
                {"playerName", numbered("Player ", i % 20)},
                {"text", text}};
}

Json page(int from, int to) {
    Json list = Json::array();
    for (int i = from; i < to; ++i) list.push_back(message(i));
    return list;
}

// Answers on the next frame with the documents the benchmark sets.
class InstantServer : public HttpTransport {
  public:
    Json chat = Json::array();

    InstantServer() {
        hook_ = Loop::get().add_poll_hook([this] {
            auto ready = std::move(pending_);
            pending_.clear();
            for (auto& [req, done] : ready) done(answer(req));
            return !pending_.empty();
        });
    }
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        pending_.push_back({std::move(request), std::move(done)});
    }

  private:
    HttpResponse answer(const HttpRequest& req) {
        HttpResponse r;
        r.status = 200;
        if (req.url.ends_with("/me/state")) {
            r.body = R"({"player":{"id":"p1","name":"Mira","allianceId":"a1"}})";
        } else if (req.url.find("/alliance/chat") != std::string::npos) {
            r.body = json::encode(chat);
            chat = Json::array();
        } else {
            Json members = Json::array();
            for (int i = 0; i < 20; ++i)
                members.push_back({{"name", numbered("Player ", i)}, {"power", 1000 * i}});
            r.body = json::encode(Json{{"id", "a1"},
                                       {"name", "Hawks of Ashford"},
                                       {"tag", "HWK"},
                                       {"members", members},
                                       {"helpRequests", Json::array()}});
        }
        return r;
    }
    std::vector<std::pair<HttpRequest, std::function<void(HttpResponse)>>> pending_;
    Connection hook_;
};

// The alliance screen on its chat, holding the first `held` messages.
struct ChatScene {
    App app;
    InstantServer server;
    std::string dir;
    std::unique_ptr<Net> net;
    AllianceScreen* screen = nullptr;

    explicit ChatScene(int held) {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.manual_clock = true;
        o.audio = false;
        app.init(o);
        MainShell::apply_theme(app);
        dir = (std::filesystem::temp_directory_path() /
               ("tw_chat_bench_" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        files::write_file_atomic(dir + "/auth.json", R"({"token":"bench","playerId":"p1"})");
        net = std::make_unique<Net>(server, dir);
        net->use_server_url_for_run("http://127.0.0.1:1/api");
        screen = app.root().add<AllianceScreen>(net.get(), nullptr);
        for (int i = 0; i < 5; ++i) app.frame(1.0 / 60);
        server.chat = page(0, held);
        screen->switch_sub_view("chat");
        for (int i = 0; i < 5; ++i) app.frame(1.0 / 60);
    }
    ~ChatScene() {
        app.root().clear_children();
        net.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }
};

void BM_ChatFrameScrolling(benchmark::State& state) {
    ChatScene scene(200);
    ScrollView& view = scene.screen->chat_view()->scroll_view();
    float max = view.max_scroll().y;
    float y = max, step = -37;
    for (auto _ : state) {
        y += step;
        if (y < 0 || y > max) {
            step = -step;
            y += 2 * step;
        }
        view.set_scroll({0, y});
        scene.app.frame(1.0 / 60);
    }
    state.counters["bubbles"] = static_cast<double>(scene.screen->chat_view()->bubble_count());
    state.counters["triangles"] = static_cast<double>(scene.app.last_triangle_count());
}
BENCHMARK(BM_ChatFrameScrolling)->Unit(benchmark::kMillisecond);

// Ten polls in a row: the chat grows from 2,000 to 2,500 messages.
void BM_ChatPollOf50Into2000(benchmark::State& state) {
    ChatScene scene(2000);
    int next = 2000;
    for (auto _ : state) {
        scene.server.chat = page(next, next + 50);
        next += 50;
        scene.screen->poll_chat();
        scene.app.frame(1.0 / 60);  // the request goes out
        scene.app.frame(1.0 / 60);  // the answer is merged, shown and drawn
    }
    state.counters["held"] = static_cast<double>(scene.screen->messages().size());
}
BENCHMARK(BM_ChatPollOf50Into2000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MergeChat50Into2000(benchmark::State& state) {
    const std::vector<ChatMessage> held = AllianceLogic::merge_chat(page(0, 2000), Json::array());
    const Json incoming = page(2000, 2050);
    for (auto _ : state) {
        auto merged = AllianceLogic::merge_chat(held, incoming);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_MergeChat50Into2000)->Unit(benchmark::kMicrosecond);

}  // namespace
