#pragma once
// Asynchronous HTTP(S) exchanges driven from the event loop, without threads of
// our own. `HttpTransport` is what services talk to (tests hand them fakes);
// `CurlTransport` is the real one on libcurl's multi interface: the loop calls
// poll() every frame and completions run inside it, on the loop's thread.
//
// Safe by construction: peers and host names are always verified, only http
// and https are spoken, redirects are never followed, a body larger than
// MAX_BODY_BYTES (or headers beyond MAX_HEADER_BYTES) aborts the exchange,
// and nothing is ever logged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tw {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Why an exchange ended without an answer. Each kind has its own number, which
// services show after "request_failed:" or "network:"; keep the numbers stable.
enum class HttpFailure : int {
    None = 0,
    CannotStart = 1,  // the exchange could not be set up (bad method or header, out of memory)
    BadUrl = 2,       // malformed address, or a scheme other than http/https
    Resolve = 3,      // the host name did not resolve
    Connect = 4,      // connection refused or unreachable
    Tls = 5,          // handshake or certificate verification failed
    Timeout = 6,      // the whole exchange took longer than its time-out
    Dropped = 7,      // the connection closed or broke before a whole answer came
    TooLarge = 8,     // the body grew beyond MAX_BODY_BYTES, or the headers beyond MAX_HEADER_BYTES
    Insecure = 9,     // refused before sending: plain http to a host other than this machine
};

inline int failure_number(HttpFailure f) { return static_cast<int>(f); }
// Failures where nothing was ever sent (as opposed to the network failing us).
bool failure_is_local(HttpFailure f);

inline constexpr size_t MAX_BODY_BYTES = 4 * 1024 * 1024;
// All header lines of an answer together (interim answers included).
inline constexpr size_t MAX_HEADER_BYTES = 256 * 1024;

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT, PATCH or DELETE, upper case
    std::string url;
    HttpHeaders headers;  // sent in this order
    // Without a body, POST, PUT and PATCH send an empty one; no Content-Type is
    // added on the caller's behalf in either case.
    std::optional<std::string> body;
    double timeout_s = 20.0;  // the whole exchange, connecting included
    // When set, the only certificate authorities trusted (tests with a local CA).
    std::string ca_file;
    // Plain http to a host other than this machine is refused (failure
    // Insecure) unless this is set: whatever it carries would travel readable.
    bool allow_cleartext_remote = false;
};

struct HttpResponse {
    int status = 0;       // 0 when no whole answer came
    std::string body;     // "" on failure
    HttpHeaders headers;  // of the final answer, in order received
    HttpFailure failure = HttpFailure::None;
    std::string failure_detail;  // for people debugging; never holds header values

    // First header of that name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
};

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    // Starts an exchange; `done` runs exactly once, later, on the loop's thread
    // (never inside send itself), unless the transport is destroyed first.
    virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

// True when `url` is plain http to a host other than this machine (loopback
// 127.0.0.0/8, ::1 and localhost count as this machine): whatever it carries
// travels readable by anyone on the way. False for https and for text that is
// not an http(s) address at all.
bool http_url_is_cleartext_remote(const std::string& url);

class CurlTransport : public HttpTransport {
  public:
    CurlTransport();
    ~CurlTransport() override;  // exchanges still under way are dropped; their callbacks never run
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void send(HttpRequest request, std::function<void(HttpResponse)> done) override;

    // Moves exchanges on without blocking and runs the callbacks of those that
    // ended. Call every frame. Callbacks may send, and may destroy the transport.
    void poll();
    // Blocks up to `max_seconds` until a socket is ready or an exchange needs
    // attention; returns at once when completions are waiting. For a loop with
    // nothing else to do; call poll() afterwards.
    void wait(double max_seconds);
    // Exchanges started and not yet handed to their callbacks.
    size_t in_flight() const;

    // Whether libcurl resolves host names without blocking the caller. The game
    // relies on it: a blocking resolver would freeze the loop on a slow DNS.
    static bool resolver_is_asynchronous();

  private:
    struct Transfer;
    struct Pending {
        std::function<void(HttpResponse)> done;
        HttpResponse response;
    };
    void fail_later(std::function<void(HttpResponse)> done, HttpFailure failure,
                    std::string detail);
    void* multi_ = nullptr;
    std::unordered_map<void*, std::unique_ptr<Transfer>> transfers_;
    std::vector<Pending> ready_;  // failures found in send(), delivered by poll()
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The application's transport, made on first use.
CurlTransport& default_http();

}  // namespace tw
