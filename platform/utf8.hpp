#pragma once
// UTF-8 helpers for text that is edited and laid out by code point. Invalid
// bytes decode as U+FFFD one byte at a time, so no input can stall a loop.

#include <string>
#include <string_view>

namespace tw::utf8 {

// Decodes the code point at byte `i` and moves `i` past it.
char32_t next(std::string_view s, size_t& i);
// Appends the UTF-8 form of `cp` (invalid code points become U+FFFD).
void append(std::string& out, char32_t cp);
std::string encode(char32_t cp);
// Number of code points.
size_t length(std::string_view s);
// Byte offset of code point number `n` (s.size() when n is past the end).
size_t offset_of(std::string_view s, size_t n);
// The first `n` code points.
std::string_view prefix(std::string_view s, size_t n);
// Replaces invalid sequences with U+FFFD.
std::string sanitize(std::string_view s);
// Zero-width marks that belong to the character before them (combining marks,
// variation selectors, joiners).
bool is_mark(char32_t cp);
// Spaces a line may break at (not the no-break space).
bool is_space(char32_t cp);

// Characters that change the direction of the text around them (embeddings,
// overrides, isolates and the invisible direction marks).
bool is_bidi_control(char32_t cp);

// Text that someone else wrote (another player's chat line or name, a server's
// reason), made safe to show on one line: invalid bytes become U+FFFD; line
// breaks and tabs become spaces; other control characters, every direction
// control and the invisible format characters (zero-width spaces, word
// joiners, soft hyphens, byte-order marks; the joiners that hold emoji
// sequences together stay) are dropped, so nothing can reorder or hide what is drawn
// beside it; a run of combining marks keeps its first MAX_MARK_RUN; and when
// more than `max_chars` code points remain (0: no limit), the first
// max_chars - 1 are kept and followed by "…".
inline constexpr size_t MAX_MARK_RUN = 4;
std::string clean_untrusted(std::string_view s, size_t max_chars = 0);

}  // namespace tw::utf8
