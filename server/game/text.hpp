#pragma once
// Small text rules shared by names, tags and chat.

#include <cstddef>
#include <string>
#include <string_view>

namespace tw::server {

// Without leading and trailing characters of code point 32 or less (spaces,
// tabs, line breaks and other control characters).
std::string_view trim(std::string_view s);
// Number of Unicode code points of valid UTF-8 text.
size_t code_points(std::string_view s);
// True when valid UTF-8 text shows as one plain line on every client: no
// control character (C0, DEL, C1), no line or paragraph separator and no
// character that changes the direction of the text (the bidirectional marks,
// embeddings, overrides and isolates). Names and chat lines are shown beside
// each other, so one of these could fake a sender or turn a line around.
bool is_plain_line(std::string_view s);
// The refusal of a name or a chat line that is not a plain line.
inline constexpr const char* PLAIN_LINE_REFUSAL =
    "text may not hold control or text-direction characters";
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
bool is_ascii_alnum(std::string_view s);
bool is_hex(std::string_view s);

}  // namespace tw::server
