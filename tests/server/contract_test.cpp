// The shape of every document the client reads: for each one a table of the
// fields it relies on and their JSON kinds, so that a renamed or re-typed
// field fails here rather than as a blank on the player's screen.

#include <string>
#include <string_view>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Asks a running server for its documents and compares each answer with a table of dotted paths
// and JSON kinds. A test first plays the game far enough that the lists it checks have entries,
// then hands the answer to expect_shape, or a list from it to expect_each; both rest on at_path to
// find a value and has_kind to judge it. A mismatch in a field is recorded without ending the
// test, so one run names every bad field. Fields that a table leaves out go unnoticed, so the
// server may add new ones freely. The tests share the player that SetUp logs in and the helpers
// that raid a camp and found an alliance.
enum class Kind { Text, Integer, Number, Bool, Object, List, TextOrNull, IntegerOrNull };

// The words complete "should be ..." in the message of expect_shape, so they name JSON kinds as a
// reader of the failure would.
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Text:
            return "text";
        case Kind::Integer:
            return "whole number";
        case Kind::Number:
            return "number";
        case Kind::Bool:
            return "true or false";
        case Kind::Object:
            return "object";
        case Kind::List:
            return "list";
        case Kind::TextOrNull:
            return "text or null";
        case Kind::IntegerOrNull:
            return "whole number or null";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point out a kind added without its
    // words.
    return "?";
}

// Judges how the parser stored the value, not what it is worth: 5 is an Integer and also a Number,
// while 5.0 is stored as floating point and passes as Number alone.
bool has_kind(const Json& v, Kind k) {
    switch (k) {
        case Kind::Text:
            return v.is_string();
        case Kind::Integer:
            return v.is_number_integer();
        case Kind::Number:
            return v.is_number();
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Object:
            return v.is_object();
        case Kind::List:
            return v.is_array();
        case Kind::TextOrNull:
            // Null passes here, but an absent key does not: expect_shape reports a missing field
            // before it asks for the kind.
            return v.is_string() || v.is_null();
        case Kind::IntegerOrNull:
            return v.is_number_integer() || v.is_null();
    }
    return false;
}

// A field by its dotted path ("player.dynasty.level"); null stays null,
// absent is nullptr.
const Json* at_path(const Json& doc, std::string_view path) {
    // Walks by pointer and copies nothing, so the result points into doc and must not outlive it.
    // "player.dynasty.level" takes three passes, with the dot at 6, then at 7, then not found.
    const Json* cur = &doc;
    for (;;) {
        size_t dot = path.find('.');
        // A path that leads through a text, a list or null counts as missing: "active.id" gives
        // nullptr when "active" is null.
        if (!cur->is_object()) return nullptr;
        // For the last key dot is npos, and substr(0, npos) takes all that is left of the path.
        auto it = cur->find(std::string(path.substr(0, dot)));
        if (it == cur->end()) return nullptr;
        cur = &*it;
        // Must stand before the prefix is removed: npos + 1 wraps around to 0, so the path would
        // stay as it is and the last key would be looked up again inside its own value.
        if (dot == std::string_view::npos) return cur;
        path.remove_prefix(dot + 1);
    }
}

// One row of a table. The path is an owned string because prefixed builds new paths that no
// literal holds.
struct Field {
    std::string path;
    Kind kind;
};
using Shape = std::vector<Field>;

// Uses ADD_FAILURE, which lets the loop go on to the remaining fields. The text in what is the
// only hint at which document or list a message belongs to.
void expect_shape(const Json& doc, const Shape& shape, const std::string& what) {
    for (const Field& f : shape) {
        const Json* v = at_path(doc, f.path);
        // A missing field prints the whole document, so that a new name for it can be spotted
        // there; a wrong kind prints just the value.
        if (!v) {
            ADD_FAILURE() << what << ": " << f.path << " is missing in " << doc.dump();
        } else if (!has_kind(*v, f.kind)) {
            ADD_FAILURE() << what << ": " << f.path << " should be " << kind_name(f.kind) << ", is "
                          << v->dump();
        }
    }
}

