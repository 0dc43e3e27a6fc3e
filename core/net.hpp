#pragma once
// Net: the one way the client talks to the game server. It knows the server's
// base address, holds the guest login and the device identifier, sends every
// request as JSON and hands the caller an ApiResult on the loop. It also
// decides whether the client counts as online and announces each change.
// Apart from the guest login it knows no endpoint.
//
// A login belongs to the server that gave it: auth.json records that server's
// address, and the token goes to no other (after a change of address the
// client logs in again there, with the same device identifier). A token that
// is not plain printable text is no login at all.
//
// Callbacks run on the loop thread, from the transport's poll(). Callers pass
// continuations wrapped with tw::guarded(their lifetime, …); a Net destroyed
// with exchanges under way never runs their callbacks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.hpp"
#include "platform/json.hpp"
#include "platform/lifetime.hpp"
#include "platform/signal.hpp"

namespace tw {

// What every request gives back. `data` is the decoded body: null when the body
// was empty or no answer came; the raw text (as a JSON string, with
// `data_is_text` set) when the body did not parse as JSON or was JSON null.
struct ApiResult {
    bool ok = false;
    int status = 0;  // 0 when no HTTP answer arrived
    Json data;
    bool data_is_text = false;
    std::string error;  // "" when ok
};

class Net {
  public:
    static constexpr std::string_view DEFAULT_SERVER_URL = TW_DEFAULT_SERVER_URL;
    static constexpr double REQUEST_TIMEOUT_S = 20.0;
    static constexpr std::string_view SERVER_URL_FILE = "server_url.txt";
    static constexpr std::string_view AUTH_FILE = "auth.json";
    static constexpr std::string_view DEVICE_FILE = "device.json";
    // Plain http to another machine would carry the login in the clear; it is
    // refused unless this variable is "1" (for a trusted network only).
    static constexpr const char* ALLOW_INSECURE_ENV = "TW_ALLOW_INSECURE_HTTP";
    static constexpr size_t MAX_TOKEN_CHARS = 4096;

    // Whether `token` can go in an Authorization header as it is: 1 to
    // MAX_TOKEN_CHARS printable ASCII characters, no space.
    static bool sendable_token(std::string_view token);

    // Reads auth.json and device.json from `data_dir` (making and storing a
    // device identifier when none is usable) and server_url.txt from
    // `config_dir` ("": the data folder too). `transport` must outlive the Net.
    Net(HttpTransport& transport, std::string data_dir, std::string config_dir = "");
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The application's instance, set by the application at start-up.
    static void set_instance(Net* net);
    static Net& instance();
    static bool has_instance();

    // A login for the current base address is held.
    bool has_auth() const { return !token_.empty() && auth_server_ == base_url_; }
    // Makes sure a login exists, logging in as a guest when needed; `done`
    // gets whether one was obtained (an answer without a usable token is a
    // failed login). Only one login is ever in flight: later callers wait for
    // it and then get has_auth(). With a login already held, `done` runs at
    // once, inside this call.
    void ensure_auth(std::string name, std::function<void(bool)> done);
    void ensure_auth(std::function<void(bool)> done) { ensure_auth("", std::move(done)); }
    // The other way to log in: a recovery code shown on another device
    // (POST /auth/recover with this device's identifier). On success the
    // login it gives replaces the one held and is stored as a guest login
    // is, and auth_ready announces its player. `done` gets the answer; one
    // that is 2xx but carries no usable token comes with `ok` false.
    void recover_login(std::string code, std::function<void(ApiResult)> done);

    // Sends `method` (GET, POST, PUT, PATCH or DELETE in any case; others are
    // sent as GET) to base_url + `path`; `path` starts with "/" and carries its
    // query, already encoded. `done` runs once the exchange has ended, later,
    // never inside this call.
    void request(std::string method, std::string path, std::optional<Json> body,
                 std::function<void(ApiResult)> done);
    void request(std::string method, std::string path, std::function<void(ApiResult)> done) {
        request(std::move(method), std::move(path), std::nullopt, std::move(done));
    }

    // Changes the base address (blank text restores the default) and stores it.
    // Exchanges under way finish against the old address.
    void set_server_url(std::string_view u);
    // The same change for this run only (--server): nothing is stored. A
    // login stored without its server address (by an older version) counts
    // as this address's when no exchange has been made yet.
    void use_server_url_for_run(std::string_view u);
    // Forgets the login and stores the empty login; the device stays the same.
    // Also what a rejected login (401, 403) calls for before logging in again.
    void logout();
    // The answer of the last guest login that failed (a 2xx answer without a
    // usable token is kept with `ok` false), to tell the player why.
    const ApiResult& last_login_failure() const { return login_failure_; }
    // Whether a per-user file of this Net could not be written this run.
    bool storage_failed() const { return storage_failed_; }

    const std::string& base_url() const { return base_url_; }
    bool online() const { return online_; }
    // The player of the login for the current base address ("" without one).
    const std::string& player_id() const;
    const std::string& device_id() const { return device_id_; }
    bool login_in_progress() const { return login_in_progress_; }
    // Allows plain http to hosts other than this machine (off unless the
    // environment says otherwise at construction).
    void set_allow_insecure_http(bool allow) { allow_insecure_http_ = allow; }
    // Trusts only this certificate authority from now on (tests with a local
    // HTTPS server); "" restores the system's authorities.
    void set_ca_file(std::string path) { ca_file_ = std::move(path); }

    // A guest login attempt ended: the new player id, or "" when it failed.
    Signal<std::string> auth_ready;
    // `online` changed; carries the new value.
    Signal<bool> connection_changed;

  private:
    static std::string normalised_url(std::string_view u);
    const std::string& dir_of(std::string_view name) const;
    std::string path_of(std::string_view name) const;
    bool store(std::string_view name, const std::string& content, bool secret);
    void load_server_url();
    void load_auth();
    void load_device();
    void store_auth();
    void set_online(bool online);
    // Takes the token and player of a login answer from `server`; false when
    // it carries no usable token.
    bool take_login(const ApiResult& r, const std::string& server);
    ApiResult finish(const HttpResponse& response);

    HttpTransport& transport_;
    std::string data_dir_;
    std::string config_dir_;
    std::string base_url_{DEFAULT_SERVER_URL};
    std::string token_;
    std::string player_id_;
    std::string auth_server_;  // the base address that gave the login
    // A login from a file without its server, not yet sent anywhere: an
    // address given for this run before any exchange is taken as its own.
    bool login_unbound_ = false;
    ApiResult login_failure_;
    bool storage_failed_ = false;
    std::string device_id_;
    bool online_ = true;
    bool login_in_progress_ = false;
    bool allow_insecure_http_ = false;
    std::string ca_file_;
    std::vector<std::function<void(bool)>> auth_waiters_;
    Lifetime lifetime_;
};

}  // namespace tw
