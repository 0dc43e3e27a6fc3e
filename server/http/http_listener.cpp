/*
 * Accepts TCP connections, reads HTTP or HTTPS requests from them, passes the well-framed ones to
 * a handler and writes its answers back. The listener accepts on one strand and gives each
 * connection it lets in a session with a strand of its own. A session loops through headers, body,
 * handler and answer until a read or write fails or keep-alive ends. Both sides share the options,
 * the handler and the count of open connections, which the listener checks against its limit.
 */
#include "server/http/http_listener.hpp"

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "server/app/log.hpp"
#include "server/http/request_framing.hpp"

namespace tw::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// Owned jointly by the listener and its sessions. Options and handler are set before the first
// accept and not changed after, so sessions read them without a lock; the count changes on several
// threads.
struct Shared {
    ListenerOptions options;
    HttpListener::Handler handler;
    std::atomic<int64_t> connections{0};
};

const char* reason_text(int status) {
    switch (status) {
        case 400:
            return "malformed request";
        case 413:
            return "request body too large";
        case 431:
            return "request headers too large";
        case 501:
            return "transfer coding not supported";
        default:
            return "request failed";
    }
}

// What the rate limits count a client by: its IPv4 address (an IPv4 client
// seen through IPv6 included), or the /64 network of an IPv6 address, since
// one host is commonly given a whole /64.
std::string network_of(const net::ip::address& a) {
    if (a.is_v6()) {
        net::ip::address_v6 v6 = a.to_v6();
        // Has to come before the masking: mapped IPv4 addresses share their first 64 bits, so all
        // IPv4 clients seen through IPv6 would otherwise count as one network.
        if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
        net::ip::address_v6::bytes_type bytes = v6.to_bytes();
        for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
        return net::ip::address_v6(bytes).to_string() + "/64";
    }
    return a.to_string();
}

// The connections the process can hold: its open-file limit less what the
// database, the log and the event loop need.
int64_t default_max_connections() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 10'000;
    // A limit of 1024 gives 960 connections. Up to 128, half is kept back instead, so 100 gives 50
    // and a limit of 1 still gives 1; at 128 both rules agree on 64.
    auto n = static_cast<int64_t>(lim.rlim_cur);
    return n > 128 ? n - 64 : std::max<int64_t>(1, n / 2);
}

