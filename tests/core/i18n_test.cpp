/*
 * Tests the text tables in three layers. The fixture tests run I18n on tables and a saved language
 * inside a temporary directory, and the fill tests check placeholder replacement on small tables
 * held in memory. The last group reads the shipped English and Romanian files and compares them
 * with each other, with the rules document and with the keys quoted in the client's sources. A new
 * key therefore usually needs an entry in both files and, if it has placeholders, one in
 * expected_placeholders.
 */
#include "core/i18n.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace fs = std::filesystem;

namespace tw {
namespace {

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, which the exact comparison of the shipped tables needs.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the directories on the way, so tests can write a file into the still empty temporary
// root. The stream is a temporary and closes at the end of the statement, so the text is on disk
// when the function returns.
void spit(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A private data directory and resource root for one test; both are put
// back afterwards so that other tests of the program see what they expect.
class I18nFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tw_i18n_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and tmpl afterwards holds the real path.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // The old paths must be read before the new ones are set, or TearDown would restore the
        // temporary ones.
        old_data_ = files::data_dir();
        old_resources_ = files::resource_root();
        files::set_data_dir((root_ / "user").string());
        files::set_resource_root((root_ / "res").string());
    }
    void TearDown() override {
        files::set_data_dir(old_data_);
        files::set_resource_root(old_resources_);
        std::error_code ec;
        // With an error code, a failed removal does not throw and so cannot fail a test that
        // passed.
        fs::remove_all(root_, ec);
    }

    // Writes where start() looks for tables under the resource root; it has to be called before
    // start().
    void write_table(const std::string& code, const std::string& text) {
        spit(root_ / "res" / "assets" / "i18n" / (code + ".json"), text);
    }
    void write_lang_file(const std::string& text) { spit(root_ / "user" / "lang.txt", text); }
    std::string lang_file() { return slurp(root_ / "user" / "lang.txt"); }

