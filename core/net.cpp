#include "core/net.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.hpp"
#include "platform/random.hpp"

namespace tw {
namespace {

Net* g_instance = nullptr;

// The text of a body that is not JSON, with every byte sequence that is not
// UTF-8 replaced by U+FFFD, so that the text is safe to show and to re-encode.
std::string as_utf8_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto cont = [&](size_t i) {
        return i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    };
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        size_t len = 0;
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = cont(i + 1) ? 2 : 0;
        } else if (c >= 0xE0 && c <= 0xEF) {
            auto c1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            bool ok = cont(i + 1) && cont(i + 2) && !(c == 0xE0 && c1 < 0xA0) &&
                      !(c == 0xED && c1 >= 0xA0);
            len = ok ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            auto c1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            bool ok = cont(i + 1) && cont(i + 2) && cont(i + 3) && !(c == 0xF0 && c1 < 0x90) &&
                      !(c == 0xF4 && c1 >= 0x90);
            len = ok ? 4 : 0;
        }
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string without_one_trailing_slash(std::string s) {
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// Text fields are read as text only: a number or an object in their place is
// no text, rather than its JSON spelled out (a token object must never become
// `Bearer {"a":1}`).
std::string text_field(const Json& obj, std::string_view key) {
    const Json* f = json::field(obj, key);
    return f && f->is_string() ? f->get<std::string>() : "";
}

const std::string& no_text() {
    static const std::string empty;
    return empty;
}

}  // namespace

Net::Net(HttpTransport& transport, std::string data_dir, std::string config_dir)
    : transport_(transport),
      data_dir_(std::move(data_dir)),
      config_dir_(config_dir.empty() ? data_dir_ : std::move(config_dir)) {
    const char* allow = std::getenv(ALLOW_INSECURE_ENV);
    allow_insecure_http_ = allow && std::strcmp(allow, "1") == 0;
    load_server_url();
    load_auth();
    load_device();
}

Net::~Net() {
    if (g_instance == this) g_instance = nullptr;
}

void Net::set_instance(Net* net) { g_instance = net; }

bool Net::has_instance() { return g_instance != nullptr; }

Net& Net::instance() {
    if (!g_instance) {
        std::fprintf(stderr, "tarnwick: Net used before the application made it\n");
        std::abort();
    }
    return *g_instance;
}

const std::string& Net::dir_of(std::string_view name) const {
    // The address is the player's choice; the login and the device are data.
    return name == SERVER_URL_FILE ? config_dir_ : data_dir_;
}

std::string Net::path_of(std::string_view name) const {
    return dir_of(name) + "/" + std::string(name);
}

bool Net::sendable_token(std::string_view token) {
    if (token.empty() || token.size() > MAX_TOKEN_CHARS) return false;
    for (char c : token) {
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

const std::string& Net::player_id() const { return has_auth() ? player_id_ : no_text(); }

bool Net::store(std::string_view name, const std::string& content, bool secret) {
    if (files::make_dirs(dir_of(name)) && files::write_file_atomic(path_of(name), content, secret))
        return true;
    // A full disk or a read-only folder: the run goes on with what it holds.
    storage_failed_ = true;
    files::count_failed_user_write();
    return false;
}

void Net::load_server_url() {
    auto text = files::read_file(path_of(SERVER_URL_FILE));
    if (!text) return;
    std::string url = without_one_trailing_slash(files::strip(*text));
    if (!url.empty()) base_url_ = url;
}

void Net::load_auth() {
    auto text = files::read_file(path_of(AUTH_FILE));
    if (!text) return;
    auto doc = json::decode(files::strip(*text));
    if (!doc || !doc->is_object()) return;
    token_ = text_field(*doc, "token");
    player_id_ = text_field(*doc, "playerId");
    // A login stored before logins named their server belongs to the address
    // this run starts with (see use_server_url_for_run).
    login_unbound_ = !json::field(*doc, "server");
    auth_server_ = login_unbound_ ? base_url_ : text_field(*doc, "server");
    // A token the header cannot carry would fail every request: log in again instead.
    if (!sendable_token(token_)) token_.clear();
}

void Net::load_device() {
    if (auto text = files::read_file(path_of(DEVICE_FILE))) {
        auto doc = json::decode(files::strip(*text));
        if (doc) device_id_ = json::str(*doc, "deviceId");
    }
    if (!device_id_.empty()) return;
    device_id_ = random::secure_hex(16);
    // The identifier alone is enough to log in as this player, so it is kept
    // as private as the login itself. A failed write leaves it for this run.
    store(DEVICE_FILE, json::encode(Json{{"deviceId", device_id_}}), /*secret=*/true);
}

void Net::store_auth() {
    store(AUTH_FILE,
          json::encode(Json{{"token", token_}, {"playerId", player_id_}, {"server", auth_server_}}),
          /*secret=*/true);
}

std::string Net::normalised_url(std::string_view u) {
    std::string url = without_one_trailing_slash(files::strip(u));
    return url.empty() ? std::string(DEFAULT_SERVER_URL) : url;
}

void Net::set_server_url(std::string_view u) {
    login_unbound_ = false;
    base_url_ = normalised_url(u);
    store(SERVER_URL_FILE, base_url_, /*secret=*/false);
}

void Net::use_server_url_for_run(std::string_view u) {
    base_url_ = normalised_url(u);
    if (login_unbound_) auth_server_ = base_url_;
}

void Net::logout() {
    token_.clear();
    player_id_.clear();
    auth_server_.clear();
    store(AUTH_FILE, json::encode(Json{{"token", ""}, {"playerId", ""}}), /*secret=*/true);
}

void Net::set_online(bool online) {
    if (online_ == online) return;
    online_ = online;
    connection_changed.emit(online);
}

void Net::ensure_auth(std::string name, std::function<void(bool)> done) {
    if (has_auth()) {
        if (done) done(true);
        return;
    }
    if (login_in_progress_) {
        auth_waiters_.push_back(std::move(done));
        return;
    }
    login_in_progress_ = true;
    Json body = {{"deviceId", device_id_}};
    if (!name.empty()) body["name"] = name;
    // The login belongs to the server it is asked of, even if the address
    // changes before the answer comes.
    std::string server = base_url_;
    // request() only calls back while this Net lives.
    request("POST", "/auth/guest", std::move(body),
            [this, server = std::move(server), done = std::move(done)](ApiResult r) mutable {
                login_in_progress_ = false;
                auto waiters = std::move(auth_waiters_);
                auth_waiters_.clear();
                bool got = take_login(r, server);
                if (!got) {
                    login_failure_ = std::move(r);
                    login_failure_.ok = false;
                }
                bool authed = has_auth();
                auth_ready.emit(got ? player_id_ : std::string());
                // Listeners and callers may end this Net; only locals from here on.
                if (done) done(got);
                for (auto& w : waiters) {
                    if (w) w(authed);
                }
            });
}

bool Net::take_login(const ApiResult& r, const std::string& server) {
    std::string token = r.ok ? text_field(r.data, "token") : "";
    if (!r.ok || !r.data.is_object() || !sendable_token(token)) return false;
    token_ = std::move(token);
    player_id_ = text_field(r.data, "playerId");
    auth_server_ = server;
    store_auth();
    return true;
}

void Net::recover_login(std::string code, std::function<void(ApiResult)> done) {
    std::string server = base_url_;
    request("POST", "/auth/recover", Json{{"code", std::move(code)}, {"deviceId", device_id_}},
            [this, server = std::move(server), done = std::move(done)](ApiResult r) mutable {
                if (r.ok && !take_login(r, server)) {
                    r.ok = false;
                    r.error = "http_" + std::to_string(r.status);
                }
                // The token stays with Net: the caller gets the answer without it.
                if (r.data.is_object()) r.data.erase("token");
                if (r.ok) auth_ready.emit(player_id_);
                // Listeners may end this Net; only locals from here on.
                if (done) done(std::move(r));
            });
}

void Net::request(std::string method, std::string path, std::optional<Json> body,
                  std::function<void(ApiResult)> done) {
    for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (method != "GET" && method != "POST" && method != "PUT" && method != "PATCH" &&
        method != "DELETE") {
        method = "GET";
    }
    // From the first exchange on, a login is bound to the address it went to.
    login_unbound_ = false;
    HttpRequest req;
    req.method = method;
    req.url = base_url_ + path;
    req.timeout_s = REQUEST_TIMEOUT_S;
    req.allow_cleartext_remote = allow_insecure_http_;
    req.ca_file = ca_file_;
    req.headers.emplace_back("Accept", "application/json");
    if (has_auth()) req.headers.emplace_back("Authorization", "Bearer " + token_);
    if (body) {
        req.headers.emplace_back("Content-Type", "application/json");
        req.body = json::encode(*body);
    }

    transport_.send(std::move(req),
                    guarded(lifetime_, [this, done = std::move(done)](HttpResponse resp) mutable {
                        ApiResult result = finish(resp);
                        // Listeners learn of the change before the caller sees the result.
                        set_online(resp.failure == HttpFailure::None);
                        if (done) done(std::move(result));
                    }));
}

ApiResult Net::finish(const HttpResponse& response) {
    ApiResult r;
    if (response.failure != HttpFailure::None) {
        r.error = std::string(failure_is_local(response.failure) ? "request_failed:" : "network:") +
                  std::to_string(failure_number(response.failure));
        return r;
    }
    r.status = response.status;
    r.ok = r.status >= 200 && r.status <= 299;
    if (!response.body.empty()) {
        auto doc = json::decode(response.body);
        if (doc && !doc->is_null()) {
            r.data = std::move(*doc);
        } else {
            r.data = as_utf8_text(response.body);
            r.data_is_text = true;
        }
    }
    if (r.ok) return r;
    std::string reason = text_field(r.data, "error");
    if (reason.empty()) reason = text_field(r.data, "message");
    r.error = reason.empty() ? "http_" + std::to_string(r.status) : std::move(reason);
    return r;
}

}  // namespace tw
