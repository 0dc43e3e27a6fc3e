// Alliances: search, founding, joining, leaving, the alliance document and
// help with constructions.

#include "core/formulas.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Starts a server whose alliances hold three members, few enough to fill one with a handful of
// logins, and wraps the alliance requests. Tests that need other limits set their own rules and
// start again.
class AllianceTest : public ServerFixture {
  protected:
    void SetUp() override {
        // The rules are set before start, so the server comes up with them.
        use_rules([](Json& r) { r["alliance"]["maxMembers"] = 3; });
        start();
    }
    // Returns the response unjudged, for tests that expect a refusal. The colour and emblem are
    // fixed, valid values, so only the name, the tag or the player can be the reason for one.
    ClientResponse create(const Player& p, const std::string& name, const std::string& tag) {
        return post("/alliances",
                    {{"name", name}, {"tag", tag}, {"bannerColor", "c0392b"}, {"emblem", "crown"}},
                    p);
    }
    // A failure is recorded but does not stop the test, so the returned id may be of no use after
    // one.
    std::string create_ok(const Player& p, const std::string& name, const std::string& tag) {
        ClientResponse r = create(p, name, tag);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::str(r.json, "id");
    }
    // q goes into the address as it is; callers have to percent-encode special characters
    // themselves.
    Json search(const Player& p, const std::string& q) {
        return json::list(get("/alliances?q=" + q, p).json, "alliances");
    }
    Json alliance(const Player& p) { return get("/alliance", p).json; }
};

TEST_F(AllianceTest, CreatingChecksNameTagColourAndEmblem) {
    Player p = login("founder");
    // The bodies vary the lengths and characters of name and tag, the colour and the emblem, and
    // include a number in place of text and a missing name. All are sent by the same player.
    struct Case {
        Json body;
        int status;
    } cases[] = {
        {{{"name", "ab"}, {"tag", "AB"}}, 400},
        {{{"name", "   abc   "}, {"tag", "A"}}, 400},
        {{{"name", std::string(25, 'n')}, {"tag", "AB"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "A-B"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "ABCDEF"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "ÄB"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "AB"}, {"bannerColor", "red"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "AB"}, {"bannerColor", "12345"}}, 400},
        {{{"name", "Iron Wolves"}, {"tag", "AB"}, {"emblem", "hammer"}}, 400},
        {{{"name", 5}, {"tag", "AB"}}, 400},
        {{{"tag", "AB"}}, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post("/alliances", c.body, p).status, c.status) << c.body.dump();

    // What is stored differs from what is sent: outer spaces go, the tag becomes upper case, the
    // colour loses its capitals and keeps its leading #. The 200 also shows that none of the
    // refused bodies founded anything, since a member would get 409 here.
    ClientResponse r = post("/alliances",
                            {{"name", "  Iron Wolves "},
                             {"tag", "iw1"},
                             {"bannerColor", "#2980B9"},
                             {"emblem", "tower"}},
                            p);
    ASSERT_EQ(r.status, 200) << r.body;
    Json a = alliance(p);
    EXPECT_EQ(json::str(a, "name"), "Iron Wolves");
    EXPECT_EQ(json::str(a, "tag"), "IW1");
    EXPECT_EQ(json::str(a, "bannerColor"), "#2980b9");
    EXPECT_EQ(json::str(a, "emblem"), "tower");
    Json player = json::object(state(p), "player");
    // The founder is a member at once, and the player's own state carries the id and tag without a
    // call to the alliance route.
    EXPECT_EQ(json::str(player, "allianceId"), json::str(r.json, "id"));
    EXPECT_EQ(json::str(player, "allianceTag"), "IW1");

    // Already a member; and names and tags are unique whatever their case.
    EXPECT_EQ(create(p, "Other Name", "ZZ").status, 409);
    // A second player is needed, because the founder is refused as a member whatever the name.
    Player q = login("second");
    EXPECT_EQ(create(q, "IRON WOLVES", "ZZ").status, 409);
    EXPECT_EQ(create(q, "Other Name", "iw1").status, 409);
    // Refused attempts reserve nothing: this name and this tag were each part of one above and are
    // still free.
    EXPECT_EQ(create(q, "Other Name", "ZZ").status, 200);
}

TEST_F(AllianceTest, SearchMatchesNameOrTagAsPlainText) {
    Player p = login("s1"), q = login("s2"), r = login("s3");
    create_ok(p, "Iron Wolves", "IWO");
    create_ok(q, "Golden 100% Club", "GLD");
    create_ok(r, "Under_Score", "US");
    // An empty query matches every alliance.
    EXPECT_EQ(search(p, "").size(), 3u);
    EXPECT_EQ(search(p, "wOlV").size(), 1u);
    // Only the tag can match here, as the letters g, l and d do not stand together in any of the
    // names.
    EXPECT_EQ(search(p, "gld").size(), 1u);
    EXPECT_EQ(json::str(search(p, "gld")[0], "name"), "Golden 100% Club");
    // Pattern characters mean themselves.
    EXPECT_EQ(search(p, "%25").size(), 1u);
    // As an SQL LIKE pattern the underscore stands for any character and would find all three;
    // taken literally it is in Under_Score alone. The percent sign above works the same way.
    EXPECT_EQ(search(p, "_").size(), 1u);
    // Decoded, this is a quote followed by an SQL statement. It matches nothing as text, and the
    // empty search after it still finds all three alliances.
    EXPECT_EQ(search(p, "%27%3B%20DROP%20TABLE%20alliances%3B--").size(), 0u);
    EXPECT_EQ(search(p, "").size(), 3u);
    Json row = search(p, "IWO")[0];
    EXPECT_EQ(json::integer(row, "memberCount"), 1);
    EXPECT_FALSE(json::str(row, "id").empty());
    EXPECT_FALSE(json::str(row, "bannerColor").empty());
}

TEST_F(AllianceTest, JoinLeaveHandOverAndDissolve) {
    Player leader = login("lead"), strong = login("strong"), weak = login("weak"),
           late = login("late");
    std::string id = create_ok(leader, "Iron Wolves", "IWO");
    // Power orders the member list and picks the next leader, so the 500 troops decide both checks
    // below.
    give_troops(strong, 500, 0, 0);
    state(strong);  // settles and stores the new power
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), strong).status, 200);
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), weak).status, 200);
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), weak).status,
              409);  // already in it
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), late).status, 409);  // full at 3
    EXPECT_EQ(post("/alliances/999/join", Json::object(), late).status, 404);

    Json a = alliance(leader);
    Json members = json::list(a, "members");
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(json::str(members[0], "role"), "member");  // the strongest comes first
    EXPECT_GT(json::integer(members[0], "power"), json::integer(members[1], "power"));
    // Each comparison adds 0 or 1, so the sum proves that there is exactly one leader and not just
    // at least one.
    int leaders = 0;
    for (const Json& m : members) leaders += json::str(m, "role") == "leader";
    EXPECT_EQ(leaders, 1);

    // The leader leaves: the strongest member leads.
    EXPECT_EQ(post("/alliance/leave", Json::object(), leader).status, 200);
    // Every row is checked: strong has gone from member to leader, and nobody else has changed.
    for (const Json& m : json::list(alliance(strong), "members"))
        EXPECT_EQ(json::str(m, "role"), json::str(m, "id") == strong.id ? "leader" : "member");
    EXPECT_TRUE(json::object(state(leader), "player")["allianceId"].is_null());
    // The leader's departure freed a place, so the player refused above as the fourth now fits.
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), late).status, 200);

    for (const Player* m : {&strong, &weak, &late})
        EXPECT_EQ(post("/alliance/leave", Json::object(), *m).status, 200);
    // The last member to leave dissolves the alliance: the search no longer finds it, and its id
    // gives 404 to a player who could otherwise join.
    EXPECT_TRUE(search(leader, "IWO").empty());
    EXPECT_EQ(post("/alliances/" + id + "/join", Json::object(), leader).status, 404);
}

