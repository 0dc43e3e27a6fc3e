#pragma once
// Reading the fields of a request body. A field of the wrong kind is an error
// of its own (400), distinct from a field that is missing; a whole number may
// arrive written as a real (3.0) but never with a fraction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "server/game/game.hpp"

namespace tw::server {

class Input {
  public:
    explicit Input(const Json& body) : body_(body) {}

    // Present and text; records an error otherwise (absent is an error only
    // when required).
    std::optional<std::string> text(std::string_view key, bool required = true);
    std::optional<int64_t> whole(std::string_view key, bool required = true);
    const Json* object(std::string_view key, bool required = true);

    bool failed() const { return !error_.empty(); }
    Reply error() const { return fail(400, error_); }

  private:
    void note(std::string msg) {
        if (error_.empty()) error_ = std::move(msg);
    }
    const Json& body_;
    std::string error_;
};

}  // namespace tw::server
