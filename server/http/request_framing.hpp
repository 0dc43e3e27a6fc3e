#pragma once
// How a request is read off a connection, apart from the connection: the
// parser's limits, the refusal of framing that could be read two ways, the
// answer to a broken read and the request as the routes see it. The listener
// reads through these; so does the fuzz target of the request reader, which
// feeds the same parser from memory. Include only where Beast is wanted.

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/http_listener.hpp"
#include "server/http/http_types.hpp"

namespace tw::server::framing {

namespace beast = boost::beast;
namespace http = beast::http;

using Parser = http::request_parser<http::string_body>;
using Request = http::request<http::string_body>;

// A fresh parser within the listener's limits.
inline void limit(Parser& parser, const ListenerOptions& options) {
    parser.header_limit(static_cast<std::uint32_t>(options.header_limit));
    parser.body_limit(options.body_limit);
}

inline std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The status that refuses a request whose body length could be read two
// ways (one reader's body is the next one's request), or 0 when its framing
// is sound. A Transfer-Encoding must end in chunked, the only coding served
// here, and must come alone: not beside a Content-Length, not in HTTP/1.0.
// Beast itself refuses differing Content-Length values and some orders of
// both fields; this covers the rest.
inline int refusal(const Request& req) {
    std::vector<std::string_view> codings;
    for (const auto& f : req) {
        if (f.name() != http::field::transfer_encoding) continue;
        std::string_view list(f.value().data(), f.value().size());
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(',', start);
            std::string_view c = trim_ows(
                list.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (!c.empty()) codings.push_back(c);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    if (codings.empty()) {
        // A Transfer-Encoding field with nothing in it frames nothing either.
        return req.find(http::field::transfer_encoding) == req.end() ? 0 : 400;
    }
    if (req.find(http::field::content_length) != req.end() || req.version() < 11) return 400;
    if (!beast::iequals(beast::string_view(codings.back().data(), codings.back().size()),
                        "chunked"))
        return 400;
    if (codings.size() > 1) return 501;
    return 0;
}

// What a failed read of a request is answered with: its status, or 0 when
// the connection ends without an answer (the client left, or timed out).
inline int read_failure_status(const beast::error_code& ec) {
    if (ec == http::error::end_of_stream) return 0;
    if (ec == http::error::body_limit) return 413;
    if (ec == http::error::header_limit) return 431;
    // A broken request gets an answer; a dropped or timed-out connection does not.
    if (ec.category() == http::make_error_code(http::error::bad_target).category()) return 400;
    return 0;
}

// The request as the routes see it; its body is moved out.
inline HttpRequest to_request(Request& req, std::string client) {
    HttpRequest out;
    out.method = std::string(req.method_string());
    out.target = std::string(req.target());
    out.authorization = std::string(req[http::field::authorization]);
    out.authorization_headers = static_cast<int>(req.count(http::field::authorization));
    out.content_type = std::string(req[http::field::content_type]);
    out.body = std::move(req.body());
    out.client = std::move(client);
    return out;
}

}  // namespace tw::server::framing
