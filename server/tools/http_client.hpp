#pragma once
// A small blocking HTTP client over loopback for the server's tests and its
// load benchmark.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace tw::server {

struct ClientResponse {
    int status = 0;  // 0: no answer
    std::string body;
    Json json;  // the decoded body, null when it is not JSON
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
};

// One connection, kept open between requests (keep-alive) and reopened when
// the server closed it.
class HttpConnection {
  public:
    // `from`: the local address to connect from ("" lets the system choose),
    // so that a loopback test can play several client networks
    // (127.0.0.2, 127.0.0.3, ...).
    explicit HttpConnection(uint16_t port, std::string host = "127.0.0.1", std::string from = {});
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    ClientResponse request(const std::string& method, const std::string& target,
                           const std::string& body = {}, const std::string& token = {});
    // Whether the last request reused an open connection.
    bool reused() const { return reused_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool reused_ = false;
};

// A request on a fresh connection.
ClientResponse http_request(uint16_t port, const std::string& method, const std::string& target,
                            const std::string& body = {}, const std::string& token = {});

// A request over TLS on a fresh connection. The server's certificate must
// be the one in `ca_file` (its host name is not checked: loopback only).
ClientResponse https_request(uint16_t port, const std::string& ca_file, const std::string& method,
                             const std::string& target, const std::string& body = {},
                             const std::string& token = {});

// Sends raw bytes and reads whatever answer comes (for malformed requests);
// status 0 when the connection closed without one.
ClientResponse raw_exchange(uint16_t port, const std::string& bytes, int timeout_ms = 5000);

// Sends raw bytes and gives every byte that comes back until the server
// closes the connection; `closed` tells whether it did within the time.
std::string raw_stream(uint16_t port, const std::string& bytes, bool& closed,
                       int timeout_ms = 5000);

}  // namespace tw::server
