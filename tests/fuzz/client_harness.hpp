#pragma once
// The client as the fuzz targets of the server's documents drive it: the
// shipped rules document loaded, a login in a scratch data folder, the Net
// over a transport that answers with the fuzzer's bytes, and the state store
// over that Net. A document reaches the readers as every screen gets it:
// through Net's answer (decoding, ApiResult, api::succeeded).

#include <functional>
#include <string>
#include <string_view>

#include "core/game_data.hpp"
#include "core/net.hpp"
#include "core/state.hpp"
#include "platform/http.hpp"

namespace tw::fuzz {

// Keeps what was sent; answer() hands the oldest exchange its response.
class AnsweringTransport : public HttpTransport {
  public:
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
    bool answer(int status, std::string_view body);  // false: nothing was waiting
    std::string last_path;  // of the last request sent, after "/api"
    HttpRequest last;       // the last request sent

  private:
    std::vector<std::function<void(HttpResponse)>> pending_;
};

class ClientHarness {
  public:
    static ClientHarness& get();

    // GET `path` answered with `status` and `body`: the result as the caller
    // of Net::request sees it.
    ApiResult fetch(const std::string& path, std::string_view body, int status = 200);
    // The state store after a refresh answered with `body`.
    GameState& refreshed_state(std::string_view body, int status = 200);

    GameData rules;
    AnsweringTransport transport;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;

  private:
    ClientHarness();
};

// The shipped rules document's text.
const std::string& shipped_rules_text();

}  // namespace tw::fuzz
