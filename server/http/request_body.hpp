#pragma once
// A request body as the commands read it: a JSON object sent as
// application/json, read strictly. A key given twice in one object is
// refused rather than taken last-wins: two readers of the same text (a proxy,
// a log, this server) could otherwise each see another value.

#include <string>
#include <string_view>

#include "platform/json.hpp"

namespace tw::server {

// True when the Content-Type names application/json (parameters such as a
// charset allowed; case ignored).
bool is_json_media_type(std::string_view content_type);

// Decodes the body into `out`. Gives "" on success, else the reason
// (malformed JSON, not an object, a duplicate key).
std::string decode_body(std::string_view text, Json& out);

}  // namespace tw::server
