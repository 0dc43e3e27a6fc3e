#include "core/api_outcome.hpp"

#include <charconv>
#include <optional>

#include "core/i18n.hpp"
#include "platform/http.hpp"
#include "platform/utf8.hpp"

namespace tw::api {
namespace {

// The number after `prefix` in a transport error ("network:6" gives 6).
std::optional<int> code_after(std::string_view error, std::string_view prefix) {
    if (!error.starts_with(prefix)) return std::nullopt;
    std::string_view digits = error.substr(prefix.size());
    int n = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    return n;
}

bool failed_as(const ApiResult& r, std::string_view prefix, HttpFailure f) {
    return r.status == 0 && code_after(r.error, prefix) == failure_number(f);
}

// The server's own reason, text only: a reason that is a number or an object
// is no reason the player can read.
std::string server_reason(const ApiResult& r) {
    if (!r.data.is_object() || r.data_is_text) return {};
    for (const char* key : {"error", "message"}) {
        auto it = r.data.find(key);
        if (it == r.data.end() || !it->is_string()) continue;
        std::string text = clean_server_text(it->get_ref<const std::string&>());
        if (!text.empty()) return text;
    }
    return {};
}

bool is_error_report(const Json& data) {
    auto it = data.find("error");
    return it != data.end() && it->is_string();
}

bool is_blank(char32_t cp) {
    return cp == ' ' || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool succeeded(const ApiResult& r, Expect expect) {
    if (!r.ok || r.data_is_text) return false;
    switch (expect) {
        case Expect::Object:
            return r.data.is_object() && !is_error_report(r.data);
        case Expect::List:
            return r.data.is_array() || (r.data.is_object() && !is_error_report(r.data));
        case Expect::Command:
            return r.data.is_null() || (r.data.is_object() && !is_error_report(r.data));
    }
    return false;
}

bool address_refused(const ApiResult& r) {
    return failed_as(r, "request_failed:", HttpFailure::BadUrl) ||
           failed_as(r, "request_failed:", HttpFailure::Insecure);
}

std::string failure_text(const ApiResult& r) {
    const I18n& i18n = I18n::instance();
    if (std::string reason = server_reason(r); !reason.empty()) return reason;
    const int s = r.status;
    if (s == 0) {
        if (failed_as(r, "request_failed:", HttpFailure::BadUrl)) return i18n.t("net.badAddress");
        if (failed_as(r, "request_failed:", HttpFailure::Insecure)) return i18n.t("net.plainHttp");
        if (code_after(r.error, "request_failed:")) return i18n.t("net.cannotSend");
        if (failed_as(r, "network:", HttpFailure::Timeout)) return i18n.t("net.timeout");
        if (failed_as(r, "network:", HttpFailure::Tls)) return i18n.t("net.untrusted");
        if (failed_as(r, "network:", HttpFailure::TooLarge)) return i18n.t("net.badAnswer");
        return i18n.t("net.offline");
    }
    if (s == 401 || s == 403) return i18n.t("net.loginRefused");
    if (s == 408 || s == 504) return i18n.t("net.timeout");
    if (s == 429) return i18n.t("net.busy");
    if (s >= 500 && s <= 599) return i18n.tf("net.serverError", "n", s);
    if (s >= 400 && s <= 499) return i18n.tf("net.refused", "n", s);
    // A redirect (never followed), an interim or unknown status, or a 2xx
    // answer that is not what was asked for.
    return i18n.t("net.badAnswer");
}

std::string clean_server_text(std::string_view text) {
    // Cleaned as any text from outside is (controls, direction and invisible
    // characters gone, line breaks made spaces); then every run of blanks
    // becomes one space, the ends are trimmed, and the line is cut to length.
    const std::string cleaned = utf8::clean_untrusted(text);
    std::string folded;
    bool space = false;
    for (size_t i = 0; i < cleaned.size();) {
        const size_t start = i;
        const char32_t cp = utf8::next(cleaned, i);
        if (is_blank(cp)) {
            space = !folded.empty();
            continue;
        }
        if (space) folded += ' ';
        folded.append(cleaned, start, i - start);
        space = false;
    }
    std::string line = utf8::clean_untrusted(folded, MAX_SERVER_TEXT_CHARS);
    // A cut that falls just after a word ends on the word, not on a space.
    if (line.ends_with(" \u2026")) line.erase(line.size() - 4, 1);
    return line;
}

}  // namespace tw::api
