/*
 * Starts the server on a loopback port over a fresh temporary directory and, if that succeeds,
 * runs it on its own thread. Destruction goes in reverse: stop, join, release the server, then
 * delete its files. After a failed start there is no server behind base_url(), so callers check
 * ok() first.
 */
#include "tests/e2e/local_game_server.hpp"

#include <random>

namespace tw::test {

LocalGameServer::LocalGameServer(bool new_player_limits) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_e2e_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    server::ServerOptions options;
    options.host = "127.0.0.1";
    // With port 0 the system picks a free one, which base_url() reads back.
    options.port = 0;
    options.db_path = (dir_ / "server.db").string();
    options.seed = 7;
    options.rate_limit = 0;
    if (!new_player_limits) options.new_players_per_hour = options.new_players_per_second = 0;
    options.threads = 1;
    app_ = server::ServerApp::start(options, clock_, error_);
    if (app_) thread_ = std::thread([this] { app_->run(); });
}

LocalGameServer::~LocalGameServer() {
    if (app_) {
        app_->stop();
        if (thread_.joinable()) thread_.join();
        app_.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string LocalGameServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(app_->port()) + "/api";
}

}  // namespace tw::test