TEST_F(AllianceTest, EveryAllianceRouteRefusesAPlayerOutsideOne) {
    Player p = login("loner");
    struct Case {
        const char* method;
        const char* path;
    } cases[] = {{"GET", "/alliance"},
                 {"POST", "/alliance/leave"},
                 {"GET", "/alliance/chat?after=0"},
                 {"POST", "/alliance/chat"},
                 {"POST", "/alliance/help/1"},
                 {"POST", "/alliance/help-request"}};
    for (const Case& c : cases) {
        // Each route gets a body it could accept, so the refusal comes from the missing membership
        // and not from a malformed request.
        std::string body = std::string(c.path) == "/alliance/chat" ? R"({"text":"hi"})"
                           : std::string(c.path) == "/alliance/help-request"
                               ? R"({"building":"townHall"})"
                               : "{}";
        // The method changes from case to case, so the request is made directly, with the /api
        // prefix and the token supplied here.
        ClientResponse r =
            http_request(port(), c.method, std::string("/api") + c.path, body, p.token);
        // Membership is checked before the help request is looked up: an unknown id would
        // otherwise give 404.
        EXPECT_EQ(r.status, 409) << c.path;
        EXPECT_EQ(json::str(r.json, "error"), "you are not in an alliance") << c.path;
    }
}

