/*
 * Reads and writes UTF-8 one code point at a time. The decoding for counting, slicing, repairing
 * and cleaning goes through next, and append does the encoding; the loops here end because next
 * moves the index by at least one byte on each call. clean_untrusted passes each decoded character
 * through shown_as, which keeps, replaces or drops it, before append writes it out.
 */
#include "platform/utf8.hpp"

#include <algorithm>

namespace tw::utf8 {

// Needs i < s.size(), as the first byte is read unchecked. The lead byte tells how many
// continuation bytes follow, and each of them adds six bits: E2 82 AC gives 0x02, then 0x82, then
// 0x20AC. On failure i moves by one byte only, so the bytes after a bad lead are tried afresh.
char32_t next(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte sits at i + extra and must lie inside the text; E2 82 at the very
    // end gives U+FFFD twice.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = byte(i + k);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, below 0x80, a second spelling of the
    // same character.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string encode(char32_t cp) {
    std::string s;
    append(s, cp);
    return s;
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) next(s, i);
    return n;
}

size_t offset_of(std::string_view s, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k) next(s, i);
    return i;
}

std::string_view prefix(std::string_view s, size_t n) { return s.substr(0, offset_of(s, n)); }

std::string sanitize(std::string_view s) {
    std::string out;
    // A starting size, not a bound: one bad byte grows to the three bytes of U+FFFD.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) append(out, next(s, i));
    return out;
}

bool is_mark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
           cp == 0x200C || (cp >= 0xE0100 && cp <= 0xE01EF);
}

bool is_space(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

bool is_bidi_control(char32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

namespace {

// Characters drawn as nothing at all: a text holding them looks like one
// without them (a name with a zero-width space inside passes for another).
bool is_invisible_format(char32_t cp) {
    return cp == 0xAD || cp == 0x200B || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

// What clean_untrusted shows for `cp`: itself, a space, U+FFFD, or 0 for nothing.
char32_t shown_as(char32_t cp) {
    // Tested before the control range below, which also holds line breaks and the tab and would
    // drop them.
    if (cp == '\n' || cp == '\r' || cp == '\t' || cp == 0x2028 || cp == 0x2029) return ' ';
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || is_bidi_control(cp) || is_invisible_format(cp))
        return 0;
    if (cp == 0xFFFE || cp == 0xFFFF) return 0xFFFD;
    return cp;
}

}  // namespace

std::string clean_untrusted(std::string_view s, size_t max_chars) {
    std::string out;
    out.reserve(max_chars > 0 ? std::min(s.size(), max_chars * 4) : s.size());
    size_t kept = 0, marks = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = shown_as(next(s, i));
        if (cp == 0) continue;
        // Dropped characters never get here, so one placed between two marks does not start a new
        // run.
        marks = is_mark(cp) ? marks + 1 : 0;
        if (marks > MAX_MARK_RUN) continue;
        // With max_chars 3, "abc" stays whole, while "abcd" finds d after c and becomes "ab…".
        if (max_chars > 0 && kept + 1 == max_chars) {
            // The last place: this character takes it only when nothing shown follows.
            for (size_t j = i; j < s.size();) {
                if (shown_as(next(s, j)) != 0) return out + "\u2026";
            }
        }
        append(out, cp);
        ++kept;
    }
    return out;
}

}  // namespace tw::utf8