    fs::path root_;
    std::string old_data_, old_resources_;
};

// "a.enOnly" is missing from the Romanian table on purpose: it shows the fallback to English.
const char* EN = R"({"a.both": "Both EN", "a.enOnly": "English only", "a.n": "Level {n}"})";
const char* RO = R"({"a.both": "Ambele RO", "a.n": "Nivelul {n}"})";

// --- Lookup and language choice ------------------------------------------------

TEST_F(I18nFixture, LookupFallsBackFromRomanianToEnglishToTheKey) {
    I18n i18n;
    ASSERT_TRUE(i18n.add_table("en", EN));
    ASSERT_TRUE(i18n.add_table("ro", RO));
    // No language has been set yet, and English is what a new instance uses.
    EXPECT_EQ(i18n.t("a.both"), "Both EN");

    i18n.set_language("ro");
    EXPECT_EQ(i18n.t("a.both"), "Ambele RO");
    EXPECT_EQ(i18n.t("a.enOnly"), "English only");
    EXPECT_EQ(i18n.t("a.nowhere"), "a.nowhere");
    // The empty key falls through to itself like any other unknown key.
    EXPECT_EQ(i18n.t(""), "");
}

TEST_F(I18nFixture, TablesThatAreNotObjectsAreNotLoaded) {
    I18n i18n;
    // The wrong type, an object cut short and an empty text are all refused, and a refused table
    // leaves no trace of its language.
    EXPECT_FALSE(i18n.add_table("ro", "[1, 2]"));
    EXPECT_FALSE(i18n.add_table("ro", "{\"a\": "));
    EXPECT_FALSE(i18n.add_table("ro", ""));
    EXPECT_FALSE(i18n.has_language("ro"));
    // An entry that is not text falls back like a missing one.
    ASSERT_TRUE(i18n.add_table("en", EN));
    // This table does load, since it is an object; only its two unusable entries fall back to
    // English.
    ASSERT_TRUE(i18n.add_table("ro", R"({"a.both": 5, "a.n": null})"));
    i18n.set_language("ro");
    EXPECT_EQ(i18n.t("a.both"), "Both EN");
    EXPECT_EQ(i18n.t("a.n"), "Level {n}");
}

TEST_F(I18nFixture, SetLanguageStoresAndAnnouncesEveryTime) {
    I18n i18n;
    ASSERT_TRUE(i18n.add_table("en", EN));
    ASSERT_TRUE(i18n.add_table("ro", RO));
    std::vector<std::string> heard;
    // Collects the announced codes in order, so that both their number and their content can be
    // compared at the end.
    auto c = i18n.language_changed.connect([&](std::string code) { heard.push_back(code); });

    i18n.set_language("ro");
    EXPECT_EQ(i18n.get_language(), "ro");
    // Stripped before comparing, so the test does not depend on whether the file ends in a line
    // break.
    EXPECT_EQ(files::strip(lang_file()), "ro");
    i18n.set_language("ro");  // unchanged: still written and announced

    // A code without a table makes English current, stored and announced.
    i18n.set_language("de");
    EXPECT_EQ(i18n.get_language(), "en");
    EXPECT_EQ(files::strip(lang_file()), "en");
    EXPECT_EQ(i18n.t("a.both"), "Both EN");

    // Three calls, three announcements: the repeated "ro" counts, and the unknown "de" is
    // announced as the "en" that took its place.
    EXPECT_EQ(heard, (std::vector<std::string>{"ro", "ro", "en"}));
}

TEST_F(I18nFixture, StartLoadsTablesAndAppliesTheSavedChoice) {
    write_table("en", EN);
    write_table("ro", RO);
    struct Case {
        const char* lang_txt;  // nullptr: no file
        const char* expected;
    };
    // Blanks around the code are ignored, but "r o" with a blank inside is an unknown code.
    // Unknown, empty and missing choices all end in English.
    const Case cases[] = {
        {nullptr, "en"}, {" ro \n", "ro"}, {"ro", "ro"},  {"en", "en"},
        {"de", "en"},    {"", "en"},       {"r o", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang_txt ? c.lang_txt : "(no file)");
        std::error_code ec;
        // Clears the file of the turn before, which the case without a file depends on. The error
        // code swallows the complaint when there is nothing to remove.
        fs::remove(root_ / "user" / "lang.txt", ec);
        if (c.lang_txt) write_lang_file(c.lang_txt);
        // A new instance for each case, so that a language chosen in one turn cannot carry over
        // into the next.
        I18n i18n;
        i18n.start();
        EXPECT_EQ(i18n.get_language(), c.expected);
        // English stays loaded whichever language is chosen, or the fallback would show the bare
        // key.
        EXPECT_EQ(i18n.t("a.enOnly"), "English only");
    }
}

TEST_F(I18nFixture, StartWithABrokenRomanianTableStaysEnglish) {
    write_table("en", EN);
    // The closing brace is missing, so the table is refused as a whole, although its one entry is
    // complete. The saved "ro" then has no table to point to.
    write_table("ro", "{\"a.both\": \"Ambele\"");  // cut short
    write_lang_file("ro\n");
    I18n i18n;
    i18n.start();
    EXPECT_FALSE(i18n.has_language("ro"));
    EXPECT_EQ(i18n.get_language(), "en");
    EXPECT_EQ(i18n.t("a.both"), "Both EN");
}

TEST_F(I18nFixture, StartWithoutAnyTableShowsKeys) {
    // A saved choice alone is not enough: without a Romanian table the language goes back to
    // English.
    write_lang_file("ro");
    I18n i18n;
    i18n.start();
    EXPECT_EQ(i18n.get_language(), "en");
    EXPECT_EQ(i18n.t("city.build"), "city.build");
    // Filling works on the key here, and as it holds no placeholder it comes back unchanged.
    EXPECT_EQ(i18n.tf("city.level", "n", 2), "city.level");
}

TEST_F(I18nFixture, StartReadsTheShippedTables) {
    // Only the resource root moves to the source tree. The data directory stays temporary, so the
    // choice stored below does not reach the user's real one.
    files::set_resource_root(TW_SOURCE_DIR);
    I18n i18n;
    i18n.start();
    ASSERT_TRUE(i18n.has_language("en"));
    ASSERT_TRUE(i18n.has_language("ro"));
    EXPECT_EQ(i18n.t("module.city"), "City");
    i18n.set_language("ro");
    EXPECT_EQ(i18n.t("module.city"), "Oraș");
    // The next start picks the stored choice up.
    I18n again;
    again.start();
    EXPECT_EQ(again.get_language(), "ro");
}

// --- Filling texts --------------------------------------------------------------

TEST(I18nFill, NamedPlaceholders) {
    I18n i18n;
    ASSERT_TRUE(i18n.add_table("en", R"({"n": "Level {n}", "two": "{b} reached level {n}, {b}!",
                                         "x": "Done: {x}", "plain": "No holes"})"));
    EXPECT_EQ(i18n.tf("n", "n", 3), "Level 3");
    EXPECT_EQ(i18n.tf("n", {{"n", 3}}), "Level 3");
    EXPECT_EQ(i18n.tf("n", {}), "Level {n}");
    // A value whose name does not occur in the text is ignored, and the placeholder stays visible.
    EXPECT_EQ(i18n.tf("n", {{"m", 3}}), "Level {n}");
    // The number does not fit in 32 bits, so this fails if a value is narrowed on its way into the
    // text.
    EXPECT_EQ(i18n.tf("n", "n", int64_t{-12345678901}), "Level -12345678901");
    // Both occurrences of {b} are filled from one entry, and the order of the entries need not
    // follow the text.
    EXPECT_EQ(i18n.tf("two", {{"b", "Quarry"}, {"n", 2}}), "Quarry reached level 2, Quarry!");
    EXPECT_EQ(i18n.tf("plain", {{"n", 1}}), "No holes");
    // A value holding a placeholder is filled by a later entry of that name...
    EXPECT_EQ(i18n.tf("x", {{"x", "{b} {n}"}, {"b", "Quarry"}, {"n", 2}}), "Done: Quarry 2");
    // ...but not by an earlier one, and never by itself (no endless expansion).
    EXPECT_EQ(i18n.tf("x", {{"b", "Quarry"}, {"x", "{b}"}}), "Done: {b}");
    EXPECT_EQ(i18n.tf("x", {{"x", "{x}{x}"}}), "Done: {x}{x}");
    // A missing key fills its own text.
    EXPECT_EQ(i18n.tf("nope.{n}", "n", 7), "nope.7");
}

TEST(I18nFill, PrintfStyleTable) {
    struct Case {
        const char* text;
        std::vector<FillValue> values;
        const char* expected;
    };
    // Values are used up from left to right whatever their type, so %d accepts a text. Surplus
    // values are dropped, and placeholders without a value stay as they are. In "%%d" the doubled
    // percent sign is consumed first, which leaves a plain "d" and no placeholder.
    const Case cases[] = {
        {"%d / %d members", {7, 20}, "7 / 20 members"},
        {"%d / %d members", {7}, "7 / %d members"},
        {"%d / %d members", {}, "%d / %d members"},
        {"Help all (%d)", {3, 4, 5}, "Help all (3)"},
        {"Level %d · %s", {2, "the Bold"}, "Level 2 · the Bold"},
        {"%s then %d", {"a", "b"}, "a then b"},
        {"+%d%%", {15}, "+15%"},
        {"100%% sure %s", {"yes"}, "100% sure yes"},
        {"No placeholders", {1, "x"}, "No placeholders"},
        {"odd %x and %5d stay", {1}, "odd %x and %5d stay"},
        {"ends with %", {1}, "ends with %"},
        {"%", {}, "%"},
        {"", {1}, ""},
        {"%s", {"%d"}, "%d"},  // an inserted value is not filled again
        {"%%d", {1}, "%d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sprintf_text(c.text, c.values), c.expected);
    }
    // fmt takes its values as separate arguments of mixed types: int and 64-bit integers here, a
    // string and a string_view below.
    EXPECT_EQ(I18n::fmt("%d / %d helps", 2, int64_t{5}), "2 / 5 helps");
    std::string name = "Mira";
    EXPECT_EQ(I18n::fmt("%s: %s", name, std::string_view("hi")), "Mira: hi");
}

// --- The shipped tables ---------------------------------------------------------

Json shipped(const std::string& code) {
    // A file that is missing or does not parse gives an empty object. Loops over such a table
    // would check nothing, which is why the first test below insists that both are filled.
    auto doc = json::decode(slurp(fs::path(TW_SOURCE_DIR) / "assets/i18n" / (code + ".json")));
    return doc && doc->is_object() ? *doc : Json::object();
}

// The placeholders of a text: its {name} tokens (sorted) and its printf
// sequences in order ("%%" is a plain percent sign).
std::string placeholders(const std::string& text) {
    // Sorted, because a translation may need the names in another order, and a multiset, so that a
    // name used twice is counted twice: "{n} of {b}, {n}" gives "{b}{n}{n}".
    std::multiset<std::string> named;
    static const std::regex brace(R"(\{[A-Za-z_]+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), brace), end; it != end; ++it) {
        named.insert(it->str());
    }
    std::string printf_seq;
    // Stops one short of the end so that text[i + 1] exists; a lone percent sign at the very end
    // is not a placeholder.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] != '%') printf_seq += std::string("%") + text[i + 1];
        // Skips the second character of the pair. Without this the second sign of "%%d" would be
        // read as the start of "%d". The order of the sequences is kept because their values are
        // filled by position.
        ++i;
    }
    std::string out;
    for (const auto& n : named) out += n;
    return out + printf_seq;
}

// Keys whose callers fill placeholders, with what each text must hold; every
// other key is used as it stands and must hold none.
const std::map<std::string, std::string>& expected_placeholders() {
    // Values must be written as placeholders() returns them: names sorted as strings with their
    // braces, then the printf sequences. "{now}" comes before "{n}" because "o" sorts before "}".
    static const std::map<std::string, std::string> table = {
        {"city.completed", "{b}{n}"},   {"city.levelShort", "{n}"},
        {"city.level", "{n}"},          {"city.lockedShort", "{n}"},
        {"city.locked", "{now}{n}"},    {"city.upgradeTo", "{n}"},
        {"city.lockedBy", "{b}{now}{n}"}, {"city.lockedShortBy", "{b}{n}"},
        {"city.capReached", "{n}"},     {"city.missing", "{list}"},
        {"city.enoughIn", "{t}"},       {"city.noIncome", "{r}"},
        {"city.busyWith", "{b}{t}"},
        {"city.perHour", "{n}"},        {"season.week", "{n}"},
        {"tutorial.done", "{name}"},    {"alliance.members_count", "%d%d"},
        {"alliance.help_all", "%d"},    {"alliance.helps_count", "%d%d"},
        {"alliance.helped_n", "%d"},    {"events.season", "%d"},
        {"events.week", "%d%d"},        {"events.next_teaser", "%s"},
        {"shop.dynasty_level", "%d%s"}, {"about.version", "{v}"},
        {"net.serverError", "{n}"},     {"net.refused", "{n}"},
        {"notice.built", "{b}"},        {"notice.trained", "{n}{troop}"},
        {"notice.seasonWeek", "{n}"},   {"notice.citadelWeek", "{n}"},
        {"notice.seasonStart", "{n}"},  {"notice.marchArrived", "{target}"},
        {"notice.upgraded", "{b}{n}"},  {"recovery.validFor", "{time}"},
    };
    return table;
}

TEST(I18nTables, BothParseAndHoldTheSameKeysWithTextValues) {
    Json en = shipped("en"), ro = shipped("ro");
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(ro.empty());
    // Together with the loop below this proves the two key sets equal. The string test comes
    // first, since reading text from another type would throw.
    for (const auto& [key, value] : en.items()) {
        EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << "en: " << key;
        EXPECT_TRUE(ro.contains(key)) << "missing in ro: " << key;
    }
    for (const auto& [key, value] : ro.items()) {
        EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << "ro: " << key;
        EXPECT_TRUE(en.contains(key)) << "missing in en: " << key;
    }
}

// Sorted by key, two-space indented: a new key lands in one obvious place and
// the two tables stay easy to compare line by line.
TEST(I18nTables, FilesAreSortedAndIndented) {
    for (const char* code : {"en", "ro"}) {
        std::string text =
            slurp(fs::path(TW_SOURCE_DIR) / "assets/i18n" / (std::string(code) + ".json"));
        // Parses the table, writes it out again and compares the bytes, so a key out of order,
        // other spacing or a missing final line break fails. A key given twice fails too, because
        // the parsed table holds it once.
        EXPECT_EQ(text, shipped(code).dump(2) + "\n") << code;
    }
}

TEST(I18nTables, EachTextHoldsThePlaceholdersItsKeyNeeds) {
    const auto& expected = expected_placeholders();
    for (const char* code : {"en", "ro"}) {
        Json table = shipped(code);
        for (const auto& [key, value] : table.items()) {
            auto it = expected.find(key);
            // A key that is not listed must hold no placeholder, so forgetting to list a new one
            // fails here.
            std::string want = it == expected.end() ? "" : it->second;
            EXPECT_EQ(placeholders(json::text_of(value)), want) << code << ": " << key;
        }
    }
    Json en = shipped("en");
    // The other direction: an entry for a key that has since been removed or renamed is reported
    // as well.
    for (const auto& [key, want] : expected) EXPECT_TRUE(en.contains(key)) << key;
}

TEST(I18nTables, RomanianUsesCommaBelowLetters) {
    Json ro = shipped("ro");
    // ş ţ Ş Ţ (cedilla) instead of ș ț Ș Ț (comma below).
    for (const char* cedilla : {"\u015F", "\u0163", "\u015E", "\u0162"}) {
        for (const auto& [key, value] : ro.items()) {
            // Searches for the letter's UTF-8 bytes, so no decoding is needed.
            EXPECT_EQ(json::text_of(value).find(cedilla), std::string::npos) << key;
        }
    }
}

// The five tab labels share a phone's width: at most ten characters each.
TEST(I18nTables, TabLabelsFitTheTabBar) {
    auto code_points = [](const std::string& s) {
        size_t n = 0;
        // Counts the bytes that do not continue a character, those not of the form 10xxxxxx.
        // "Oraș" has five bytes but counts as four.
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    for (const char* code : {"en", "ro"}) {
        Json table = shipped(code);
        for (const char* tab : {"city", "map", "alliance", "events", "shop"}) {
            std::string label = json::str(table, std::string("module.") + tab);
            EXPECT_LE(code_points(label), 10u) << code << ": " << label;
        }
    }
}

// Key families that screens build from a prefix and an id.
TEST(I18nTables, FamiliesBuiltFromPrefixesAreComplete) {
    const std::map<std::string, std::vector<std::string>> families = {
        {"building.",
         {"townHall", "lumberMill", "quarry", "warehouse", "goldMine", "barracks", "walls"}},
        {"troop.", {"spearmen", "cavalry", "archers"}},
        {"resource.", {"wood", "stone", "gold"}},
        {"report.", {"attack", "defense", "camp", "citadel", "scout"}},
        {"alliance.role_", {"leader", "officer", "member"}},
        {"events.kind_", {"barbarian_invasion", "dragon_raid", "siege_week"}},
        {"shop.perk_",
         {"scheduledQueue", "detailedReports", "notifications", "cosmetics", "allianceTools"}},
        {"module.", {"city", "map", "alliance", "events", "shop", "battle"}},
    };
    Json en = shipped("en");
    // Checking English is enough, because another test holds the Romanian table to the same keys.
    for (const auto& [prefix, ids] : families) {
        for (const auto& id : ids) EXPECT_TRUE(en.contains(prefix + id)) << prefix + id;
    }
}

// The rules document names buildings and troops by key and lists the perks
// that the shop shows.
TEST(I18nTables, KeysNamedByTheRulesDocumentExist) {
    auto rules = json::decode(slurp(fs::path(TW_SOURCE_DIR) / "data/game.json"));
    ASSERT_TRUE(rules) << "data/game.json does not parse";
    Json en = shipped("en");
    for (const char* section : {"buildings", "troops"}) {
        Json defs = json::object(*rules, section);
        for (const auto& [id, def] : defs.items()) {
            std::string key = json::str(def, "nameKey");
            // A definition without a nameKey is passed over here; for buildings the test of the
            // shipped game data demands one.
            if (!key.empty()) {
                EXPECT_TRUE(en.contains(key)) << key;
            }
        }
    }
    Json crown = json::object(json::object(*rules, "subscription"), "crown");
    for (const auto& perk : json::list(crown, "perks")) {
        std::string key = "shop.perk_" + json::text_of(perk);
        EXPECT_TRUE(en.contains(key)) << key;
    }
}

// Every key that the client's code names must have an English text. Keys are
// recognised as quoted literals with a known screen prefix, or as literals
// passed straight to a lookup. Prefixes that the code completes at run time
// ("events.kind_", "building.") are covered by the family test above.
TEST(I18nTables, EveryKeyTheCodeAsksForExists) {
    Json en = shipped("en");
    // The raw string has the delimiter "re" because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    static const std::regex known(
        R"re("((?:city|map|net|app|module|season|name|settings|tutorial|battle|common|alliance|events|shop|building|troop|resource|report|notice)\.[A-Za-z_]+)")re");
    // Catches keys whose prefix is not in the list above. The word boundary keeps out calls that
    // merely end in "t", such as get("...").
    static const std::regex call(R"re(\b(?:t|tf|tr)\(\s*"([a-z][A-Za-z]*\.[A-Za-z_]+)")re");
    // File names such as "map.json" have the shape of a key and are skipped by their ending.
    static const std::regex file_like(R"(\.(json|png|ogg|ttf|txt|svg|wav|tres|tscn)$)");
    size_t scanned = 0;
    for (const char* dir : {"core", "main", "modules", "ui", "anim"}) {
        fs::path base = fs::path(TW_SOURCE_DIR) / dir;
        // A directory that does not exist is skipped; the count at the end catches the case where
        // none was found.
        if (!fs::is_directory(base)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            ++scanned;
            std::string src = slurp(entry.path());
            // A key matched by both patterns is simply checked twice.
            for (const auto* re : {&known, &call}) {
                for (std::sregex_iterator it(src.begin(), src.end(), *re), end; it != end; ++it) {
                    std::string key = (*it)[1].str();
                    // A trailing underscore marks a prefix such as "events.kind_". A prefix ending
                    // in the dot does not match at all, since both patterns want a letter or
                    // underscore after it.
                    if (key.back() == '_' || std::regex_search(key, file_like)) continue;
                    EXPECT_TRUE(en.contains(key)) << key << " named in " << entry.path();
                }
            }
        }
    }
    EXPECT_GT(scanned, 0u);  // the scan looked at the code at all
}

}  // namespace
}  // namespace tw
