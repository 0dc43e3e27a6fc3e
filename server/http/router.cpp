/*
 * Turns an HTTP request into one call of a game command, and the command's Reply back into HTTP.
 * handle() times and logs the work of dispatch(), which charges the client's network, parses the
 * path, searches the route table, looks for a token, decodes the body and then runs the command
 * through game_.run or game_.run_as. What a command needs travels in a Call whose pointers refer
 * to locals of dispatch(), so it is good only while that command runs. The cheap refusals come
 * first, and the state that requests share here is the allowances in limits_.
 */
#include "server/http/router.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "server/app/log.hpp"
#include "server/game/alliance.hpp"
#include "server/game/auth.hpp"
#include "server/game/city.hpp"
#include "server/game/marches.hpp"
#include "server/game/player.hpp"
#include "server/game/recovery.hpp"
#include "server/game/reports.hpp"
#include "server/game/season.hpp"
#include "server/game/world.hpp"
#include "server/http/query.hpp"
#include "server/http/request_body.hpp"

namespace tw::server {
namespace {

// What a matched route hands its command.
struct Call {
    Ctx* ctx = nullptr;
    // Points at an empty object, not null, when the request is a GET or has no body, so commands
    // can read fields without checking the pointer.
    const Json* body = nullptr;
    const Target* target = nullptr;
    // In path order, one for each {id} of the pattern; a command may use ids[0] only if its
    // pattern has an {id}.
    std::vector<int64_t> ids;      // the {id} parts of the path
    // Assigned only for routes that need no login, as is admit_recovery; a command on a login
    // route must not count on either.
    AdmitNewPlayer admit_new;      // the limits on new players, for the guest login
    AdmitRecovery admit_recovery;  // the limits on redeeming recovery codes
};

using Command = std::function<Reply(Call&)>;

// One row of the table. The pattern is kept as segments without "api", in the form dispatch()
// compares against the request's segments.
struct Route {
    const char* method;
    std::vector<std::string> pattern;  // "{id}" matches a decimal id
    // Chooses between game_.run_as with the caller's token and game_.run without one, and so also
    // which allowances the request is charged to.
    bool needs_login;
    Command run;
    // Shows only the player's own city and marches (Game::PlayerRequest).
    bool own_view = false;
};

// Used for the table's patterns; request paths are split by parse_target. The first character is
// skipped unread as the leading slash, and empty segments are dropped: "/reports/{id}/read" gives
// "reports", "{id}", "read".
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> out;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view seg = path.substr(
            pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (!seg.empty()) out.emplace_back(seg);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return out;
}

// Success is a reply with status 200, which callers test before they use out; on a refusal out is
// left as it was. A key with an empty value counts as absent, so "r=" gives the default just as a
// missing r does.
Reply query_int(const Target& t, const char* key, int64_t def, bool required, int64_t& out) {
    auto it = t.query.find(key);
    if (it == t.query.end() || it->second.empty()) {
        if (required) return fail(400, std::string(key) + " is required");
        out = def;
        return ok();
    }
    auto v = parse_int(it->second);
    // A value that is present but does not parse is refused even for an optional key, instead of
    // quietly becoming the default.
    if (!v) return fail(400, std::string(key) + " must be a whole number");
    out = *v;
    return ok();
}

// An absent key and an empty value both give "", so a caller cannot tell them apart; the
// leaderboard route turns both into "players".
std::string query_text(const Target& t, const char* key) {
    auto it = t.query.find(key);
    return it == t.query.end() ? std::string() : it->second;
}

const std::vector<Route>& routes() {
    // Built on the first call, which C++ makes safe between threads, and constant afterwards, so
    // dispatch() can keep a pointer to a row. A path with two methods, such as /alliances, has a
    // row for each.
    static const std::vector<Route> table = {
        {"POST", split("/auth/guest"), false,
         [](Call& c) { return guest_login(*c.ctx, *c.body, c.admit_new); }},
        {"POST", split("/auth/recover"), false,
         [](Call& c) { return redeem_recovery_code(*c.ctx, *c.body, c.admit_recovery); }},
        {"POST", split("/me/recovery-code"), true,
         [](Call& c) { return issue_recovery_code(*c.ctx); }},
        {"GET", split("/me/state"), true, [](Call& c) { return state_document(*c.ctx); }, true},
        {"POST", split("/me/name"), true, [](Call& c) { return set_name(*c.ctx, *c.body); }},
        {"POST", split("/tutorial"), true, [](Call& c) { return set_tutorial(*c.ctx, *c.body); }},
        {"GET", split("/season"), true, [](Call& c) { return season_document(*c.ctx); }},
        {"GET", split("/events"), true, [](Call& c) { return events_document(*c.ctx); }},
        {"GET", split("/leaderboard"), true,
         [](Call& c) {
             std::string kind = query_text(*c.target, "kind");
             return leaderboard(*c.ctx, kind.empty() ? "players" : kind);
         }},
        {"GET", split("/shop"), true, [](Call& c) { return shop_document(*c.ctx); }},
        {"POST", split("/city/build"), true, [](Call& c) { return build(*c.ctx, *c.body); }},
        {"POST", split("/city/train"), true, [](Call& c) { return train(*c.ctx, *c.body); }},
        {"GET", split("/map"), true,
         [](Call& c) {
             int64_t x = 0, y = 0, r = 0;
             Reply bad = query_int(*c.target, "x", 0, true, x);
             // Each parameter is read only while the earlier ones were good, so the first bad one
             // is the one reported. "x=3&y=4" passes and leaves r at 11.
             if (bad.status == 200) bad = query_int(*c.target, "y", 0, true, y);
             if (bad.status == 200) bad = query_int(*c.target, "r", 11, false, r);
             if (bad.status != 200) return bad;
             return map_document(*c.ctx, x, y, r);
         }},
        {"POST", split("/attack"), true, [](Call& c) { return attack(*c.ctx, *c.body); }},
        {"GET", split("/reports"), true, [](Call& c) { return list_reports(*c.ctx); }},
        {"GET", split("/reports/{id}"), true, [](Call& c) { return get_report(*c.ctx, c.ids[0]); }},
        {"POST", split("/reports/{id}/read"), true,
         [](Call& c) { return mark_report_read(*c.ctx, c.ids[0]); }},
        {"GET", split("/alliances"), true,
         [](Call& c) { return search_alliances(*c.ctx, query_text(*c.target, "q")); }},
        {"POST", split("/alliances"), true,
         [](Call& c) { return create_alliance(*c.ctx, *c.body); }},
        {"POST", split("/alliances/{id}/join"), true,
         [](Call& c) { return join_alliance(*c.ctx, c.ids[0]); }},
        {"GET", split("/alliance"), true, [](Call& c) { return alliance_document(*c.ctx); }},
        {"POST", split("/alliance/leave"), true, [](Call& c) { return leave_alliance(*c.ctx); }},
        {"POST", split("/alliance/help-request"), true,
         [](Call& c) { return request_help(*c.ctx, *c.body); }},
        {"POST", split("/alliance/help/{id}"), true,
         [](Call& c) { return give_help(*c.ctx, c.ids[0]); }},
        {"GET", split("/alliance/chat"), true,
         [](Call& c) {
             int64_t after = 0;
             Reply bad = query_int(*c.target, "after", 0, false, after);
             if (bad.status != 200) return bad;
             return read_chat(*c.ctx, after);
         }},
        {"POST", split("/alliance/chat"), true, [](Call& c) { return post_chat(*c.ctx, *c.body); }},
    };
    return table;
}

// Matches the path (without "/api") against a pattern; ids collects the
// numeric parts. An {id} part that is not a number does not match, so an
// id such as "abc" is answered 404 like any unknown one.
bool matches(const Route& r, const std::vector<std::string>& segs, std::vector<int64_t>& ids) {
    if (r.pattern.size() != segs.size()) return false;
    // dispatch() passes the same vector for row after row, and a row that fails on a later segment
    // may already have pushed an id.
    ids.clear();
    for (size_t i = 0; i < segs.size(); ++i) {
        if (r.pattern[i] == "{id}") {
            auto v = parse_int(segs[i]);
            // Zero and signed numbers do not match, so "/reports/+5" is not a second spelling of
            // "/reports/5".
            if (!v || *v <= 0 || segs[i][0] == '+' || segs[i][0] == '-') return false;
            ids.push_back(*v);
        } else if (r.pattern[i] != segs[i]) {
            return false;
        }
    }
    return true;
}

// Gives the token, or "" for a header that is missing, uses another scheme or has nothing after
// the scheme; dispatch() answers all of these with the same 401. The scheme name is compared
// without regard to case, so "bearer abc" gives "abc".
std::string bearer(const std::string& header) {
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size()) return {};
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return {};
    // Only blanks at the end are trimmed; a second space after the scheme stays part of the token.
    std::string t = header.substr(prefix.size());
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}

}  // namespace

