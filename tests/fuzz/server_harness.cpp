#include "tests/fuzz/server_harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/fuzz_target.hpp"

namespace tw::fuzz {

ServerHarness& ServerHarness::get() {
    static ServerHarness h;
    return h;
}

ServerHarness::ServerHarness() {
    auto rules = std::make_unique<server::Rules>();
    if (std::string err = rules->load_file(std::string(TW_SOURCE_DIR) + "/data/game.json");
        !err.empty()) {
        std::fprintf(stderr, "fuzz: rules: %s\n", err.c_str());
        std::abort();
    }
    server::GameConfig config;
    config.seed = 1;
    // Guest logins of the fuzzer would fill the world within minutes: a city
    // unused for a game minute goes back to it (the fuzzer's own is in use).
    config.reclaim_idle_ms = 60'000;
    game = std::make_unique<server::Game>(std::move(rules), config, clock);
    const auto dir = scratch_dir("server");
    if (std::string err = game->open((dir / "s.db").string()); !err.empty()) {
        std::fprintf(stderr, "fuzz: database: %s\n", err.c_str());
        std::abort();
    }
    server::RouterOptions options;
    options.limits = {0, 0, 0, 0};  // no rate limits: every request reaches its command
    router = std::make_unique<server::Router>(*game, options);
    auto login = handle("POST", "/api/auth/guest", R"({"deviceId":"fuzz-device-0001","name":"Fuzzer"})",
                        false);
    token = json::str(json::decode(login.body).value_or(Json()), "token");
    if (token.empty()) {
        std::fprintf(stderr, "fuzz: no guest login: %s\n", login.body.c_str());
        std::abort();
    }
}

server::HttpResponse ServerHarness::handle(std::string method, std::string target, std::string body,
                                           bool login) {
    server::HttpRequest req;
    req.method = std::move(method);
    req.target = std::move(target);
    if (login) {
        req.authorization = "Bearer " + token;
        req.authorization_headers = 1;
    }
    req.content_type = "application/json";
    req.body = std::move(body);
    req.client = "127.0.0.1";
    return router->handle(req);
}

}  // namespace tw::fuzz
