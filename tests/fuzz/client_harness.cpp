/*
 * A single long-lived harness runs the real client code with no network behind it. Requests pile
 * up in a transport as stored callbacks and complete when answer() is called, so each exchange
 * starts and ends inside one harness call. The constructor has to run in order: clock and data
 * folder first, then the login file and rules, and only then the Net and the state store built on
 * them.
 */
#include "tests/fuzz/client_harness.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.hpp"
#include "platform/loop.hpp"
#include "tests/fuzz/fuzz_target.hpp"

namespace tw::fuzz {

void AnsweringTransport::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    auto at = request.url.find("/api");
    last_path = at == std::string::npos ? request.url : request.url.substr(at + 4);
    last = std::move(request);
    pending_.push_back(std::move(done));
}

bool AnsweringTransport::answer(int status, std::string_view body) {
    if (pending_.empty()) return false;
    // The callback leaves the queue before it runs, because it may send another request and grow
    // pending_ while it is running.
    auto done = std::move(pending_.front());
    pending_.erase(pending_.begin());
    HttpResponse r;
    r.status = status;
    r.body = std::string(body);
    done(r);
    return true;
}

const std::string& shipped_rules_text() {
    static const std::string text = [] {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/data/game.json", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return text;
}

ClientHarness& ClientHarness::get() {
    static ClientHarness h;
    return h;
}

ClientHarness::ClientHarness() {
    Loop::get().use_manual_clock(1'800'000'000'000);
    auto dir = scratch_dir("client");
    files::set_data_dir(dir.string());
    files::write_file_atomic((dir / "auth.json").string(),
                             R"({"token":"fuzz-token","playerId":"p1"})");
    rules.load_text(shipped_rules_text());
    net = std::make_unique<Net>(transport, dir.string());
    state = std::make_unique<GameState>(*net);
    state->set_rules(&rules);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);  // everything is read by now
}

ApiResult ClientHarness::fetch(const std::string& path, std::string_view body, int status) {
    ApiResult out;
    // The callback writes to a local by reference, so it has to run inside answer(), before this
    // function returns. If it doesn't run, the caller gets a default ApiResult.
    net->request("GET", path, [&out](ApiResult r) { out = std::move(r); });
    transport.answer(status, body);
    return out;
}

GameState& ClientHarness::refreshed_state(std::string_view body, int status) {
    state->refresh();
    // A refused login asks for a new one first: answer whatever is asked with the same bytes.
    for (int i = 0; i < 4 && transport.answer(status, body); ++i) {
    }
    return *state;
}

}  // namespace tw::fuzz