// Every entry of a list that must not be empty (an empty one would prove
// nothing about its entries).
void expect_each(const Json& list, const Shape& shape, const std::string& what) {
    // ASSERT_TRUE returns from this helper and not from the test that called it, so the test fails
    // but still runs its later checks.
    ASSERT_TRUE(list.is_array() && !list.empty())
        << what << " should be a list with entries: " << list.dump();
    for (const Json& entry : list) expect_shape(entry, shape, what);
}

// Number lets an amount be whole or fractional, whereas the troop counts below must be whole. Both
// tables hold bare names, which prefixed puts under the object they appear in.
const Shape RESOURCES_SHAPE = {
    {"wood", Kind::Number}, {"stone", Kind::Number}, {"gold", Kind::Number}};
const Shape TROOPS_SHAPE = {
    {"spearmen", Kind::Integer}, {"cavalry", Kind::Integer}, {"archers", Kind::Integer}};

// Moves a table one level down: "wood" with the prefix "city.resources" becomes
// "city.resources.wood". The dot is added here, so a prefix is passed without one.
Shape prefixed(const std::string& prefix, const Shape& shape) {
    Shape out;
    for (const Field& f : shape) out.push_back({prefix + "." + f.path, f.kind});
    return out;
}

// Takes a by value, so the shared tables passed in stay unchanged. Rows are appended without
// looking for repeats; a path given twice would be checked twice.
Shape join(Shape a, const Shape& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ContractTest : public ServerFixture {
  protected:
    // The server has to be up before the login, which is itself a request to it.
    void SetUp() override {
        start();
        me = login("contract-me", "Contract");
    }

    // The whole world, as one map answer.
    Json world() { return json::list(get("/map?x=25&y=25&r=50", me).json, "tiles"); }
    // Skips the player's own entries, so asking for a city never finds the one the player lives
    // in. The entry is returned as a copy, because the list it comes from ends with the loop; with
    // no match the result is null.
    Json first_of(const std::string& kind) {
        for (const Json& e : world())
            if (json::str(e, "kind") == kind && !json::boolean(e, "own")) return e;
        return Json();
    }
    // Sends the player's spearmen against the camp and lets the battle be
    // fought; the march is then on its way home.
    void raid_a_camp(int64_t spearmen = 400) {
        // The spearmen have to be in the city before the attack that sends them all.
        give_troops(me, spearmen, 0, 0);
        Json camp = first_of("camp");
        ClientResponse r =
            post("/attack",
                 {{"targetType", "camp"},
                  {"targetId", json::str(camp, "id")},
                  {"troops", {{"spearmen", spearmen}, {"cavalry", 0}, {"archers", 0}}}},
                 me);
        // Ends this helper alone when the attack is refused: time then stays where it is, and the
        // calling test goes on with its failure recorded.
        ASSERT_EQ(r.status, 200) << r.body;
        // Timestamps are in milliseconds and advance takes seconds; dividing by 1000.0 keeps the
        // fraction, so 90500 ms becomes 90.5 s. Time stops at the arrival and not at the return,
        // which keeps the march in the state document.
        advance(static_cast<double>(json::integer(r.json, "arrivesAt") - now_ms()) / 1000.0);
    }
    // Makes the player a member, which the alliance, chat and ranking checks need. The search in
    // AllianceSummaries relies on the name given here.
    void found_alliance() {
        ASSERT_EQ(post("/alliances", {{"name", "Contract Keepers"}, {"tag", "CK"}}, me).status,
                  200);
    }

    Player me;
};

TEST_F(ContractTest, GuestLogin) {
    // Sent with http_request, since there is no token yet and the raw login answer is what the
    // check is about. Paths here carry the /api prefix that the get and post helpers are called
    // without.
    ClientResponse r =
        http_request(port(), "POST", "/api/auth/guest", R"({"deviceId": "contract-new-device"})");
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json, {{"token", Kind::Text}, {"playerId", Kind::Text}}, "login");
}

