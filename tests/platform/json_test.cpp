/*
 * Checks the JSON wrapper from two sides: readers that take a value and a key and fall back to the
 * caller's default, and a decoder that returns an empty optional for text it refuses. Most reader
 * tests are tables of text and expected result; a small helper decodes each text and the readers
 * are then asked about the value. Tests that expect a refusal call the decoder directly. The last
 * test decodes a directory of sample files and takes the expected verdict from each file name's
 * prefix.
 */
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tw {
namespace {

// A failed decode is recorded as a test failure without ending the test; the caller then carries
// on with a default Json, so it needs no check of its own.
Json parsed(std::string_view text) {
    auto v = json::decode(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Json());
}

// --- Readers: a missing, null or wrong-kind field is absent ----------------------

TEST(JsonReaders, AbsentNullAndWrongKindGiveTheDefault) {
    const Json doc = parsed(R"({"s":"x","n":2.5,"b":true,"o":{"k":1},"l":[1],"z":null})");
    // The typed readers are tried on every key, so each meets one field of its own kind and six
    // that must give the default.
    const std::vector<std::string> keys = {"missing", "z", "s", "n", "b", "o", "l"};
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json::str(doc, key, "def"), key == "s" ? "x" : "def");
        EXPECT_EQ(json::real(doc, key, -1.0), key == "n" ? 2.5 : -1.0);
        // A real is accepted here and loses its fraction: 2.5 reads as 2, not as the default -7.
        EXPECT_EQ(json::integer(doc, key, -7), key == "n" ? 2 : -7);
        EXPECT_EQ(json::boolean(doc, key, false), key == "b");
        EXPECT_EQ(json::object(doc, key), key == "o" ? doc["o"] : Json::object());
        EXPECT_EQ(json::list(doc, key), key == "l" ? doc["l"] : Json::array());
        // A field that is present but null counts as not there, so "z" gives the same answer as
        // "missing".
        EXPECT_EQ(json::has(doc, key), key != "missing" && key != "z");
    }
    // A value that is not an object has no fields at all.
    for (const char* text : {"[1,2]", "\"s\"", "3", "null", "true"}) {
        EXPECT_EQ(json::str(parsed(text), "s", "d"), "d") << text;
        // "0" would be a usable index into [1,2]; a field lookup must not turn into array
        // indexing.
        EXPECT_EQ(json::field(parsed(text), "0"), nullptr) << text;
    }
}

TEST(JsonReaders, WholeNumbersTruncateTowardZeroAndOutOfRangeIsAbsent) {
    struct Case {
        const char* text;
        std::optional<int64_t> want;
    };
    // The limits sit side by side: 9223372036854775807 is the largest int64 and reads as itself,
    // one more is absent. Among the reals, 9.2e18 lies below that limit and 9.3e18 above it. Text
    // is not converted, so "5" in quotes is absent too.
    const Case cases[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"-0.5", 0},
        {"1e3", 1000},
        {"7", 7},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},  // beyond int64 as an unsigned integer
        {"18446744073709551615", std::nullopt},
        {"9.3e18", std::nullopt},  // beyond int64 as a real
        {"-9.3e18", std::nullopt},
        {"9.2e18", static_cast<int64_t>(9.2e18)},
        {"1e300", std::nullopt},
        {"\"5\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        Json v = parsed(c.text);
        EXPECT_EQ(json::as_integer(v), c.want) << c.text;
        Json obj = {{"k", v}};
        // The same rule seen through the keyed reader, where 42 takes the place of an absent
        // value.
        EXPECT_EQ(json::integer(obj, "k", 42), c.want.value_or(42)) << c.text;
    }
    // A real too large for a double never reads as a number (the parser
    // rejects the document; were it accepted, the reader must not see inf).
    auto huge = json::decode("[1e999]");
    // Passes for either outcome: if decoding failed, the && stops before the element is touched.
    EXPECT_FALSE(huge && json::as_real((*huge)[0]).has_value());
}

TEST(JsonReaders, NumbersFromOutsideAreClampedToTheirRange) {
    struct Case {
        const char* text;
        int64_t want_int;
        double want_real;
    };
    // Range 0..25, default 3 (outside the range on purpose: defaults are not clamped).
    const Case cases[] = {
        {"7", 7, 7},       {"80", 25, 25},   {"-4", 0, 0},       {"2.9", 2, 2.9},
        {"1e300", 25, 25}, {"-1e300", 0, 0}, {"9.3e18", 25, 25}, {"\"9\"", -1, -1},
        {"null", -1, -1},  {"true", -1, -1}, {"[]", -1, -1},
    };
    for (const auto& c : cases) {
        Json obj = {{"k", parsed(c.text)}};
        // A number beyond the range moves to the nearest end, so 1e300 gives 25 here although the
        // plain integer reader calls it absent. Values that are not numbers give the default -1
        // unchanged. The fraction goes only in the integer form: 2.9 reads as 2 here and stays 2.9
        // below.
        EXPECT_EQ(json::integer_in(obj, "k", 0, 25, -1), c.want_int) << c.text;
        EXPECT_DOUBLE_EQ(json::real_in(obj, "k", 0, 25, -1), c.want_real) << c.text;
    }
    EXPECT_EQ(json::integer_in(Json::object(), "k", 0, 25, -1), -1);
}

