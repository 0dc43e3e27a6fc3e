#include "server/game/input.hpp"


namespace tw::server {

std::optional<std::string> Input::text(std::string_view key, bool required) {
    const Json* v = json::field(body_, key);
    if (!v) {
        if (required) note(std::string(key) + " is required");
        return std::nullopt;
    }
    if (!v->is_string()) {
        note(std::string(key) + " must be text");
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<int64_t> Input::whole(std::string_view key, bool required) {
    const Json* v = json::field(body_, key);
    if (!v) {
        if (required) note(std::string(key) + " is required");
        return std::nullopt;
    }
    auto n = json::as_integer(*v);
    if (!n) {
        note(std::string(key) + " must be a number");
        return std::nullopt;
    }
    return n;
}

const Json* Input::object(std::string_view key, bool required) {
    const Json* v = json::field(body_, key);
    if (!v) {
        if (required) note(std::string(key) + " is required");
        return nullptr;
    }
    if (!v->is_object()) {
        note(std::string(key) + " must be an object");
        return nullptr;
    }
    return v;
}

}  // namespace tw::server
