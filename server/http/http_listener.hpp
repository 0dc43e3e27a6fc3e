#pragma once
// The HTTP(S) front door: accepts connections (up to a limit), reads requests
// within strict limits, refuses any whose framing could be read two ways,
// hands each one to the handler and writes the answer, with keep-alive. The
// only part of the server that knows the HTTP library.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http/http_types.hpp"

namespace tw::server {

struct ListenerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;              // 0 picks a free port
    std::string tls_cert, tls_key;  // both set: HTTPS
    int threads = 0;                // 0: one per core, at least 2
    // Connections open at once; more are refused. 0: the open-file limit of
    // the process less a reserve for the database and the server itself.
    int64_t max_connections = 0;
    size_t header_limit = 8 * 1024;
    size_t body_limit = 64 * 1024;
    std::chrono::milliseconds read_timeout{10'000};
};

class HttpListener {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Binds and listens; nothing when that fails, with the reason in `error`.
    static std::unique_ptr<HttpListener> create(const ListenerOptions& options, Handler handler,
                                                std::string& error);
    virtual ~HttpListener() = default;

    virtual uint16_t port() const = 0;
    virtual bool tls() const = 0;
    // Serves until stop(); blocks the calling thread, which serves too.
    virtual void run() = 0;
    // From any thread: stops accepting, ends the connections, returns run().
    virtual void stop() = 0;
};

// The client network an address belongs to, as the rate limits count it:
// an IPv4 address as it is (also one seen through IPv6, ::ffff:a.b.c.d), an
// IPv6 address as its /64 network ("2001:db8:1:2::/64"). "" for text that is
// no address.
std::string client_network(const std::string& address);

}  // namespace tw::server