TEST_F(ContractTest, StateDocument) {
    // A city with something of everything: a march on its way home, a
    // construction and a training batch.
    raid_a_camp();
    found_alliance();
    // The barracks and the resources are in place before the two orders below, so that neither is
    // refused for want of them.
    set_levels(me, {{"barracks", 1}});
    give_resources(me, 1900, 1900, 1900);
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, me).status, 200);
    ASSERT_EQ(post("/city/train", {{"troop", "spearmen"}, {"count", 5}}, me).status, 200);

    // Read once, after all the orders, so that every check below looks at the same snapshot.
    Json s = state(me);
    // The joins add up to 26 paths: 17 written out, three each for resources and production, and
    // three for troops. A List row says nothing about entries, so the three lists are checked
    // again one by one below.
    expect_shape(s,
                 join(join({{"serverTime", Kind::Integer},
                            {"unreadReports", Kind::Integer},
                            {"marches", Kind::List},
                            {"player.id", Kind::Text},
                            {"player.name", Kind::Text},
                            {"player.allianceId", Kind::TextOrNull},
                            {"player.allianceTag", Kind::TextOrNull},
                            {"player.shieldUntil", Kind::IntegerOrNull},
                            {"player.tutorialStep", Kind::Integer},
                            {"player.dynasty.level", Kind::Integer},
                            {"player.dynasty.title", Kind::Text},
                            {"city.x", Kind::Integer},
                            {"city.y", Kind::Integer},
                            {"city.resourcesAt", Kind::Integer},
                            {"city.capacity", Kind::Number},
                            {"city.buildings", Kind::List},
                            {"city.trainingQueue", Kind::List}},
                           join(prefixed("city.resources", RESOURCES_SHAPE),
                                prefixed("city.production", RESOURCES_SHAPE))),
                      prefixed("city.troops", TROOPS_SHAPE)),
                 "state");
    // A member's alliance fields are texts, not null.
    expect_shape(s, {{"player.allianceId", Kind::Text}, {"player.allianceTag", Kind::Text}},
                 "state of a member");

    Json city = json::object(s, "city");
    expect_each(
        json::list(city, "buildings"),
        {{"type", Kind::Text}, {"level", Kind::Integer}, {"upgradeEndsAt", Kind::IntegerOrNull}},
        "building");
    // The shapes do not count entries, so a building left out or added would pass them; this exact
    // number catches it.
    EXPECT_EQ(json::list(city, "buildings").size(), 7u);
    expect_each(json::list(city, "trainingQueue"),
                {{"troop", Kind::Text}, {"count", Kind::Integer}}, "training batch");
    // The entry is the march from raid_a_camp: its battle is over, but it has not yet returned.
    expect_each(json::list(s, "marches"),
                {{"id", Kind::Text},
                 {"targetId", Kind::Text},
                 {"x", Kind::Integer},
                 {"y", Kind::Integer},
                 {"arrivesAt", Kind::Integer},
                 {"returnsAt", Kind::Integer}},
                "march");
}

TEST_F(ContractTest, MapDocumentAndAttackAnswers) {
    // Comes before the map is read, since the player's own city must show its alliance's tag as a
    // text.
    found_alliance();
    ClientResponse r = get("/map?x=25&y=25&r=50", me);
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json, {{"tiles", Kind::List}}, "map");

    // The fields shared by all four sorts of entry checked below; each check joins on what its own
    // sort adds.
    const Shape entity = {{"x", Kind::Integer},
                          {"y", Kind::Integer},
                          {"kind", Kind::Text},
                          {"id", Kind::Text},
                          {"name", Kind::Text}};
    // These start as null. A sort the map does not contain stays null, and expect_shape then
    // reports each of its fields as missing, so no separate check for presence is needed.
    Json own, bot, camp, citadel;
    // There is no early exit, so the last match of each sort is the one checked. A city that is
    // neither the player's own nor computer-run is passed over.
    for (const Json& e : json::list(r.json, "tiles")) {
        std::string kind = json::str(e, "kind");
        if (kind == "city" && json::boolean(e, "own")) own = e;
        if (kind == "city" && json::boolean(e, "bot")) bot = e;
        if (kind == "camp") camp = e;
        if (kind == "citadel") citadel = e;
    }
    expect_shape(own,
                 join(entity, {{"level", Kind::Integer},
                               {"owner", Kind::Text},
                               {"allianceTag", Kind::Text},
                               {"bot", Kind::Bool}}),
                 "own city");
    expect_shape(
        bot,
        join(entity, {{"level", Kind::Integer}, {"power", Kind::Integer}, {"bot", Kind::Bool}}),
        "computer city");
    expect_shape(camp, join(entity, {{"level", Kind::Integer}}), "camp");
    expect_shape(citadel, join(entity, {{"locked", Kind::Bool}}), "citadel");

    // The attack's answers: success, and a refusal the picker can show.
    give_troops(me, 5, 0, 0);
    ClientResponse sent = post("/attack",
                               {{"targetType", "camp"},
                                {"targetId", json::str(camp, "id")},
                                {"troops", {{"spearmen", 5}, {"cavalry", 0}, {"archers", 0}}}},
                               me);
    // EXPECT and not ASSERT, so the refusal below is still checked when this attack fails.
    EXPECT_EQ(sent.status, 200) << sent.body;
    ClientResponse refused = post("/attack",
                                  {{"targetType", "citadel"},
                                   {"targetId", json::str(citadel, "id")},
                                   {"troops", {{"spearmen", 1}, {"cavalry", 0}, {"archers", 0}}}},
                                  me);
    EXPECT_EQ(refused.status, 409);
    expect_shape(refused.json, {{"error", Kind::Text}}, "refused attack");
}