HttpResponse json_response(int status, const Json& body) {
    HttpResponse r;
    r.status = status;
    r.body = json::encode(body);
    return r;
}

namespace {

// Gives a Reply and not an HttpResponse because the admission callbacks hand it back through the
// game; to_http then carries its Retry-After, in seconds, to the client.
Reply too_many(int retry_after, std::string_view why = "too many requests") {
    Reply r = fail(429, why);
    r.headers.emplace_back("Retry-After", std::to_string(retry_after));
    return r;
}

HttpResponse to_http(const Reply& reply) {
    HttpResponse r = json_response(reply.status, reply.body);
    r.headers = reply.headers;
    return r;
}

}  // namespace

Router::Router(Game& game, RouterOptions options)
    : game_(game), options_(options), limits_(options.limits) {}

HttpResponse Router::handle(const HttpRequest& req) {
    // The steady clock, so that a change of the system time cannot distort the logged duration.
    auto started = std::chrono::steady_clock::now();
    HttpResponse res;
    try {
        res = dispatch(req);
    } catch (const std::exception&) {
        // The client gets a fixed text; the exception's own message goes no further.
        res = json_response(500, {{"error", "internal error"}});
    }
    // Server errors are logged even when request logging is off.
    if (options_.log_requests || res.status >= 500) {
        // Only the method, the path without its query and the outcome: no
        // token, no body, no query text.
        std::string path = req.target.substr(0, req.target.find('?'));
        if (path.size() > 120) path = path.substr(0, 120) + "...";
        auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        char line[64];
        std::snprintf(line, sizeof line, " %d %.1fms", res.status, ms);
        log::write(res.status >= 500 ? log::Level::error : log::Level::info,
                   req.method + " " + path + line);
    }
    return res;
}

