#include "platform/http.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <mutex>

#include "platform/loop.hpp"

namespace tw {
namespace {

void global_setup() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // A peer closing a socket under a write must not end the process;
        // NOSIGNAL covers libcurl's own writes, this covers the TLS library's.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Parses with libcurl's own parser so that the check sees the address exactly
// as the transfer will.
std::optional<UrlParts> parse_url(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            out = UrlParts{scheme, host};
            std::transform(out->scheme.begin(), out->scheme.end(), out->scheme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return out;
}

bool host_is_loopback(std::string host) {
    if (strcasecmp(host.c_str(), "localhost") == 0) return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        in6_addr a6{};
        return inet_pton(AF_INET6, host.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
    }
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) != 1) return false;
    return (ntohl(a4.s_addr) >> 24) == 127;
}

HttpFailure failure_of(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpFailure::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpFailure::Resolve;
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return HttpFailure::Tls;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::TooLarge;
        case CURLE_URL_MALFORMAT:
            return HttpFailure::BadUrl;
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_NOT_BUILT_IN:
        case CURLE_BAD_FUNCTION_ARGUMENT:
        case CURLE_UNKNOWN_OPTION:
            return HttpFailure::CannotStart;
        // The address was checked before the start, so anything else (a reply
        // that is not HTTP, a reset, a cut-off body) means the answer broke off.
        default:
            return HttpFailure::Dropped;
    }
}

bool header_name_ok(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127 || c == ':' || c == ';') return false;
    }
    return true;
}

// A value with a line break would let its text smuggle further headers in.
bool header_value_ok(const std::string& value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string trim(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n";
    auto first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return "";
    auto last = s.find_last_not_of(ws);
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace

bool failure_is_local(HttpFailure f) {
    return f == HttpFailure::CannotStart || f == HttpFailure::BadUrl || f == HttpFailure::Insecure;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (same_name(k, name)) return v;
    }
    return std::nullopt;
}

bool http_url_is_cleartext_remote(const std::string& url) {
    auto parts = parse_url(url);
    if (!parts || parts->scheme != "http") return false;
    return !host_is_loopback(parts->host);
}

struct CurlTransport::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string upload;  // POSTFIELDS points here; it must outlive the exchange
    HttpResponse response;
    bool too_large = false;
    size_t header_bytes = 0;
    char error[CURL_ERROR_SIZE] = {};
    std::function<void(HttpResponse)> done;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t len = size * count;
        // Counted as it arrives so that a hostile or broken server cannot make
        // us hold an unbounded answer; returning short aborts the transfer.
        if (len > MAX_BODY_BYTES - t->response.body.size()) {
            t->too_large = true;
            return 0;
        }
        t->response.body.append(data, len);
        return len;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t len = size * count;
        // libcurl bounds each header line but not how many come: a server
        // sending headers for ever is cut off like an endless body.
        t->header_bytes += len;
        if (t->header_bytes > MAX_HEADER_BYTES) {
            t->too_large = true;
            return 0;
        }
        std::string_view line(data, len);
        if (line.starts_with("HTTP/")) {
            // A new status line: an interim answer (100 Continue) came before.
            t->response.headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0 &&
                                                line.front() != ' ' && line.front() != '\t') {
            t->response.headers.emplace_back(trim(line.substr(0, colon)),
                                             trim(line.substr(colon + 1)));
        }
        return len;
    }
};