// Ten paths, used for the rows of the list and for the single report alike. It must stay below
// RESOURCES_SHAPE: objects at namespace scope are initialized in the order of their definition,
// and this one reads that table.
const Shape REPORT_SUMMARY = join({{"id", Kind::Text},
                                   {"win", Kind::Bool},
                                   {"kind", Kind::Text},
                                   {"targetName", Kind::Text},
                                   {"attacker.name", Kind::Text},
                                   {"defender.name", Kind::Text},
                                   {"read", Kind::Bool}},
                                  prefixed("loot", RESOURCES_SHAPE));

TEST_F(ContractTest, ReportRows) {
    raid_a_camp();
    ClientResponse r = get("/reports", me);
    ASSERT_EQ(r.status, 200);
    expect_each(json::list(r.json, "reports"), REPORT_SUMMARY, "report row");
}

TEST_F(ContractTest, BattleReportDocument) {
    raid_a_camp();
    // The id comes from the row in the list, so the test also shows that a listed id opens its
    // report.
    std::string id = json::str(json::list(get("/reports", me).json, "reports")[0], "id");
    ClientResponse r = get("/reports/" + id, me);
    ASSERT_EQ(r.status, 200);
    // The summary's ten paths plus the rounds and three troop counts for each side make 17, so the
    // full report must repeat everything its row said.
    expect_shape(r.json,
                 join(join(REPORT_SUMMARY, {{"rounds", Kind::List}}),
                      join(prefixed("attacker.troops", TROOPS_SHAPE),
                           prefixed("defender.troops", TROOPS_SHAPE))),
                 "battle report");
    expect_each(json::list(r.json, "rounds"),
                {{"attackerRemaining", Kind::Integer},
                 {"defenderRemaining", Kind::Integer},
                 {"attackerLosses", Kind::Integer},
                 {"defenderLosses", Kind::Integer}},
                "battle round");
}

TEST_F(ContractTest, AllianceSummaries) {
    found_alliance();
    // The search text is a lower-case piece of "Contract Keepers", the name given by
    // found_alliance.
    ClientResponse r = get("/alliances?q=keep", me);
    ASSERT_EQ(r.status, 200);
    expect_each(json::list(r.json, "alliances"),
                {{"id", Kind::Text},
                 {"name", Kind::Text},
                 {"tag", Kind::Text},
                 {"bannerColor", Kind::Text},
                 {"emblem", Kind::Text},
                 {"memberCount", Kind::Integer}},
                "alliance summary");
}

