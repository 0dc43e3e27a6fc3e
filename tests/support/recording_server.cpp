/*
 * Gives tests a small HTTP or HTTPS server on a loopback port that records each request it reads
 * and answers as the test has arranged. One thread accepts connections and hands each to a worker,
 * which reads requests in a loop, logs them, picks a reply and sends it. The log, routes, handler
 * and connection lists are shared between these threads and the test under one mutex, and a
 * condition variable announces new requests and the stop. Stopping shuts the sockets down first,
 * because the threads block in them and could not be joined otherwise.
 */
#include "tests/support/recording_server.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#if TW_TEST_TLS
#include <boost/asio/ssl.hpp>
#endif

namespace tw::test {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Header names ignore case. The sizes are compared first because strncasecmp would otherwise
// accept a mere prefix, and a string_view need not end in a null byte.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

#if TW_TEST_TLS
// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, made with the openssl tool once per test run and removed at exit.
// They are test-only: nothing outside the test process ever trusts them.
struct TestPki {
    std::string dir, ca, cert, key, error;

    TestPki() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tw-test-tls-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            error = "cannot make a temporary folder";
            return;
        }
        dir = tmpl;
        ca = dir + "/test-ca.pem";
        cert = dir + "/test-server.pem";
        key = dir + "/test-server.key";
        // The stream is a temporary and closes with this statement, so the file is complete when
        // the last openssl step reads it.
        std::ofstream(dir + "/ext.cnf") << "basicConstraints=CA:FALSE\n"
                                           "keyUsage=critical,digitalSignature\n"
                                           "extendedKeyUsage=serverAuth\n"
                                           "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        // -nodes leaves the keys without a passphrase, so that openssl does not stop to ask for
        // one.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string quiet = " >/dev/null 2>&1";
        // The order is fixed: the authority comes first, then the server's key and request, and
        // the last step signs that request with the authority's key.
        const std::string steps[] = {
            "openssl req -x509" + ec + " -keyout " + dir + "/test-ca.key -out " + ca +
                " -days 2 -subj /CN=Tarnwick-test-CA"
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" +
                quiet,
            "openssl req" + ec + " -keyout " + key + " -out " + dir + "/server.csr -subj /CN=127.0.0.1" + quiet,
            "openssl x509 -req -in " + dir + "/server.csr -CA " + ca + " -CAkey " + dir +
                "/test-ca.key -set_serial 2 -days 2 -out " + cert + " -extfile " + dir + "/ext.cnf" + quiet,
        };
        for (const auto& cmd : steps) {
            if (std::system(cmd.c_str()) != 0) {
                // dir is already set at this point, so the destructor still removes what the
                // earlier steps left behind.
                error = "the openssl tool could not make the test certificates";
                return;
            }
        }
    }
    ~TestPki() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

TestPki& test_pki() {
    // Built at the first call, so a run with only plain HTTP servers never starts openssl. Later
    // HTTPS servers share the result, including a recorded error.
    static TestPki pki;
    return pki;
}
#endif

}  // namespace

// Gives the first match only; header_count() shows whether a name was sent more than once.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (same_name(k, name)) return v;
    }
    return std::nullopt;
}

size_t RecordedRequest::header_count(std::string_view name) const {
    return static_cast<size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); }));
}

