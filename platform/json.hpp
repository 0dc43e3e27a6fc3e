#pragma once
// The one way JSON enters the program, and the defensive readers every answer
// and file is read with. A field that is missing, null or of another kind than
// asked for counts as absent and yields the caller's default; whole numbers are
// reals truncated toward zero, and reals outside the 64-bit range count as absent.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

using Json = nlohmann::json;

namespace json {

// Deepest nesting of lists and objects that decode accepts; deeper text is
// rejected before the parser can exhaust the stack.
inline constexpr int MAX_DEPTH = 64;

// Parses text as JSON. Gives nullopt for text that is not valid JSON (including
// invalid UTF-8 and text nested deeper than MAX_DEPTH). Never throws.
std::optional<Json> decode(std::string_view text);

// Compact serialisation (no spaces). Invalid UTF-8 in strings is replaced, never thrown.
std::string encode(const Json& value);

// Readers of an object's field. `obj` may be any value: a non-object has no fields.
const Json* field(const Json& obj, std::string_view key);  // nullptr when absent or null
bool has(const Json& obj, std::string_view key);           // present and not null
std::string str(const Json& obj, std::string_view key, std::string_view def = "");
double real(const Json& obj, std::string_view key, double def = 0.0);
int64_t integer(const Json& obj, std::string_view key, int64_t def = 0);
bool boolean(const Json& obj, std::string_view key, bool def = false);
// Numbers from outside kept to the range the rules allow: absent gives `def`
// (itself not clamped), anything present is clamped into [lo, hi].
int64_t integer_in(const Json& obj, std::string_view key, int64_t lo, int64_t hi, int64_t def = 0);
double real_in(const Json& obj, std::string_view key, double lo, double hi, double def = 0.0);
// The field when it is an object / a list; otherwise an empty object / list.
Json object(const Json& obj, std::string_view key);
Json list(const Json& obj, std::string_view key);

// Readers of a value itself, with the same rules.
std::optional<double> as_real(const Json& v);
std::optional<int64_t> as_integer(const Json& v);  // truncated toward zero
std::optional<std::string> as_str(const Json& v);
// The text form of any value: text as it is, numbers as JSON writes them
// (whole reals without a fraction), true/false, "" for null, compact JSON otherwise.
std::string text_of(const Json& v);

}  // namespace json
}  // namespace tw