TEST_F(ContractTest, AllianceDocument) {
    found_alliance();
    // A second member, so that the alliance can be read by someone other than the player who asks
    // for help. The trailing underscore is needed because friend is a C++ keyword.
    Player friend_ = login("contract-friend");
    ASSERT_EQ(
        post("/alliances/" + json::str(json::object(state(me), "player"), "allianceId") + "/join",
             Json::object(), friend_)
            .status,
        200);
    // The construction is started first, because the help request after it names that building.
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, me).status, 200);
    ASSERT_EQ(post("/alliance/help-request", {{"building", "lumberMill"}}, me).status, 200);

    ClientResponse r = get("/alliance", friend_);
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json,
                 {{"name", Kind::Text},
                  {"tag", Kind::Text},
                  {"bannerColor", Kind::Text},
                  {"emblem", Kind::Text},
                  {"members", Kind::List},
                  {"helpRequests", Kind::List}},
                 "alliance");
    expect_each(json::list(r.json, "members"),
                {{"name", Kind::Text}, {"role", Kind::Text}, {"power", Kind::Integer}}, "member");
    expect_each(json::list(r.json, "helpRequests"),
                {{"id", Kind::Text},
                 {"playerId", Kind::Text},
                 {"playerName", Kind::Text},
                 {"building", Kind::Text},
                 {"level", Kind::Integer},
                 {"helpsReceived", Kind::Integer},
                 {"helpsMax", Kind::Integer},
                 {"helpedByMe", Kind::Bool}},
                "help request");
}

TEST_F(ContractTest, ChatMessages) {
    // The chat belongs to an alliance, so the player needs one before writing.
    found_alliance();
    ASSERT_EQ(post("/alliance/chat", {{"text", "hold the ford"}}, me).status, 200);
    ClientResponse r = get("/alliance/chat?after=0", me);
    ASSERT_EQ(r.status, 200);
    expect_each(json::list(r.json, "messages"),
                {{"id", Kind::Text},
                 {"ts", Kind::Integer},
                 {"playerId", Kind::Text},
                 {"playerName", Kind::Text},
                 {"text", Kind::Text}},
                "chat message");
}

TEST_F(ContractTest, EventsDocument) {
    // The world starts with an invasion running; a raid scores for the
    // alliance, so that its ranking has an entry.
    found_alliance();
    raid_a_camp();
    ClientResponse r = get("/events", me);
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json,
                 {{"active.id", Kind::Text},
                  {"active.wave", Kind::Integer},
                  {"active.totalWaves", Kind::Integer},
                  {"active.endsAt", Kind::Integer},
                  {"active.allianceScore", Kind::Integer},
                  {"active.leaderboard", Kind::List}},
                 "running event");
    expect_each(json::list(json::object(r.json, "active"), "leaderboard"),
                {{"name", Kind::Text}, {"score", Kind::Integer}}, "event ranking");

    // Between invasions the next one is announced.
    advance(
        static_cast<double>(json::integer(json::object(r.json, "active"), "endsAt") - now_ms()) /
            1000.0 +
        1);
    // The clock now stands one second past endsAt, which keeps the check clear of the exact moment
    // at which the invasion ends.
    r = get("/events", me);
    EXPECT_TRUE(json::field(r.json, "active") == nullptr) << r.body;
    expect_shape(r.json, {{"next.kind", Kind::Text}, {"next.startsAt", Kind::Integer}},
                 "next event");
}

TEST_F(ContractTest, SeasonDocument) {
    ClientResponse r = get("/season", me);
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json, {{"week", Kind::Integer}, {"number", Kind::Integer}}, "season");
}

TEST_F(ContractTest, Leaderboards) {
    found_alliance();
    // The same word is the query's value and the key of the list in the answer: kind=players is
    // answered under "players". The alliance founded above gives the second list an entry.
    for (const char* kind : {"players", "alliances"}) {
        ClientResponse r = get(std::string("/leaderboard?kind=") + kind, me);
        ASSERT_EQ(r.status, 200);
        expect_each(json::list(r.json, kind), {{"name", Kind::Text}, {"score", Kind::Integer}},
                    std::string(kind) + " leaderboard");
    }
}

TEST_F(ContractTest, ShopDocument) {
    ClientResponse r = get("/shop", me);
    ASSERT_EQ(r.status, 200);
    expect_shape(r.json, {{"crown.priceLabel", Kind::Text}, {"crown.perks", Kind::List}}, "shop");
    // The perks are bare texts, and expect_each looks up named fields inside objects, so the
    // entries are checked directly.
    for (const Json& perk : json::list(json::object(r.json, "crown"), "perks"))
        EXPECT_TRUE(perk.is_string()) << perk.dump();
}

}  // namespace
}  // namespace tw::server::test
