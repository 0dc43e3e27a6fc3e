#pragma once
// Whether a server request did what its caller asked, and what to tell the
// player when it did not. Every screen judges its answers here, so that an
// HTML page answered with 200, an {"error": …} object or a refused address
// reads the same everywhere, and no raw code ("http_500", "network:4"), raw
// JSON or endless server text ever reaches a toast or a banner.
//
//   Net::instance().request("POST", "/city/build", body, guarded(lifetime(), [](ApiResult r) {
//       if (!api::succeeded(r, api::Expect::Command)) {
//           UI::instance().toast(api::failure_text(r), UI::KIND_ERROR);
//           return;
//       }
//       …
//   }));

#include <cstddef>
#include <string>
#include <string_view>

#include "core/net.hpp"

namespace tw::api {

// What the body of a successful answer must be.
enum class Expect {
    Object,   // a JSON object: a document
    List,     // a JSON list, or an object (lists come bare or under a key)
    Command,  // a JSON object, or no body at all: a command's confirmation
};

// The longest server text shown to the player, in characters.
inline constexpr size_t MAX_SERVER_TEXT_CHARS = 160;

// True for a 2xx answer whose body is of the expected kind and is no error
// report (an object with an "error" text). A 2xx answer with a text or HTML
// body, or with an error report, is a failure.
bool succeeded(const ApiResult& r, Expect expect = Expect::Object);

// The player's text for a result that did not succeed: the server's own
// reason (the "error" text of its object, else its "message" text), cleaned
// and shortened, when it gave a readable one; otherwise a translated text for
// the kind of failure (connection lost, no answer in time, a server address
// that cannot work and where to change it, a refused login, a busy or failing
// server with its status, an answer the game cannot read). Never empty.
std::string failure_text(const ApiResult& r);

// True when the failure lies in the server address itself (not a valid
// address, or plain http to another machine): retrying cannot help until the
// address is changed in the settings.
bool address_refused(const ApiResult& r);

// A server's text made fit to show: control and formatting characters
// removed, every run of white space one space, at most MAX_SERVER_TEXT_CHARS
// characters (a cut ends in "…"). "" when nothing readable remains.
std::string clean_server_text(std::string_view text);

}  // namespace tw::api
