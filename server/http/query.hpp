#pragma once
// The path and query of a request target.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::server {

struct Target {
    std::vector<std::string> segments;  // the path split at "/", decoded
    std::map<std::string, std::string> query;
};

// Nothing when the target is not a path, or holds broken percent escapes.
std::optional<Target> parse_target(std::string_view target);
std::optional<std::string> percent_decode(std::string_view s);
// Optional sign and decimal digits only; nothing for other text or overflow.
std::optional<int64_t> parse_int(std::string_view s);

}  // namespace tw::server
