#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request it
// receives (method, target, headers, body) and answers what the test asked for
// (status, body, headers, a delay, a dropped connection, raw bytes). It runs on
// threads of its own, so the client under test is driven on the test's thread
// exactly as the game's loop drives it. With Scheme::Https it speaks TLS with a
// certificate from a throw-away test authority made for this run (ca_file()).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.hpp"

namespace tw::test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path with its query, as sent
    std::string path;    // target without the query
    HttpHeaders headers; // in the order received
    std::string body;

    std::optional<std::string> header(std::string_view name) const;  // case-insensitive
    size_t header_count(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    HttpHeaders headers;  // sent as given; Content-Length is added
    double delay_s = 0;   // wait this long before answering
    bool close_without_answer = false;  // read the request, then hang up
    // Sent byte for byte instead of a formed answer; the connection closes after.
    std::optional<std::string> raw;

    static Reply json(int status, std::string body);  // with Content-Type: application/json
    static Reply text(int status, std::string body);  // with Content-Type: text/plain
};

class RecordingServer {
public:
    enum class Scheme { Http, Https };
    // error() of an Https server when the support library was built without
    // OpenSSL (TW_TEST_TLS unset).
    static constexpr const char* NO_TLS = "test support built without TLS (TW_TEST_TLS)";

    explicit RecordingServer(Scheme scheme = Scheme::Http);
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // False when the server could not start (see error()).
    bool ok() const;
    const std::string& error() const;
    uint16_t port() const;
    std::string url() const;  // "http://127.0.0.1:PORT" or "https://…"
    // The test authority's certificate, for the client of an Https server.
    const std::string& ca_file() const;

    // Answers are chosen in this order: the handler, if set; the route of the
    // request's method and path (without query); the default (404 with
    // {"error":"no route"}). All may be changed while the server runs.
    void on(std::string method, std::string path, Reply reply);
    void set_default(Reply reply);
    // Runs on a server thread, possibly for several requests at once.
    void set_handler(std::function<Reply(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const;
    size_t request_count() const;
    RecordedRequest last_request() const;  // empty when none came
    void clear_requests();
    // Blocks until `n` requests were recorded or `timeout_s` passed.
    bool wait_for_requests(size_t n, double timeout_s = 10.0);

    // Closes the listening socket and every connection; idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A loopback port on which nothing listens (for refused connections).
uint16_t unused_port();

// Drives `transport` as the game's loop would, until `done()` holds or
// `timeout_s` of real time passed; returns whether `done()` held.
template <class Done>
bool drive(CurlTransport& transport, Done done, double timeout_s = 10.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    transport.poll();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        transport.wait(0.01);
        transport.poll();
    }
    return true;
}

}  // namespace tw::test