TEST(JsonReaders, TextOfEveryKind) {
    struct Case {
        const char* text;
        const char* want;
    };
    // A string loses its quotes only at the top level; inside an array it keeps them. Whole reals
    // drop the ".0", null becomes empty text, and containers come out compact.
    const Case cases[] = {
        {"\"plain\"", "plain"},
        {"3", "3"},
        {"3.0", "3"},
        {"-2.0", "-2"},
        {"2.5", "2.5"},
        {"true", "true"},
        {"false", "false"},
        {"null", ""},
        {"[1,\"a\"]", "[1,\"a\"]"},
        {R"({"a": {"b": 1}})", R"({"a":{"b":1}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::text_of(parsed(c.text)), c.want) << c.text;
}

TEST(JsonEncode, CompactAndSafeWithInvalidUtf8) {
    EXPECT_EQ(json::encode(parsed(R"({ "a" : [ 1 , 2 ] })")), R"({"a":[1,2]})");
    // Built directly, because the decoder would refuse the byte 0xff. Encoding must neither throw
    // nor write text that the decoder rejects; how the bad byte is written is left open.
    Json bad = std::string("\xff ok");
    std::string out;
    EXPECT_NO_THROW(out = json::encode(bad));
    EXPECT_TRUE(json::decode(out).has_value());
}

// --- Decode against hostile input ------------------------------------------------

TEST(JsonDecode, NestingLimit) {
    // A depth of 3 gives [[[]]], so the two checks below sit exactly on the limit and one past it.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::decode(nested(json::MAX_DEPTH)).has_value());
    EXPECT_FALSE(json::decode(nested(json::MAX_DEPTH + 1)).has_value());
    // A parser that recursed once per bracket could run out of stack here, so getting an answer at
    // all is part of the test.
    EXPECT_FALSE(json::decode(std::string(100000, '[') + std::string(100000, ']')).has_value());
    EXPECT_FALSE(json::decode(std::string(100000, '{')).has_value());
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    std::string in_string = "[\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"]";
    // None of these brackets is closed. A depth scan that took the escaped quote for the end of
    // the string would count the 200 braces after it.
    EXPECT_TRUE(json::decode(in_string).has_value());
}

TEST(JsonDecode, InvalidUtf8AndRawNulAreRejected) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs: as a plain C string, "123\0" would end at the NUL and
    // look like a valid 123. The UTF-8 cases include an overlong form (c0 af), an encoded
    // surrogate (ed a0 80) and a three-byte sequence cut short (e2 82).
    for (const std::string& text :
         {"\"\xff\""s, "\"\xc0\xaf\""s, "\"\xed\xa0\x80\""s, "{\"a\xfe\":1}"s, "\"\xe2\x82\""s,
          "123\0"s, "[1]\0"s, "\"a\0b\""s}) {
        EXPECT_FALSE(json::decode(text).has_value()) << testing::PrintToString(text);
    }
    // Valid sequences of two, three and four bytes must still pass.
    EXPECT_TRUE(json::decode("\"\xc8\x99\xe2\x86\xbb\xf0\x9f\x98\x80\"").has_value());
}

// Binary mode hands the bytes over unchanged. A file that cannot be opened gives nullopt, while an
// empty one gives an empty string, which is an input worth testing.
std::optional<std::string> slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(JsonDecode, JsonTestSuite) {
    const std::filesystem::path dir =
        std::filesystem::path(TW_SOURCE_DIR) / "tests/data/JSONTestSuite/test_parsing";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int accepted = 0, rejected = 0, either = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        auto text = slurp(entry.path());
        ASSERT_TRUE(text) << name;
        // Decoded before the prefix is looked at, so the files with an open verdict are exercised
        // as well.
        bool ok = json::decode(*text).has_value();
        if (name.starts_with("y_")) {
            EXPECT_TRUE(ok) << name << " must be accepted";
            ++accepted;
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(ok) << name << " must be rejected";
            ++rejected;
        } else if (name.starts_with("i_")) {
            ++either;  // either answer, as long as it comes without a crash
        }
    }
    // The suite itself: a copy that lost files would pass vacuously.
    EXPECT_EQ(accepted, 95);
    EXPECT_EQ(rejected, 188);
    EXPECT_EQ(either, 35);
}

}  // namespace
}  // namespace tw