HttpResponse Router::dispatch(const HttpRequest& req) {
    // Charged before anything is parsed, so malformed requests and unknown paths use up the
    // network's allowance too.
    if (auto wait = limits_.network(req.client)) return to_http(too_many(*wait));
    // Two Authorization headers could each be read by another hop as the
    // one that counts.
    if (req.authorization_headers > 1)
        return json_response(400, {{"error", "more than one Authorization header"}});

    auto target = parse_target(req.target);
    if (!target) return json_response(400, {{"error", "malformed request path"}});
    std::vector<std::string>& segs = target->segments;
    if (segs.empty() || segs[0] != "api") return json_response(404, {{"error", "not found"}});
    // The patterns leave out "api". This edits the target in place, so a command that looks at
    // call.target sees the shortened segments as well.
    segs.erase(segs.begin());

    const Route* route = nullptr;
    std::vector<int64_t> ids;
    // Gathers the methods of rows whose path matches but whose method does not: DELETE on
    // /api/alliances ends with "GET, POST", which becomes the Allow header. If it is still empty
    // after the loop, no row knew the path and the answer is 404, not 405.
    std::string allowed;
    for (const Route& r : routes()) {
        if (!matches(r, segs, ids)) continue;
        if (req.method == r.method) {
            route = &r;
            break;
        }
        if (!allowed.empty()) allowed += ", ";
        allowed += r.method;
    }
    if (!route) {
        if (allowed.empty()) return json_response(404, {{"error", "not found"}});
        HttpResponse r = json_response(405, {{"error", "method not allowed"}});
        r.headers.emplace_back("Allow", allowed);
        return r;
    }
    matches(*route, segs, ids);
    const bool is_post = std::string_view(route->method) == "POST";

    // A request without a valid login counts against the client's small
    // allowance for those; past it, the answer is 429 instead of 401.
    auto without_login = [&](Reply refusal) {
        if (auto wait = limits_.anonymous(req.client)) return to_http(too_many(*wait));
        return to_http(refusal);
    };
    std::string token;
    // Only the presence of a token is checked here; whether it is valid shows in the reply of
    // run_as. A login route therefore pays the anonymous allowance only once it is refused, while
    // a route without login pays before its body is decoded.
    if (route->needs_login) {
        token = bearer(req.authorization);
        if (token.empty()) return without_login(fail(401, "login required"));
    } else if (auto wait = limits_.anonymous(req.client)) {
        return to_http(too_many(*wait));
    }

    // A body-less POST (marking a report read) is fine; a body must say it
    // is JSON.
    Json body = Json::object();
    // The body of a GET is ignored, whatever its type.
    if (is_post && !req.body.empty()) {
        if (!is_json_media_type(req.content_type))
            return json_response(415, {{"error", "the body must be application/json"}});
        // decode_body gives the reason for a refusal, and an empty string means the body was
        // decoded.
        if (std::string why = decode_body(req.body, body); !why.empty())
            return json_response(400, {{"error", why}});
    }

    Call call;
    call.body = &body;
    call.target = &*target;
    call.ids = ids;
    // Completes the Call with the context, which exists only once the game calls back. It refers
    // to locals of dispatch(), so it must not be kept beyond run or run_as.
    auto run = [&](Ctx& ctx) {
        call.ctx = &ctx;
        return route->run(call);
    };
    if (!route->needs_login) {
        const std::string& client = req.client;
        // Passed to the command instead of being checked here, so the allowance is spent only when
        // the command asks. Nothing returned means go ahead; a Reply is the refusal to send.
        call.admit_new = [this, &client]() -> std::optional<Reply> {
            if (auto wait = limits_.new_player(client))
                return too_many(*wait, "too many new players; try again later");
            return std::nullopt;
        };
        call.admit_recovery = [this, &client]() -> std::optional<Reply> {
            if (auto wait = limits_.recovery(client))
                return too_many(*wait, "too many recovery attempts; try again later");
            return std::nullopt;
        };
        return to_http(game_.run(run));
    }

    Game::PlayerRequest how;
    how.command = is_post;
    how.own_view = route->own_view;
    // A callback because the limit goes by player id, and at this point only the token is known.
    how.admit = [this](int64_t player) -> std::optional<Reply> {
        if (auto wait = limits_.player(player)) return too_many(*wait);
        return std::nullopt;
    };
    Reply reply = game_.run_as(token, how, run);
    // A refused token is charged like a missing one: the client sees 401 while its anonymous
    // allowance lasts, then 429.
    if (reply.status == 401) return without_login(reply);
    return to_http(reply);
}

}  // namespace tw::server