TEST_F(AllianceTest, HelpShortensTheConstructionOncePerMember) {
    // The stranger founds an alliance too. Without one the refusal would be the 409 for players
    // outside any alliance, not the 403 for a request that belongs to another.
    Player owner = login("owner"), h1 = login("helper1"), h2 = login("helper2"),
           stranger = login("stranger");
    std::string id = create_ok(owner, "Builders", "BLD");
    for (const Player* m : {&h1, &h2})
        ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), *m).status, 200);
    create_ok(stranger, "Others", "OTH");

    EXPECT_EQ(post("/alliance/help-request", {{"building", "townHall"}}, owner).status,
              409);  // nothing building
    give_resources(owner, 2000, 2000, 2000);
    set_levels(owner, {{"townHall", 4}});  // a construction longer than one help
    ASSERT_EQ(post("/city/build", {{"building", "townHall"}}, owner).status, 200);
    ClientResponse req = post("/alliance/help-request", {{"building", "townHall"}}, owner);
    ASSERT_EQ(req.status, 200) << req.body;
    // A construction has one open request at a time; a second one is a conflict, not a
    // replacement.
    EXPECT_EQ(post("/alliance/help-request", {{"building", "townHall"}}, owner).status, 409);
    std::string rid = json::str(req.json, "id");

    Json requests = json::list(alliance(h1), "helpRequests");
    ASSERT_EQ(requests.size(), 1u);
    Json hr = requests[0];
    EXPECT_EQ(json::str(hr, "playerId"), owner.id);
    EXPECT_EQ(json::str(hr, "building"), "townHall");
    // The level is the one being built, 5, not the 4 the town hall stands at.
    EXPECT_EQ(json::integer(hr, "level"), 5);
    EXPECT_EQ(json::integer(hr, "helpsReceived"), 0);
    EXPECT_EQ(json::integer(hr, "helpsMax"), app_->game().rules().helps_max);
    // The fallback is true, so a missing field fails the check instead of passing as false.
    EXPECT_FALSE(json::boolean(hr, "helpedByMe", true));

    const Rules& rules = app_->game().rules();
    int64_t secs = Formulas::build_time_seconds(rules.building("townHall"), 5);
    // One help takes off a share of the full building time, but at least the minimum. With a share
    // of 0.1 and a minimum of 60 s, for example, 1000 s would lose 100 s, and 300 s would lose 60
    // s rather than 30 s.
    int64_t cut = std::max<int64_t>(rules.help_min_seconds,
                                    static_cast<int64_t>(std::llround(rules.help_share * secs)));
    // Read before the first help, as the base for the comparison below.
    int64_t ends = json::integer(building_of(state(owner), "townHall"), "upgradeEndsAt");

    // Neither the owner nor a member of another alliance may help, even with a valid id. An
    // unknown id is 404, and a second help from the same member 409.
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), owner).status, 403);
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), stranger).status, 403);
    EXPECT_EQ(post("/alliance/help/999", Json::object(), h1).status, 404);
    ASSERT_EQ(post("/alliance/help/" + rid, Json::object(), h1).status, 200);
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), h1).status, 409);
    // The cut is in seconds and the end time in milliseconds. A help never moves the end into the
    // past, hence the lower bound of now.
    EXPECT_EQ(json::integer(building_of(state(owner), "townHall"), "upgradeEndsAt"),
              std::max(now_ms(), ends - cut * 1000));
    hr = json::list(alliance(h1), "helpRequests")[0];
    EXPECT_TRUE(json::boolean(hr, "helpedByMe"));
    EXPECT_EQ(json::integer(hr, "helpsReceived"), 1);
    // helpedByMe depends on who asks: the same request shows true to h1 and false to h2, who may
    // still help.
    EXPECT_FALSE(json::boolean(json::list(alliance(h2), "helpRequests")[0], "helpedByMe", true));

    // Once the construction is done the request is gone.
    advance(static_cast<double>(secs));
    // The full, unshortened time has passed, so the construction is over however much the help
    // took off.
    EXPECT_EQ(level_of(state(owner), "townHall"), 5);
    EXPECT_TRUE(json::list(alliance(h2), "helpRequests").empty());
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), h2).status, 404);
}

