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
// True when no character of the text is a control character (below 32 or 127).
bool no_controls(std::string_view s);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
bool is_ascii_alnum(std::string_view s);
bool is_hex(std::string_view s);

}  // namespace tw::server
