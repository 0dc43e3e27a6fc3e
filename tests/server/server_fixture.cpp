#include "tests/server/server_fixture.hpp"

#include "server/game/city.hpp"

#include <fstream>
#include <random>
#include <sstream>

namespace tw::server::test {

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("tw_server_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string rules_with(const std::function<void(Json&)>& change) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/data/game.json");
    std::stringstream text;
    text << in.rdbuf();
    Json doc = json::decode(text.str()).value_or(Json::object());
    change(doc);
    return doc.dump();
}

ServerFixture::ServerFixture() {
    options_.host = "127.0.0.1";
    options_.port = 0;
    options_.db_path = dir_.file("game.db");
    options_.seed = 42;
    options_.rate_limit = 0;
    options_.threads = 2;
}

ServerFixture::~ServerFixture() { stop(); }

void ServerFixture::start(ServerOptions options) {
    stop();
    // Always loopback, a free port and this test's own database.
    options.host = "127.0.0.1";
    options.port = 0;
    options.db_path = options_.db_path;
    if (options.rules_path.empty()) options.rules_path = options_.rules_path;
    std::string error;
    app_ = ServerApp::start(options, clock_, error);
    ASSERT_TRUE(app_) << error;
    thread_ = std::thread([this] { app_->run(); });
}

void ServerFixture::stop() {
    if (!app_) return;
    app_->stop();
    if (thread_.joinable()) thread_.join();
    app_.reset();
}

void ServerFixture::use_rules(const std::function<void(Json&)>& change) {
    options_.rules_path = dir_.file("rules.json");
    std::ofstream(options_.rules_path) << rules_with(change);
}

Player ServerFixture::login(const std::string& device, const std::string& name) {
    Json body = {{"deviceId", device}};
    if (!name.empty()) body["name"] = name;
    ClientResponse r = http_request(port(), "POST", "/api/auth/guest", body.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return {json::str(r.json, "token"), json::str(r.json, "playerId")};
}

ClientResponse ServerFixture::get(const std::string& path, const Player& p) {
    return http_request(port(), "GET", "/api" + path, {}, p.token);
}

ClientResponse ServerFixture::post(const std::string& path, const Json& body, const Player& p) {
    return http_request(port(), "POST", "/api" + path, body.dump(), p.token);
}

ClientResponse ServerFixture::post_raw(const std::string& path, const std::string& body, const Player& p) {
    return http_request(port(), "POST", "/api" + path, body, p.token);
}

Json ServerFixture::state(const Player& p) {
    ClientResponse r = get("/me/state", p);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json;
}

void ServerFixture::with_game(const std::function<void(Ctx&)>& fn) {
    Reply r = app_->game().run([&](Ctx& ctx) {
        fn(ctx);
        return ok();
    });
    ASSERT_EQ(r.status, 200);
}

void ServerFixture::give_troops(const Player& p, int64_t s, int64_t c, int64_t a) {
    with_game([&](Ctx& ctx) {
        ctx.db.run("UPDATE cities SET spearmen = ?, cavalry = ?, archers = ? WHERE player_id = ?", s, c, a,
                   std::stoll(p.id));
        refresh_power(ctx, std::stoll(p.id));
    });
}

void ServerFixture::give_resources(const Player& p, double w, double s, double g) {
    with_game([&](Ctx& ctx) {
        ctx.db.run("UPDATE cities SET wood = ?, stone = ?, gold = ?, resources_at = ? WHERE player_id = ?", w, s, g,
                   ctx.now, std::stoll(p.id));
    });
}

void ServerFixture::set_levels(const Player& p, const std::map<std::string, int64_t>& levels) {
    with_game([&](Ctx& ctx) {
        for (const auto& [type, level] : levels)
            ctx.db.run(
                "UPDATE buildings SET level = ? WHERE type = ? AND city_id = (SELECT id FROM cities WHERE player_id = ?)",
                level, type, std::stoll(p.id));
    });
}

void ServerFixture::drop_shield(const Player& p) {
    with_game([&](Ctx& ctx) { ctx.db.run("UPDATE players SET shield_until = 0 WHERE id = ?", std::stoll(p.id)); });
}

Json building_of(const Json& state, const std::string& type) {
    for (const Json& b : json::list(json::object(state, "city"), "buildings"))
        if (json::str(b, "type") == type) return b;
    return Json::object();
}

int64_t level_of(const Json& state, const std::string& type) { return json::integer(building_of(state, type), "level"); }

}  // namespace tw::server::test