TEST_F(AllianceTest, HelpStopsAtTheMaximumAndCanFinishTheWork) {
    use_rules([](Json& r) {
        // The owner and three helpers make four, one more than the fixture's limit.
        r["alliance"]["maxMembers"] = 20;
        r["alliance"]["helpsMax"] = 2;
        r["alliance"]["helpMinSeconds"] = 7;
    });
    // Starts again after SetUp, this time with the rules set above.
    start();
    Player owner = login("o");
    std::string id = create_ok(owner, "Helpers", "HLP");
    std::vector<Player> helpers;
    for (int i = 0; i < 3; ++i) {
        helpers.push_back(login("h" + std::to_string(i)));
        ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), helpers.back()).status, 200);
    }
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, owner).status, 200);  // 5 seconds
    std::string rid =
        json::str(post("/alliance/help-request", {{"building", "lumberMill"}}, owner).json, "id");
    ASSERT_EQ(post("/alliance/help/" + rid, Json::object(), helpers[0]).status, 200);
    // Seven seconds off a five-second job: finished at once.
    EXPECT_EQ(level_of(state(owner), "lumberMill"), 1);
    // Only one of the two helps was used, but the request went with the finished construction, so
    // this is 404 and not 409.
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), helpers[1]).status, 404);

    give_resources(owner, 5000, 5000, 5000);
    // The town hall has to outlast two helps, or the third helper would meet a vanished request
    // instead of the maximum.
    ASSERT_EQ(post("/city/build", {{"building", "townHall"}}, owner).status, 200);
    rid = json::str(post("/alliance/help-request", {{"building", "townHall"}}, owner).json, "id");
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), helpers[0]).status, 200);
    EXPECT_EQ(post("/alliance/help/" + rid, Json::object(), helpers[1]).status, 200);
    ClientResponse full = post("/alliance/help/" + rid, Json::object(), helpers[2]);
    EXPECT_EQ(full.status, 409);
    // The refused third help is not counted, and the full request stays in the list while the work
    // goes on.
    EXPECT_EQ(json::integer(json::list(alliance(owner), "helpRequests")[0], "helpsReceived"), 2);
}

// The helps belong to the construction: an owner who leaves (taking the
// request along) and comes back asks again under a new id, and the count and
// the helpers of the first request still hold.
TEST_F(AllianceTest, LeavingAndRejoiningStartsNoNewHelpCount) {
    use_rules([](Json& r) {
        r["alliance"]["maxMembers"] = 4;
        r["alliance"]["helpsMax"] = 2;
    });
    start();
    Player owner = login("owner"), h1 = login("helper1"), h2 = login("helper2"),
           h3 = login("helper3");
    // A helper founds the alliance, so the owner's leaving does not change its leader.
    std::string id = create_ok(h1, "Builders", "BLD");
    for (const Player* m : {&owner, &h2, &h3})
        ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), *m).status, 200);
    give_resources(owner, 2000, 2000, 2000);
    set_levels(owner, {{"townHall", 4}});
    ASSERT_EQ(post("/city/build", {{"building", "townHall"}}, owner).status, 200);
    std::string first =
        json::str(post("/alliance/help-request", {{"building", "townHall"}}, owner).json, "id");
    ASSERT_EQ(post("/alliance/help/" + first, Json::object(), h1).status, 200);
    // The end time after the first help; it must still be the same once the owner has come back.
    int64_t ends = json::integer(building_of(state(owner), "townHall"), "upgradeEndsAt");

    ASSERT_EQ(post("/alliance/leave", Json::object(), owner).status, 200);
    ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), owner).status, 200);
    ClientResponse again = post("/alliance/help-request", {{"building", "townHall"}}, owner);
    ASSERT_EQ(again.status, 200) << again.body;
    std::string second = json::str(again.json, "id");
    // Ids arrive as text and are compared as numbers, because "10" sorts before "9" as a string.
    EXPECT_GT(std::stoll(second), std::stoll(first));  // an id is never handed out twice

    Json hr = json::list(alliance(h1), "helpRequests")[0];
    // The new request opens with the count at 1 instead of 0, and h1 is still marked as a helper.
    EXPECT_EQ(json::integer(hr, "helpsReceived"), 1);
    EXPECT_TRUE(json::boolean(hr, "helpedByMe"));
    EXPECT_EQ(post("/alliance/help/" + second, Json::object(), h1).status, 409);
    // Neither the new request nor the refused help moved the end time.
    EXPECT_EQ(json::integer(building_of(state(owner), "townHall"), "upgradeEndsAt"), ends);
    // h2 has not helped this construction yet; this second help reaches the maximum of 2.
    EXPECT_EQ(post("/alliance/help/" + second, Json::object(), h2).status, 200);

    // The construction has had its two helps, however often it is asked for.
    ASSERT_EQ(post("/alliance/leave", Json::object(), owner).status, 200);
    ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), owner).status, 200);
    std::string third =
        json::str(post("/alliance/help-request", {{"building", "townHall"}}, owner).json, "id");
    EXPECT_EQ(json::integer(json::list(alliance(h3), "helpRequests")[0], "helpsReceived"), 2);
    // h3 has never helped, so only the carried-over count can be the reason. The message tells
    // this 409 from the one for helping twice.
    ClientResponse capped = post("/alliance/help/" + third, Json::object(), h3);
    EXPECT_EQ(capped.status, 409);
    EXPECT_EQ(json::str(capped.json, "error"), "this construction needs no more help");
}

}  // namespace
}  // namespace tw::server::test
