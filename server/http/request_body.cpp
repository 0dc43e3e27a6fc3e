/*
 * Checks the media type of a request body and decodes its JSON in two passes. The first parses the
 * text into a value; the second walks the same text again for repeated keys, which the value no
 * longer shows because an object in it holds a key once.
 */
#include "server/http/request_body.hpp"

#include <set>
#include <vector>

namespace tw::server {
namespace {

// Walks already validated JSON and stops at the first key that an object
// holds twice.
class DuplicateKeyFinder : public nlohmann::json_sax<Json> {
  public:
    bool found = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& k) override {
        if (keys_.back().insert(k).second) return true;
        found = true;
        return false;
    }
    bool end_object() override {
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // One set for each object still open, the innermost last. {"a":{"x":1},"b":{"x":2}} passes, as
    // the two x fall into different sets.
    std::vector<std::set<std::string>> keys_;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_json_media_type(std::string_view ct) {
    // Without a ";" find() gives npos, and substr() then takes the whole text.
    std::string_view type = ct.substr(0, ct.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    constexpr std::string_view JSON_TYPE = "application/json";
    if (type.size() != JSON_TYPE.size()) return false;
    for (size_t i = 0; i < type.size(); ++i)
        if (lower(type[i]) != JSON_TYPE[i]) return false;
    return true;
}

std::string decode_body(std::string_view text, Json& out) {
    // The platform's reader first: it refuses invalid UTF-8, NULs and text
    // nested too deep, so the second walk only meets sound JSON.
    auto decoded = json::decode(text);
    if (!decoded) return "malformed JSON";
    if (!decoded->is_object()) return "the body must be a JSON object";
    DuplicateKeyFinder finder;
    Json::sax_parse(text.begin(), text.end(), &finder);
    if (finder.found) return "a key appears twice in the JSON body";
    // Reached only when the checks above have passed; on a failure `out` is left as it was.
    out = std::move(*decoded);
    return {};
}

}  // namespace tw::server