// One client connection, plain or TLS. Its handlers run one at a time on the stream's strand, so
// the members need no lock. Each pending operation holds a shared pointer to the session; a path
// that starts nothing new drops the last one, which destroys the session and closes its socket.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  public:
    template <class... Args>
    Session(std::shared_ptr<Shared> shared, std::string client, Args&&... args)
        : shared_(std::move(shared)),
          client_(std::move(client)),
          stream_(std::forward<Args>(args)...) {
        ++shared_->connections;
    }
    ~Session() { --shared_->connections; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The caller runs on the acceptor's strand, so the first step is handed to the session's own.
    // The constructor could not do this, as shared_from_this() does not work there yet.
    void start() {
        net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->begin(); });
    }

  private:
    static constexpr bool TLS = !std::is_same_v<Stream, beast::tcp_stream>;

    void begin() {
        if constexpr (TLS) {
            beast::get_lowest_layer(stream_).expires_after(shared_->options.read_timeout);
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (!ec) self->read();
                                    });
        } else {
            read();
        }
    }

    void read() {
        // A Beast parser takes in one message, so each request gets a new one, with its limits set
        // before reading. The buffer is kept, as it may already hold the start of the next
        // request.
        parser_.emplace();
        framing::limit(*parser_, shared_->options);
        // The whole request, headers and body, must arrive within the time
        // limit; an idle keep-alive connection is closed after it as well.
        beast::get_lowest_layer(stream_).expires_after(shared_->options.read_timeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](
                                    beast::error_code ec, std::size_t) { self->on_header(ec); });
    }

    // A client that asks before sending its body (Expect: 100-continue, as
    // libcurl does for larger bodies) is told to go ahead; the deadline of
    // the read still runs.
    void on_header(beast::error_code ec) {
        if (ec) return on_read(ec);
        // Framing is judged on the headers alone, before a 100 Continue invites the body and
        // before the handler is called.
        if (int refusal = framing::refusal(parser_->get())) return fail_request(refusal);
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            auto cont =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(
                stream_, *cont,
                [self = this->shared_from_this(), cont](beast::error_code ec2, std::size_t) {
                    if (ec2) return;
                    self->read_body();
                });
            return;
        }
        read_body();
    }

    // Goes on with the parser and buffer of the header read, so body bytes that came along with
    // the headers are used. The deadline is still the one set in read().
    void read_body() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             self->on_read(ec);
                         });
    }

    // A clean end between requests closes in order. A broken limit or bad syntax is answered with
    // 413, 431 or 400; on other errors, such as a timeout, the session just ends.
    void on_read(beast::error_code ec) {
        if (ec == http::error::end_of_stream) return close();
        if (ec) {
            if (int status = framing::read_failure_status(ec)) return fail_request(status);
            return;
        }
        auto& req = parser_->get();
        // The handler holds up this thread until it returns, and other sessions may call it at the
        // same moment. to_request() moves out the body, but the version and keep-alive flag used
        // below stay intact.
        HttpResponse res = shared_->handler(framing::to_request(req, client_));
        write(res, req.version(), req.keep_alive());
    }

    // Ends the connection after the answer, since it is not known where a next request would start
    // in the stream. The version is fixed at HTTP/1.1, as the request's own may not have been
    // read.
    void fail_request(int status) {
        HttpResponse res;
        res.status = status;
        res.body = std::string("{\"error\":\"") + reason_text(status) + "\"}";
        write(res, 11, false);
    }

    void write(const HttpResponse& r, unsigned version, bool keep_alive) {
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(r.status), version);
        res->set(http::field::server, "tarnwick-server");
        res->set(http::field::content_type, "application/json; charset=utf-8");
        res->set(http::field::cache_control, "no-store");
        // Set after the defaults, so a handler's header replaces a default of the same name.
        // keep_alive() then settles the Connection header, and prepare_payload() needs the body in
        // place to work out Content-Length.
        for (const auto& [name, value] : r.headers) res->set(name, value);
        res->keep_alive(keep_alive);
        res->body() = r.body;
        res->prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(shared_->options.read_timeout);
        http::async_write(
            stream_, *res,
            [self = this->shared_from_this(), res, keep_alive](beast::error_code ec, std::size_t) {
                if (ec) return;
                if (keep_alive)
                    self->read();
                else
                    self->close();
            });
    }

    // One two-second deadline covers the whole farewell, since drain() does not renew it. TLS
    // exchanges closing alerts; plain TCP shuts only the sending half, which leaves the receiving
    // half open for drain().
    void close() {
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
        if constexpr (TLS) {
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ec;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
            drain();
        }
    }

    // After a refusal the client may still be sending a body no one read.
    // Closing on unread bytes would reset the connection and could destroy
    // the answer before the client read it, so what still comes is read and
    // dropped until the client closes, for two seconds at most.
    void drain() {
        buffer_.consume(buffer_.size());
        // The bytes read are never committed to the buffer, so each round reuses the same space.
        // An error, be it the client's close or the deadline, ends the rounds and the session.
        stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](
                                                           beast::error_code ec, std::size_t) {
            if (!ec) self->drain();
        });
    }

    std::shared_ptr<Shared> shared_;
    std::string client_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<framing::Parser> parser_;
};

class BeastListener : public HttpListener {
  public:
    BeastListener(const ListenerOptions& options, Handler handler)
        : shared_(std::make_shared<Shared>()),
          acceptor_(net::make_strand(ioc_)),
          retry_timer_(acceptor_.get_executor()),
          ssl_(ssl::context::tls_server) {
        shared_->options = options;
        shared_->handler = std::move(handler);
        max_connections_ =
            options.max_connections > 0 ? options.max_connections : default_max_connections();
    }

    // Gives "" on success, else the reason. The accept started at the end completes only once
    // run() drives the event loop.
    std::string listen() {
        const ListenerOptions& o = shared_->options;
        beast::error_code ec;
        if (!o.tls_cert.empty() || !o.tls_key.empty()) {
            if (o.tls_cert.empty() || o.tls_key.empty())
                return "--tls-cert and --tls-key go together";
            ssl_.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                             ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
            ssl_.use_certificate_chain_file(o.tls_cert, ec);
            if (ec) return "cannot read the certificate: " + ec.message();
            ssl_.use_private_key_file(o.tls_key, ssl::context::pem, ec);
            if (ec) return "cannot read the private key: " + ec.message();
            tls_ = true;
        }
        tcp::endpoint endpoint;
        auto addr = net::ip::make_address(o.host, ec);
        if (!ec) {
            endpoint = tcp::endpoint(addr, o.port);
        } else {
            tcp::resolver resolver(ioc_);
            auto results = resolver.resolve(o.host, std::to_string(o.port), ec);
            if (ec || results.empty()) return "cannot resolve " + o.host;
            endpoint = *results.begin();
        }
        // Each step runs only if the ones before it succeeded, so `ec` still holds the first
        // failure at the check. Address reuse must be set before bind() to have an effect on it.
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
        if (ec)
            return "cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " +
                   ec.message();
        port_ = acceptor_.local_endpoint().port();
        accept();
        return {};
    }

    uint16_t port() const override { return port_; }
    bool tls() const override { return tls_; }

