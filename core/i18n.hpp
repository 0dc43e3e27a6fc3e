#pragma once
// I18n turns translation keys into the texts of the chosen language. The
// English and Romanian tables ship as resources (assets/i18n/<code>.json, one
// flat JSON object of key -> text); the player's choice lives in lang.txt in
// the per-user data directory. Lookups never fail: a key missing from the
// current table falls back to English, then to the key itself.
//
// Two ways of filling a text:
//   - tf(): named placeholders in braces ({n}, {name}, {b}), used by the
//     services, the shell, the city and the map;
//   - sprintf_text() / I18n::fmt(): printf-style %d and %s filled in order,
//     used by the social screens (alliance, events, shop).

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/signal.hpp"

namespace tw {

// A value for a placeholder: text as it is, whole numbers in decimal.
// (Counts and levels are passed as integers; there is deliberately no
// floating-point form, so a stray real does not show as "3.000000".)
struct FillValue {
    std::string text;

    FillValue(const char* s) : text(s ? s : "") {}
    FillValue(std::string s) : text(std::move(s)) {}
    FillValue(std::string_view s) : text(s) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) FillValue(T v) : text(std::to_string(v)) {}
};

// One named placeholder of tf(): {"n", 3}, {"b", building_name}.
struct FillArg {
    std::string name;
    FillValue value;
};
using FillArgs = std::vector<FillArg>;

// Replaces "%d" and "%s" in `text`, left to right, with `values` in order.
// "%%" gives "%". Surplus values are left out; placeholders without a value
// stay as they are, as does any other "%" sequence. Never fails, whatever the
// text holds, so a translation that lacks (or adds) placeholders cannot stop
// a screen.
std::string sprintf_text(std::string_view text, const std::vector<FillValue>& values);

class I18n {
  public:
    static constexpr const char* DEFAULT_LANGUAGE = "en";
    static constexpr const char* LANG_FILE = "lang.txt";
    // The development language made from the English table (pseudo_text):
    // never offered to players, never stored as the player's choice.
    static constexpr const char* PSEUDO_LANGUAGE = "pseudo";

    // The application-wide instance. Tests make their own instances instead.
    static I18n& instance();

    // Loads the "en" then the "ro" table from the resources, makes the
    // pseudo-language from the English one, and applies the saved choice from
    // lang.txt when a table of that code was loaded (never the pseudo-language).
    // A missing or malformed table or file is ignored silently.
    void start();

    // Adds (or replaces) the table of `code` from JSON text. Gives false, and
    // keeps no table, unless the text is a JSON object; entries whose value is
    // not text are left out so that their lookups fall back. start() uses it;
    // tests use it to bring their own tables.
    bool add_table(const std::string& code, std::string_view json_text);
    bool has_language(std::string_view code) const;

    // The text of `key` in the current language, else in English, else `key`.
    std::string t(std::string_view key) const;

    // t(key) with each {name} of `args` replaced, entry after entry, on the
    // growing text: a value that holds {b} is filled by a later entry "b".
    // Placeholders without an entry stay as they are.
    std::string tf(std::string_view key, const FillArgs& args) const;
    // One placeholder: tf("city.level", "n", 3).
    std::string tf(std::string_view key, std::string_view name, FillValue value) const;

    // The printf-style filler of the social screens (see sprintf_text):
    // I18n::fmt(i18n.t("alliance.helps_count"), received, max).
    template <class... V>
    static std::string fmt(std::string_view text, V&&... values) {
        return sprintf_text(text, {FillValue(std::forward<V>(values))...});
    }

    // Makes `lang` current when its table was loaded, else English; writes the
    // current code to lang.txt and announces it, both even when nothing changed.
    // The pseudo-language is made current like any other but not written.
    void set_language(std::string_view lang);
    // Makes `lang` current (as set_language does) for this run only: lang.txt
    // stays as it was (the command line's --lang).
    void use_language_for_run(std::string_view lang);
    const std::string& get_language() const { return language_; }

    // Emitted by every set_language with the current code.
    Signal<std::string> language_changed;

  private:
    // Lookups take string_view keys without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Table = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
    const std::string* find(std::string_view code, std::string_view key) const;

    std::map<std::string, Table, std::less<>> tables_;
    std::string language_ = DEFAULT_LANGUAGE;
};

// A text of the pseudo-language: each letter given an accent (the
// placeholders {name}, %d and %s kept as they are), between brackets and
// lengthened by about 40 % with tildes: "Settings" -> "[Ŝéţţîñĝš ~~~~]". A
// text cut short on screen loses its closing bracket; a text shown without
// brackets did not come through the tables.
std::string pseudo_text(std::string_view text);

// {name} placeholders of one text, filled entry after entry (what tf does
// after the lookup).
std::string fill_placeholders(std::string text, const FillArgs& args);

}  // namespace tw