Reply Reply::json(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

Reply Reply::text(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", "text/plain"}};
    return r;
}

// error, ca_file and port are written only in start(), which the constructor runs, so the
// accessors read them without the lock.
struct RecordingServer::Impl {
    Scheme scheme;
    std::string error;
    std::string ca_file;
    uint16_t port = 0;

    asio::io_context io;
    tcp::acceptor acceptor{io};
#if TW_TEST_TLS
    std::unique_ptr<asio::ssl::context> tls;
#endif
    std::thread accept_thread;

    mutable std::mutex m;
    // Serves two waits: wait_for_requests() for a longer log and delayed replies for the stop.
    // Each tests its own condition, so a wake-up meant for the other does no harm.
    std::condition_variable cv;
    bool stopping = false;
    std::vector<std::thread> workers;
    std::vector<int> open_fds;  // live connections, shut down by stop()
    std::vector<RecordedRequest> log;
    std::map<std::pair<std::string, std::string>, Reply> routes;
    Reply fallback = Reply::json(404, R"({"error":"no route"})");
    std::function<Reply(const RecordedRequest&)> handler;

    explicit Impl(Scheme s) : scheme(s) {}

    bool start() {
        if (scheme == Scheme::Https) {
#if TW_TEST_TLS
            TestPki& pki = test_pki();
            if (!pki.error.empty()) {
                error = pki.error;
                return false;
            }
            ca_file = pki.ca;
            boost::system::error_code ec;
            tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            tls->use_certificate_chain_file(pki.cert, ec);
            if (!ec) tls->use_private_key_file(pki.key, asio::ssl::context::pem, ec);
            if (ec) {
                error = "test certificate not usable: " + ec.message();
                return false;
            }
#else
            error = NO_TLS;
            return false;
#endif
        }
        boost::system::error_code ec;
        // Port 0 lets the system choose a free port; the real number is read back once the socket
        // is bound.
        tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
        acceptor.open(where.protocol(), ec);
        // Each step runs only if the one before succeeded, so ec still holds the first failure
        // when it is reported.
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(where, ec);
        if (!ec) acceptor.listen(64, ec);
        if (ec) {
            error = "cannot listen: " + ec.message();
            return false;
        }
        port = acceptor.local_endpoint().port();
        // Started last, when the port and the TLS context are in place and no failure can follow.
        accept_thread = std::thread([this] { accept_loop(); });
        return true;
    }

    void accept_loop() {
        for (;;) {
            tcp::socket sock(io);
            boost::system::error_code ec;
            acceptor.accept(sock, ec);
            // accept() blocks, so it runs without the lock. stop() sets stopping under this same
            // lock, so a new connection either sees it and is dropped, or is listed in open_fds in
            // time to be shut down.
            std::lock_guard lk(m);
            if (stopping) return;
            if (ec) continue;
            open_fds.push_back(sock.native_handle());
            workers.emplace_back([this, s = std::move(sock)]() mutable { serve(std::move(s)); });
        }
    }

    void serve(tcp::socket sock) {
        int fd = sock.native_handle();
        if (scheme == Scheme::Https) {
#if TW_TEST_TLS
            // The TLS stream only refers to the socket, which stays owned by this function for the
            // closing steps below. A failed handshake skips the session, so nothing is logged for
            // it.
            asio::ssl::stream<tcp::socket&> stream(sock, *tls);
            boost::system::error_code ec;
            stream.handshake(asio::ssl::stream_base::server, ec);
            if (!ec) session(stream);
#endif
        } else {
            session(sock);
        }
        {
            // Forget the descriptor before closing it, so stop() never shuts
            // down a number the system has handed to someone else.
            std::lock_guard lk(m);
            std::erase(open_fds, fd);
        }
        boost::system::error_code ec;
        sock.shutdown(tcp::socket::shutdown_both, ec);
        sock.close(ec);
    }

    // A handler, once set, takes the place of all routes. It is copied and called without the
    // lock, so it may use the server's own methods, such as requests(), without a deadlock, and a
    // slow one does not hold up other connections.
    Reply choose(const RecordedRequest& rec) {
        std::function<Reply(const RecordedRequest&)> h;
        {
            std::lock_guard lk(m);
            if (!handler) {
                auto it = routes.find({rec.method, rec.path});
                return it != routes.end() ? it->second : fallback;
            }
            h = handler;
        }
        return h(rec);
    }

    template <class Stream>
    void session(Stream& stream) {
        // Lives outside the loop because a read may already take in the beginning of the next
        // request on the same connection.
        beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code ec;
            // A parser handles one message only, so each request gets a new one.
            http::request_parser<http::string_body> parser;
            // 64 MiB for the body and 256 KiB for the header are well above the library's
            // defaults, so large test requests are recorded instead of refused.
            parser.body_limit(64 * 1024 * 1024);
            parser.header_limit(256 * 1024);
            http::read(stream, buffer, parser, ec);
            if (ec) return;
            const auto& req = parser.get();

            RecordedRequest rec;
            rec.method = std::string(req.method_string());
            rec.target = std::string(req.target());
            // "/a?x=1" gives "/a". Without a question mark find returns npos and the whole target
            // is kept.
            rec.path = rec.target.substr(0, rec.target.find('?'));
            for (const auto& f : req) rec.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
            rec.body = req.body();
            {
                std::lock_guard lk(m);
                // Logged before any answer goes out, so a client that has its reply can be sure
                // its request is in the log.
                log.push_back(rec);
            }
            cv.notify_all();

            Reply reply = choose(rec);
            if (reply.delay_s > 0) {
                std::unique_lock lk(m);
                // Waiting on cv instead of sleeping lets stop() cut a long delay short. In that
                // case the connection ends without an answer.
                cv.wait_for(lk, std::chrono::duration<double>(reply.delay_s), [this] { return stopping; });
                if (stopping) return;
            }
            if (reply.close_without_answer) return;
            if (reply.raw) {
                // The bytes go out exactly as given, with no status line or length added, and the
                // connection then closes.
                asio::write(stream, asio::buffer(*reply.raw), ec);
                return;
            }
            http::response<http::string_body> res;
            res.version(11);
            res.result(static_cast<unsigned>(reply.status));
            // insert adds a field beside an equal name where set would replace it, so a reply can
            // carry the same header twice.
            for (const auto& [k, v] : reply.headers) res.insert(k, v);
            res.body() = std::move(reply.body);
            res.keep_alive(req.keep_alive());
            // Works out Content-Length from the body, so it has to come after the body is set.
            res.prepare_payload();
            http::write(stream, res, ec);
            if (ec || !req.keep_alive()) return;
        }
    }

    // Safe to repeat: a second call finds stopping set and returns. After a failed start there may
    // be no open acceptor and no thread, and the checks below allow for both.
    void stop() {
        std::vector<std::thread> joining;
        {
            std::lock_guard lk(m);
            if (stopping) return;
            stopping = true;
            // Shutting the listening socket down wakes the blocked accept(); the accept loop then
            // sees stopping and returns.
            if (acceptor.is_open()) ::shutdown(acceptor.native_handle(), SHUT_RDWR);
            for (int fd : open_fds) ::shutdown(fd, SHUT_RDWR);
        }
        cv.notify_all();
        // Once the accept thread has ended no worker can be added, so the list taken below is
        // complete.
        if (accept_thread.joinable()) accept_thread.join();
        {
            std::lock_guard lk(m);
            joining = std::move(workers);
        }
        // Joined without the lock, because each worker takes it once more in serve() to remove its
        // descriptor.
        for (auto& t : joining) t.join();
        boost::system::error_code ec;
        acceptor.close(ec);
    }
};

