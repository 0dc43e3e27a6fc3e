/*
 * Builds the running server from its parsed options and takes it down again. start() goes in a
 * fixed order, rules, game, database, world timer, router, listener, as the later parts are built
 * on the earlier ones; the first step that fails ends it with a null pointer and a reason. A
 * request goes from the listener to the router, which was built over the game. The app owns all
 * three, and its destructor takes them down in the opposite order.
 */
#include "server/app/server_app.hpp"

#include <algorithm>

#include "platform/files.hpp"

namespace tw::server {

std::string default_rules_path(std::string* error) {
    std::string missing = files::choose_resource_root({RULES_RESOURCE});
    if (!missing.empty()) {
        if (error) *error = missing + " Or name the rules document with --rules.";
        return "";
    }
    return files::resource_path(RULES_RESOURCE);
}

std::unique_ptr<ServerApp> ServerApp::start(const ServerOptions& o, Clock& clock,
                                            std::string& error) {
    auto rules = std::make_unique<Rules>();
    std::string path = o.rules_path;
    // A path in the options wins; an empty one means the installed document, and when that is not
    // found either, default_rules_path() has already filled `error`.
    if (path.empty() && (path = default_rules_path(&error)).empty()) return nullptr;
    if (std::string err = rules->load_file(path); !err.empty()) {
        error = "rules: " + err;
        return nullptr;
    }
    std::unique_ptr<ServerApp> app(new ServerApp());
    app->host_ = o.host;
    GameConfig config;
    config.week_seconds = o.week_seconds;
    config.seed = o.seed;
    // The options count in seconds, the game in milliseconds: the default 2,592,000 becomes
    // 2,592,000,000, past a signed 32-bit number but well inside int64_t.
    config.token_idle_ms = o.token_idle_seconds * 1000;
    config.reclaim_idle_ms = o.reclaim_idle_seconds * 1000;
    app->game_ = std::make_unique<Game>(std::move(rules), config, clock);
    if (std::string err = app->game_->open(o.db_path); !err.empty()) {
        // An address may hold a password: it is never printed.
        error = "database " + (Db::is_postgres_address(o.db_path) ? std::string("(PostgreSQL)") : o.db_path) +
                ": " + err;
        return nullptr;
    }
    if (o.world_timer_ms > 0)
        app->game_->start_world_timer(std::chrono::milliseconds(o.world_timer_ms));
    app->router_ = std::make_unique<Router>(*app->game_, router_options(o));

    ListenerOptions lo;
    lo.host = o.host;
    lo.port = o.port;
    lo.tls_cert = o.tls_cert;
    lo.tls_key = o.tls_key;
    lo.threads = o.threads;
    lo.max_connections = o.max_connections;
    lo.read_timeout = std::chrono::milliseconds(o.read_timeout_ms);
    // The handler keeps this plain pointer, so the router must outlive the listener.
    Router* router = app->router_.get();
    app->listener_ = HttpListener::create(
        lo, [router](const HttpRequest& r) { return router->handle(r); }, error);
    if (!app->listener_) return nullptr;
    return app;
}

ServerApp::~ServerApp() {
    // The listener goes first so that no request reaches a closed game.
    listener_.reset();
    router_.reset();
    if (game_) game_->close();
}

RouterOptions router_options(const ServerOptions& o) {
    RouterOptions ro;
    ro.limits.player_per_second = o.rate_limit;
    ro.limits.network_per_second = o.network_rate_limit;
    ro.limits.new_players_per_network_hour = o.new_players_per_hour;
    ro.limits.new_players_per_second = o.new_players_per_second;
    ro.limits.recoveries_per_network_minute = o.recoveries_per_network_minute;
    ro.limits.recoveries_per_second = o.recoveries_per_second;
    ro.log_requests = o.log_requests;
    return ro;
}

std::string ServerApp::address() const {
    // A host with colons needs brackets to keep them apart from the port: ::1 becomes [::1].
    std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    return std::string(listener_->tls() ? "https://" : "http://") + host + ":" +
           std::to_string(port());
}

}  // namespace tw::server
