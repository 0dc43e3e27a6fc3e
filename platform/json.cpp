/*
 * Turns JSON text into a value tree and reads that tree without trusting its shape. Text enters
 * through decode, which filters it before parsing; the keyed readers then look a member up with
 * field and check its type, falling back to the caller's default or an empty container when it is
 * missing, null or of the wrong type. The as_ functions do the number and string checks and report
 * a mismatch as nullopt. No state is kept between calls.
 */
#include "platform/json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw::json {
namespace {

// Rejects text nested deeper than MAX_DEPTH without recursion. Strings are
// skipped so that brackets inside them do not count.
bool depth_ok(std::string_view text) {
    // Exactly MAX_DEPTH open brackets pass; one more fails. Mismatched or stray closers are not
    // noticed here, as the parser rejects those.
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<Json> decode(std::string_view text) {
    // A raw NUL is never valid JSON (not even inside a string), but the
    // parser takes it for the end of the input and accepts "123\0" as 123.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // Must come before the parse: later work on the tree, such as dump, recurses once per level
    // and could exhaust the stack.
    if (!depth_ok(text)) return std::nullopt;
    Json v = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

std::string encode(const Json& value) {
    // Compact, on one line. With the replace handler, invalid UTF-8 becomes U+FFFD; the default
    // handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The result points into `obj`, so it must not outlive it or be kept across changes to it.
const Json* field(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

bool has(const Json& obj, std::string_view key) { return field(obj, key) != nullptr; }

std::optional<double> as_real(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
std::optional<int64_t> as_integer(const Json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            // Without this check, 2^63 stored as unsigned would come out negative.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        return v.get<int64_t>();
    }
    auto d = as_real(v);
    if (!d) return std::nullopt;
    double t = std::trunc(*d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(t);
}

std::optional<std::string> as_str(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::string str(const Json& obj, std::string_view key, std::string_view def) {
    const Json* f = field(obj, key);
    if (f && f->is_string()) return f->get<std::string>();
    return std::string(def);
}

double real(const Json& obj, std::string_view key, double def) {
    const Json* f = field(obj, key);
    if (!f) return def;
    return as_real(*f).value_or(def);
}

int64_t integer(const Json& obj, std::string_view key, int64_t def) {
    const Json* f = field(obj, key);
    if (!f) return def;
    return as_integer(*f).value_or(def);
}

// Unlike integer, an oversized number is clamped instead of replaced by `def`: with a range of 0
// to 100, 1e30 gives 100. Requires lo <= hi, as std::clamp does.
int64_t integer_in(const Json& obj, std::string_view key, int64_t lo, int64_t hi, int64_t def) {
    const Json* f = field(obj, key);
    if (!f || !f->is_number()) return def;
    if (auto v = as_integer(*f)) return std::clamp(*v, lo, hi);
    // Finite or not, a number beyond the 64-bit range lies beyond either end.
    double d = f->get<double>();
    if (std::isnan(d)) return def;
    return d > 0 ? hi : lo;
}

double real_in(const Json& obj, std::string_view key, double lo, double hi, double def) {
    const Json* f = field(obj, key);
    if (!f || !f->is_number()) return def;
    double d = f->get<double>();
    // NaN compares false with both bounds, so clamp would let it through.
    if (std::isnan(d)) return def;
    return std::clamp(d, lo, hi);
}

bool boolean(const Json& obj, std::string_view key, bool def) {
    const Json* f = field(obj, key);
    if (f && f->is_boolean()) return f->get<bool>();
    return def;
}

// Returns a copy: edits to it do not reach `obj`.
Json object(const Json& obj, std::string_view key) {
    const Json* f = field(obj, key);
    if (f && f->is_object()) return *f;
    return Json::object();
}

Json list(const Json& obj, std::string_view key) {
    const Json* f = field(obj, key);
    if (f && f->is_array()) return *f;
    return Json::array();
}

std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Whole floats print without a fraction, 3.0 as "3", while 2.5 goes on to encode. The
        // 9.0e18 bound lies below 2^63, about 9.22e18, which keeps the cast in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) {
            return std::to_string(static_cast<int64_t>(d));
        }
    }
    return encode(v);
}

}  // namespace tw::json