RecordingServer::RecordingServer(Scheme scheme) : impl_(std::make_unique<Impl>(scheme)) {
    // A failed start does not throw: the object remains, ok() is false and error() tells why.
    if (!impl_->start()) impl_->stop();
}

// The threads use impl_, so they must be joined before it is destroyed.
RecordingServer::~RecordingServer() { stop(); }

bool RecordingServer::ok() const { return impl_->error.empty(); }
const std::string& RecordingServer::error() const { return impl_->error; }
uint16_t RecordingServer::port() const { return impl_->port; }
const std::string& RecordingServer::ca_file() const { return impl_->ca_file; }

std::string RecordingServer::url() const {
    return std::string(impl_->scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(impl_->port);
}

// A second reply for the same method and path replaces the first. The path is matched without its
// query, as choose() looks it up.
void RecordingServer::on(std::string method, std::string path, Reply reply) {
    std::lock_guard lk(impl_->m);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(reply);
}

void RecordingServer::set_default(Reply reply) {
    std::lock_guard lk(impl_->m);
    impl_->fallback = std::move(reply);
}

// An empty function brings the routes and the default reply back.
void RecordingServer::set_handler(std::function<Reply(const RecordedRequest&)> handler) {
    std::lock_guard lk(impl_->m);
    impl_->handler = std::move(handler);
}

// Returns a copy, which stays valid while workers go on adding to the log.
std::vector<RecordedRequest> RecordingServer::requests() const {
    std::lock_guard lk(impl_->m);
    return impl_->log;
}

size_t RecordingServer::request_count() const {
    std::lock_guard lk(impl_->m);
    return impl_->log.size();
}

RecordedRequest RecordingServer::last_request() const {
    std::lock_guard lk(impl_->m);
    return impl_->log.empty() ? RecordedRequest{} : impl_->log.back();
}

void RecordingServer::clear_requests() {
    std::lock_guard lk(impl_->m);
    impl_->log.clear();
}

// Counts all that the log holds, not just what arrives after the call: with three requests logged,
// waiting for two returns true at once. Call clear_requests() first to count anew.
bool RecordingServer::wait_for_requests(size_t n, double timeout_s) {
    std::unique_lock lk(impl_->m);
    return impl_->cv.wait_for(lk, std::chrono::duration<double>(timeout_s),
                              [&] { return impl_->log.size() >= n; });
}

void RecordingServer::stop() { impl_->stop(); }

// Binds to port 0, reads the number the system chose and releases it again. Nothing holds the port
// afterwards, so it is free only until something else takes it. If a step fails, the result is 1.
uint16_t unused_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    uint16_t port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace tw::test
