#include "server/http/http_listener.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <optional>
#include <thread>
#include <vector>

namespace tw::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

struct Shared {
    ListenerOptions options;
    HttpListener::Handler handler;
};

const char* reason_text(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 413: return "request body too large";
        case 431: return "request headers too large";
        default: return "request failed";
    }
}

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... Args>
    Session(std::shared_ptr<const Shared> shared, Args&&... args)
        : shared_(std::move(shared)), stream_(std::forward<Args>(args)...) {}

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
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_->options.header_limit));
        parser_->body_limit(shared_->options.body_limit);
        // The whole request, headers and body, must arrive within the time
        // limit; an idle keep-alive connection is closed after it as well.
        beast::get_lowest_layer(stream_).expires_after(shared_->options.read_timeout);
        http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec,
                                                                                            std::size_t) {
            self->on_header(ec);
        });
    }

    // A client that asks before sending its body (Expect: 100-continue, as
    // libcurl does for larger bodies) is told to go ahead; the deadline of
    // the read still runs.
    void on_header(beast::error_code ec) {
        if (ec) return on_read(ec);
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream_, *cont, [self = this->shared_from_this(), cont](beast::error_code ec2, std::size_t) {
                if (ec2) return;
                self->read_body();
            });
            return;
        }
        read_body();
    }

    void read_body() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (ec == http::error::end_of_stream) return close();
        if (ec == http::error::body_limit) return fail_request(413);
        if (ec == http::error::header_limit) return fail_request(431);
        if (ec) {
            // A broken request gets an answer; a dropped or timed-out
            // connection does not.
            if (ec.category() == http::make_error_code(http::error::bad_target).category()) return fail_request(400);
            return;
        }
        auto& req = parser_->get();
        HttpRequest hreq;
        hreq.method = std::string(req.method_string());
        hreq.target = std::string(req.target());
        hreq.authorization = std::string(req[http::field::authorization]);
        hreq.body = std::move(req.body());
        HttpResponse res = shared_->handler(hreq);
        write(res, req.version(), req.keep_alive());
    }

    void fail_request(int status) {
        HttpResponse res;
        res.status = status;
        res.body = std::string("{\"error\":\"") + reason_text(status) + "\"}";
        write(res, 11, false);
    }

    void write(const HttpResponse& r, unsigned version, bool keep_alive) {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), version);
        res->set(http::field::server, "tarnwick-server");
        res->set(http::field::content_type, "application/json; charset=utf-8");
        res->set(http::field::cache_control, "no-store");
        for (const auto& [name, value] : r.headers) res->set(name, value);
        res->keep_alive(keep_alive);
        res->body() = r.body;
        res->prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(shared_->options.read_timeout);
        http::async_write(stream_, *res,
                          [self = this->shared_from_this(), res, keep_alive](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (keep_alive) self->read();
                              else self->close();
                          });
    }

    void close() {
        if constexpr (TLS) {
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ec;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        }
    }

    std::shared_ptr<const Shared> shared_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

class BeastListener : public HttpListener {
public:
    BeastListener(const ListenerOptions& options, Handler handler)
        : shared_(std::make_shared<Shared>(Shared{options, std::move(handler)})),
          acceptor_(net::make_strand(ioc_)),
          ssl_(ssl::context::tls_server) {}

    std::string listen() {
        const ListenerOptions& o = shared_->options;
        beast::error_code ec;
        if (!o.tls_cert.empty() || !o.tls_key.empty()) {
            if (o.tls_cert.empty() || o.tls_key.empty()) return "--tls-cert and --tls-key go together";
            ssl_.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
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
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
        if (ec) return "cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + ec.message();
        port_ = acceptor_.local_endpoint().port();
        accept();
        return {};
    }

    uint16_t port() const override { return port_; }
    bool tls() const override { return tls_; }

    void run() override {
        int n = shared_->options.threads;
        if (n <= 0) n = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
        std::vector<std::thread> extra;
        for (int i = 1; i < n; ++i) extra.emplace_back([this] { ioc_.run(); });
        ioc_.run();
        for (auto& t : extra) t.join();
    }

    void stop() override {
        net::post(acceptor_.get_executor(), [this] {
            beast::error_code ec;
            acceptor_.close(ec);
            ioc_.stop();
        });
    }

private:
    void accept() {
        acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
            if (!ec) {
                if (tls_)
                    std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(shared_, std::move(socket), ssl_)
                        ->start();
                else
                    std::make_shared<Session<beast::tcp_stream>>(shared_, std::move(socket))->start();
            }
            accept();
        });
    }

    std::shared_ptr<Shared> shared_;
    net::io_context ioc_;
    tcp::acceptor acceptor_;
    ssl::context ssl_;
    bool tls_ = false;
    uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<HttpListener> HttpListener::create(const ListenerOptions& options, Handler handler,
                                                   std::string& error) {
    auto l = std::make_unique<BeastListener>(options, std::move(handler));
    error = l->listen();
    if (!error.empty()) return nullptr;
    return l;
}

}  // namespace tw::server
