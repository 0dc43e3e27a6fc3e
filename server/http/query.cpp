/*
 * Takes a request target apart: the path into decoded segments, the query into a map, and numbers
 * out of text. Input that does not fit gives nothing rather than a partial result.
 */
#include "server/http/query.hpp"

namespace tw::server {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Two characters must follow the sign: "%41" gives "A", while "%4" at the end is refused.
        // A "+" is an ordinary character here and stays a plus.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::optional<Target> parse_target(std::string_view target) {
    if (target.empty() || target[0] != '/') return std::nullopt;
    Target t;
    size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    // Splits before decoding, so an escaped slash stays inside its segment: "/a%2Fb" is the one
    // segment "a/b". Empty segments are dropped, which makes "/a//b/" the same as "/a/b".
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view seg = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        auto dec = percent_decode(seg);
        if (!dec) return std::nullopt;
        if (!dec->empty()) t.segments.push_back(*dec);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    size_t start = 0;
    while (start < query.size()) {
        size_t amp = query.find('&', start);
        std::string_view pair = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            auto key = percent_decode(pair.substr(0, eq));
            // A key without "=" gets an empty value.
            auto value = percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
            if (!key || !value) return std::nullopt;
            t.query.emplace(*key, *value);  // the first of repeated keys counts
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return t;
}

std::optional<int64_t> parse_int(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool neg = false;
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    // Eighteen digits stay below the int64_t maximum of about 9.2e18, so the loop needs no
    // overflow check. Leading zeros count towards the eighteen, and a lone sign is refused.
    if (i == s.size() || s.size() - i > 18) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

}  // namespace tw::server