CurlTransport::CurlTransport() {
    global_setup();
    multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    *alive_ = false;
    for (auto& [easy, t] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool CurlTransport::resolver_is_asynchronous() {
    global_setup();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_ASYNCHDNS) != 0;
}

void CurlTransport::fail_later(std::function<void(HttpResponse)> done, HttpFailure failure,
                               std::string detail) {
    HttpResponse r;
    r.failure = failure;
    r.failure_detail = std::move(detail);
    ready_.push_back(Pending{std::move(done), std::move(r)});
}

void CurlTransport::send(HttpRequest req, std::function<void(HttpResponse)> done) {
    const std::string& m = req.method;
    if (m != "GET" && m != "POST" && m != "PUT" && m != "PATCH" && m != "DELETE") {
        return fail_later(std::move(done), HttpFailure::CannotStart, "unsupported method");
    }
    auto parts = parse_url(req.url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
        return fail_later(std::move(done), HttpFailure::BadUrl, "not an http or https address");
    }
    if (parts->scheme == "http" && !req.allow_cleartext_remote && !host_is_loopback(parts->host)) {
        return fail_later(std::move(done), HttpFailure::Insecure,
                          "plain http to another machine refused");
    }
    if (!multi_) return fail_later(std::move(done), HttpFailure::CannotStart, "no transfer engine");

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return fail_later(std::move(done), HttpFailure::CannotStart, "out of memory");
    CURL* e = t->easy;

    bool has_content_type = false;
    for (const auto& [name, value] : req.headers) {
        if (!header_name_ok(name) || !header_value_ok(value)) {
            // Only the name: the value may be a credential.
            std::string what = header_name_ok(name) ? name : std::string("(unnamed)");
            return fail_later(std::move(done), HttpFailure::CannotStart,
                              "malformed header " + what);
        }
        has_content_type = has_content_type || same_name(name, "Content-Type");
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(t->headers, line.c_str());
        if (!next) return fail_later(std::move(done), HttpFailure::CannotStart, "out of memory");
        t->headers = next;
    }
    // libcurl would otherwise add a form Content-Type to bodies and an
    // "Expect: 100-continue" round trip to large ones.
    for (const char* line : {has_content_type ? nullptr : "Content-Type:", "Expect:"}) {
        if (!line) continue;
        curl_slist* next = curl_slist_append(t->headers, line);
        if (!next) return fail_later(std::move(done), HttpFailure::CannotStart, "out of memory");
        t->headers = next;
    }

    double timeout_s = req.timeout_s > 0 && std::isfinite(req.timeout_s) ? req.timeout_s : 20.0;
    long timeout_ms =
        std::max(1L, static_cast<long>(std::llround(std::min(timeout_s, 1e6) * 1000.0)));

    bool ok = true;
    auto set = [&](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, req.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    // One connection per exchange, closed when it ends. libcurl silently
    // resends a request whose reused connection died without an answer; for
    // a command the server may already have carried out, that would do it twice.
    set(curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L));
    set(curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_VERBOSE, 0L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!req.ca_file.empty()) {
        set(curl_easy_setopt(e, CURLOPT_CAINFO, req.ca_file.c_str()));
        set(curl_easy_setopt(e, CURLOPT_CAPATH, nullptr));
    }
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms));
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BODY_BYTES)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header));
    set(curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));

    // Methods that carry a body always send one, empty when none was given,
    // so that the length is stated; GET and DELETE send one only when given.
    bool sends_body = req.body.has_value() || m == "POST" || m == "PUT" || m == "PATCH";
    if (sends_body) {
        t->upload = req.body.value_or("");
        set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->upload.data()));
        set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->upload.size())));
        if (m != "POST") set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str()));
    } else {
        set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
        if (m != "GET") set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str()));
    }
    if (!ok)
        return fail_later(std::move(done), HttpFailure::CannotStart, "transfer options refused");

    t->done = std::move(done);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        return fail_later(std::move(t->done), HttpFailure::CannotStart, "transfer not accepted");
    }
    transfers_.emplace(e, std::move(t));
}

void CurlTransport::poll() {
    auto alive = alive_;
    std::vector<Pending> batch = std::move(ready_);
    ready_.clear();

    CURLM* multi = static_cast<CURLM*>(multi_);
    if (multi && !transfers_.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            auto it = transfers_.find(easy);
            if (it == transfers_.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            curl_multi_remove_handle(multi, easy);

            HttpResponse r = std::move(t->response);
            r.failure = t->too_large ? HttpFailure::TooLarge : failure_of(code);
            if (r.failure == HttpFailure::None) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                r.status = static_cast<int>(status);
            } else {
                r.status = 0;
                r.body.clear();
                r.headers.clear();
                r.failure_detail = t->error[0] ? t->error : curl_easy_strerror(code);
            }
            batch.push_back(Pending{std::move(t->done), std::move(r)});
        }
    }

    // An answer is applied by whoever asked, often to fields set by hand: the
    // window draws a frame for it.
    if (!batch.empty()) Loop::get().request_redraw();
    // Everything is taken out of the transport before the first callback, so
    // callbacks may start exchanges or destroy the transport.
    for (auto& p : batch) {
        if (!*alive) return;
        if (p.done) p.done(std::move(p.response));
    }
}

void CurlTransport::wait(double max_seconds) {
    if (!ready_.empty() || !multi_) return;
    int ms = max_seconds > 0 ? static_cast<int>(std::min(max_seconds, 3600.0) * 1000.0) : 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
}

size_t CurlTransport::in_flight() const { return transfers_.size() + ready_.size(); }

CurlTransport& default_http() {
    static CurlTransport transport;
    return transport;
}

}  // namespace tw
