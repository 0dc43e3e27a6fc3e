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
    // A real with a fraction is not a count: 1.9 troops are refused rather
    // than quietly made one. 3.0 is the same number as 3 and is taken.
    auto n = json::as_integer(*v);
    if (!n || (v->is_number_float() && static_cast<double>(*n) != v->get<double>())) {
        note(std::string(key) + " must be a whole number");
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
