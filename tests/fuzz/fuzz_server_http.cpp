// The request reader of the listener: the bytes a client sends on one
// connection, read as the listener reads them (Beast's parser within the
// listener's limits, the framing refusal after the header, the answer to a
// broken read), request after request while the connection is kept alive.
// An accepted request's body is exactly what its framing said.

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>

#include "server/http/request_framing.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;
namespace framing = tw::server::framing;
namespace http = framing::http;
namespace beast = framing::beast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const server::ListenerOptions options = [] {
        server::ListenerOptions o;
        o.header_limit = 2048;  // small, so that the fuzzer reaches the limits
        o.body_limit = 4096;
        return o;
    }();
    boost::asio::io_context ioc;
    beast::test::stream stream(ioc, beast::string_view(reinterpret_cast<const char*>(data), size));
    stream.close_remote();
    beast::flat_buffer buffer;
    for (int n = 0; n < 16; ++n) {
        framing::Parser parser;
        framing::limit(parser, options);
        beast::error_code ec;
        http::read_header(stream, buffer, parser, ec);
        if (!ec && framing::refusal(parser.get()) != 0) return 0;  // answered, then closed
        if (!ec) http::read(stream, buffer, parser, ec);
        if (ec) {
            const int status = framing::read_failure_status(ec);
            TW_FUZZ_CHECK(status == 0 || status == 400 || status == 413 || status == 431);
            return 0;
        }
        auto& req = parser.get();
        const bool keep_alive = req.keep_alive();
        const auto length = parser.content_length();
        const server::HttpRequest hreq = framing::to_request(req, "127.0.0.1");
        TW_FUZZ_CHECK(hreq.body.size() <= options.body_limit);
        if (length) TW_FUZZ_CHECK(hreq.body.size() == *length);
        TW_FUZZ_CHECK(hreq.authorization_headers >= 0);
        if (!keep_alive) return 0;
    }
    return 0;
}