    void run() override {
        int n = shared_->options.threads;
        if (n <= 0) n = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
        // The calling thread is one of the n: with 4, three are started here. They are joined
        // before returning, so no handler is running once run() is over.
        std::vector<std::thread> extra;
        for (int i = 1; i < n; ++i) extra.emplace_back([this] { ioc_.run(); });
        ioc_.run();
        for (auto& t : extra) t.join();
    }

    // The acceptor must not be used from two threads at once, so closing it is posted to its
    // strand. run() then returns without waiting for open sessions, whose pending handlers go when
    // `ioc_` is destroyed.
    void stop() override {
        net::post(acceptor_.get_executor(), [this] {
            beast::error_code ec;
            acceptor_.close(ec);
            retry_timer_.cancel();
            ioc_.stop();
        });
    }

  private:
    void accept() {
        acceptor_.async_accept(
            net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
                if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
                if (ec) return accept_later(ec);
                // A success ends the stretch of failures, so the next one is logged again and
                // starts from the shortest wait.
                retry_delay_ = {};
                // Only this strand adds sessions, so the count cannot rise between this check and
                // the constructor that raises it; it can only fall as sessions end on other
                // threads.
                if (shared_->connections.load() >= max_connections_) {
                    refuse(std::move(socket));
                } else {
                    beast::error_code ep_ec;
                    std::string client = network_of(socket.remote_endpoint(ep_ec).address());
                    if (tls_)
                        std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                            shared_, std::move(client), std::move(socket), ssl_)
                            ->start();
                    else
                        std::make_shared<Session<beast::tcp_stream>>(shared_, std::move(client),
                                                                     std::move(socket))
                            ->start();
                }
                accept();
            });
    }

    // Accepting failed, mostly for want of file descriptors: the connection
    // waits in the backlog, and trying again at once would only spin. The
    // open connections are served meanwhile; the wait doubles up to a second
    // and the log says so once for each such stretch.
    void accept_later(const beast::error_code& ec) {
        if (retry_delay_.count() == 0) {
            log::warn("cannot accept connections (" + ec.message() + "); trying again");
            retry_delay_ = std::chrono::milliseconds(10);
        } else {
            // The waits run 10, 20, 40, 80, 160, 320, 640 and then 1000 ms.
            retry_delay_ =
                std::min<std::chrono::milliseconds>(retry_delay_ * 2, std::chrono::seconds(1));
        }
        retry_timer_.expires_after(retry_delay_);
        retry_timer_.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec && acceptor_.is_open()) accept();
        });
    }

    // Beyond the connection limit a client gets one short answer and the
    // connection is closed; over TLS, where an answer would need a handshake
    // first, it is closed at once.
    void refuse(tcp::socket socket) const {
        static const std::string BUSY_BODY = R"({"error":"too many connections"})";
        static const std::string BUSY =
            "HTTP/1.1 503 Service Unavailable\r\nServer: tarnwick-server\r\n"
            "Content-Type: application/json; charset=utf-8\r\nCache-Control: "
            "no-store\r\nRetry-After: 1\r\n"
            "Connection: close\r\nContent-Length: " +
            std::to_string(BUSY_BODY.size()) + "\r\n\r\n" + BUSY_BODY;
        beast::error_code ec;
        // This runs inside the accept handler, where a blocking call on a slow client would hold
        // up all accepting.
        socket.non_blocking(true, ec);
        // A fresh connection's send buffer takes these few bytes at once.
        if (!tls_) net::write(socket, net::buffer(BUSY), ec);
        socket.shutdown(tcp::socket::shutdown_send, ec);
        // What the client already sent is read and dropped, so that closing
        // does not reset the connection under the answer.
        std::array<char, 4096> scratch{};
        // Ends at the first error, which includes finding nothing more to read for now, and after
        // 64 rounds (256 KiB) at the latest, so a client that keeps sending cannot hold the
        // strand.
        for (int i = 0; i < 64 && !ec; ++i) socket.read_some(net::buffer(scratch), ec);
        socket.close(ec);
    }

    std::shared_ptr<Shared> shared_;
    net::io_context ioc_;
    tcp::acceptor acceptor_;
    net::steady_timer retry_timer_;
    std::chrono::milliseconds retry_delay_{0};
    int64_t max_connections_ = 0;
    ssl::context ssl_;
    bool tls_ = false;
    uint16_t port_ = 0;
};

}  // namespace

// Shares its rule with accepted connections, so an address given as text yields the same key as a
// session from it.
std::string client_network(const std::string& address) {
    beast::error_code ec;
    net::ip::address a = net::ip::make_address(address, ec);
    return ec ? std::string() : network_of(a);
}

std::unique_ptr<HttpListener> HttpListener::create(const ListenerOptions& options, Handler handler,
                                                   std::string& error) {
    auto l = std::make_unique<BeastListener>(options, std::move(handler));
    error = l->listen();
    if (!error.empty()) return nullptr;
    return l;
}

}  // namespace tw::server
