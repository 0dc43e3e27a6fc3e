/*
 * Sends HTTP requests with blocking Beast calls, over plain TCP or TLS, and turns the answers into
 * ClientResponse values. HttpConnection keeps one stream and its read buffer between requests,
 * without a lock, so one thread at a time may use it; the free functions each work on a connection
 * of their own. A connection that is refused shows as status 0 or empty text, not as an exception.
 */
#include "server/tools/http_client.hpp"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>

namespace tw::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Shared by the plain and the TLS client; the 11 stands for HTTP/1.1. Authorization and
// Content-Type are sent only when there is a token or a body.
http::request<http::string_body> make_request(const std::string& method, const std::string& target,
                                              const std::string& body, const std::string& token,
                                              bool keep_alive) {
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    // A method Beast does not know is sent as its literal text, so a made-up one still reaches the
    // server.
    if (req.method() == http::verb::unknown) req.method_string(method);
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::accept, "application/json");
    if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
    if (!body.empty()) req.set(http::field::content_type, "application/json");
    req.body() = body;
    req.keep_alive(keep_alive);
    // Derives Content-Length from the body, so it has to follow the assignment of the body.
    req.prepare_payload();
    return req;
}

ClientResponse convert(http::response<http::string_body>& res) {
    ClientResponse out;
    out.status = static_cast<int>(res.result_int());
    out.body = res.body();
    for (const auto& f : res)
        out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    // A body that is not JSON leaves a default Json and is no error; the raw text stays in
    // out.body.
    out.json = json::decode(out.body).value_or(Json());
    return out;
}

}  // namespace

// Compares names without regard to case and gives the first match. An absent header and one with
// an empty value both give "".
std::string ClientResponse::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (beast::iequals(k, name)) return v;
    return {};
}

struct HttpConnection::Impl {
    // Declared before the stream so that it is destroyed after it; the stream's socket depends on
    // it.
    net::io_context ioc;
    // Empty means the next request must connect first.
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    std::string host, from;
    uint16_t port;

    bool connect() {
        stream.emplace(ioc);
        beast::error_code ec;
        tcp::endpoint to(net::ip::make_address(host), port);
        if (!from.empty()) {
            // Binding needs an open socket and must come before the connect. Port 0 leaves the
            // choice of the local port to the system.
            stream->socket().open(to.protocol(), ec);
            if (!ec) stream->socket().bind(tcp::endpoint(net::ip::make_address(from, ec), 0), ec);
            if (ec) return false;
        }
        stream->connect(to, ec);
        // Bytes left over from an earlier connection must not be read as the start of the next
        // answer.
        buffer.clear();
        return !ec;
    }
};

HttpConnection::HttpConnection(uint16_t port, std::string host, std::string from)
    : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->from = std::move(from);
    impl_->port = port;
}

HttpConnection::~HttpConnection() {
    if (impl_->stream) {
        beast::error_code ec;
        // The error is dropped: the server may have closed first, and a destructor must not throw.
        impl_->stream->socket().shutdown(tcp::socket::shutdown_both, ec);
    }
}

ClientResponse HttpConnection::request(const std::string& method, const std::string& target,
                                       const std::string& body, const std::string& token) {
    auto req = make_request(method, target, body, token, true);

    // A kept connection may have been closed by the server meanwhile: one
    // retry on a fresh connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // True only for a first attempt on a stream left by an earlier request; this also decides
        // below whether a failure is retried.
        reused_ = impl_->stream.has_value() && attempt == 0;
        if (!impl_->stream && !impl_->connect()) return {};
        beast::error_code ec;
        impl_->stream->expires_after(std::chrono::seconds(30));
        http::write(*impl_->stream, req, ec);
        // A parser reads one message only, so each attempt gets its own.
        http::response_parser<http::string_body> parser;
        parser.body_limit(16 * 1024 * 1024);
        if (!ec) http::read(*impl_->stream, impl_->buffer, parser, ec);
        if (ec) {
            impl_->stream.reset();
            // Only a kept connection earns the retry. A failure on a fresh one is taken as final
            // and gives status 0.
            if (reused_) continue;
            return {};
        }
        auto res = parser.release();
        ClientResponse out = convert(res);
        // If the server announced that it will close, the stream is dropped now and the next
        // request connects anew.
        if (!res.keep_alive()) impl_->stream.reset();
        return out;
    }
    return {};
}

ClientResponse http_request(uint16_t port, const std::string& method, const std::string& target,
                            const std::string& body, const std::string& token) {
    HttpConnection c(port);
    return c.request(method, target, body, token);
}

ClientResponse https_request(uint16_t port, const std::string& ca_file, const std::string& method,
                             const std::string& target, const std::string& body,
                             const std::string& token) {
    net::io_context ioc;
    net::ssl::context ctx(net::ssl::context::tls_client);
    beast::error_code ec;
    ctx.load_verify_file(ca_file, ec);
    if (ec) return {};
    // Without this the handshake would accept a certificate that ca_file does not vouch for.
    ctx.set_verify_mode(net::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
    beast::get_lowest_layer(stream).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                                            ec);
    if (!ec) stream.handshake(net::ssl::stream_base::client, ec);
    if (ec) return {};
    auto req = make_request(method, target, body, token, false);
    http::write(stream, req, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    if (!ec) http::read(stream, buffer, res, ec);
    if (ec) return {};
    ClientResponse out = convert(res);
    // The result is ignored, since the answer is already complete and many servers close without
    // the TLS goodbye.
    stream.shutdown(ec);
    return out;
}

ClientResponse raw_exchange(uint16_t port, const std::string& bytes, int timeout_ms) {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return {};
    stream.expires_after(std::chrono::milliseconds(timeout_ms));
    net::write(stream, net::buffer(bytes), ec);
    // A server that answers early and closes may make the write fail; the
    // answer can still be read.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    http::read(stream, buffer, parser, ec);
    // Once the header has arrived the answer counts, even if the body was cut short, so the status
    // can still be examined.
    if (ec && !parser.is_header_done()) return {};
    auto res = parser.release();
    return convert(res);
}

std::string raw_stream(uint16_t port, const std::string& bytes, bool& closed, int timeout_ms) {
    closed = false;
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return {};
    stream.expires_after(std::chrono::milliseconds(timeout_ms));
    net::write(stream, net::buffer(bytes), ec);
    std::string out;
    std::array<char, 4096> chunk{};
    for (;;) {
        size_t n = stream.read_some(net::buffer(chunk), ec);
        // Appended before the error is looked at, so bytes that came before the end are kept.
        out.append(chunk.data(), n);
        if (ec) {
            // Every ending other than Beast's timeout error counts as closed, a connection reset
            // included.
            closed = ec != beast::error::timeout;
            return out;
        }
    }
}

}  // namespace tw::server
