/*
 * Checks and trims text from players byte by byte, without a locale, so the results are the same
 * on every machine. is_plain_line decodes the UTF-8 one code point at a time and stops at the
 * first one that is not allowed; the other functions need only look at single bytes.
 */
#include "server/game/text.hpp"

namespace tw::server {

std::string_view trim(std::string_view s) {
    // The casts below matter where char is signed: the bytes of "é" would be negative and be
    // trimmed as if blank. The result points into the caller's text and must not outlive it.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

size_t code_points(std::string_view s) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so "é" (C3 A9) is 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// The code point that starts at `i` of valid UTF-8 text; `i` moves past it.
char32_t next_code_point(std::string_view s, size_t& i) {
    // Past the end reads as 0, so a sequence cut short cannot read outside the text.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(k < s.size() ? s[k] : 0); };
    unsigned char c = byte(i);
    // The first byte tells the length. E2 80 AE has length 3 and gives 0x202E, an override.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += len;
    return cp;
}

bool breaks_the_line(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)          // control characters
           || cp == 0x2028 || cp == 0x2029                  // line and paragraph separators
           || cp == 0x061C || cp == 0x200E || cp == 0x200F  // direction marks
           || (cp >= 0x202A && cp <= 0x202E)                // embeddings and overrides
           || (cp >= 0x2066 && cp <= 0x2069);               // isolates
}

}  // namespace

bool is_plain_line(std::string_view s) {
    for (size_t i = 0; i < s.size();)
        if (breaks_the_line(next_code_point(s, i))) return false;
    return true;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// True for an empty text, as is is_hex; a caller that needs a length has to test it.
bool is_ascii_alnum(std::string_view s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool is_hex(std::string_view s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace tw::server
