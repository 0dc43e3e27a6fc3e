#pragma once
// Alliances: finding, founding, joining and leaving one, the alliance
// document with its members and help requests, helping, and the chat.

#include "server/game/game.hpp"

namespace tw::server {

inline constexpr int64_t ALLIANCES_LISTED = 50;
inline constexpr int64_t CHAT_PAGE = 50;
inline constexpr int64_t CHAT_KEPT = 1000;
inline constexpr size_t CHAT_MAX_CHARS = 200;

// The player's alliance, or 0.
int64_t alliance_of_player(Ctx& ctx, int64_t player_id);
// The refusal every alliance route gives to a player outside one.
Reply not_in_alliance();

// GET /alliances?q=
Reply search_alliances(Ctx& ctx, std::string_view q);
// POST /alliances {name, tag, bannerColor, emblem}
Reply create_alliance(Ctx& ctx, const Json& body);
// POST /alliances/{id}/join
Reply join_alliance(Ctx& ctx, int64_t id);
// POST /alliance/leave
Reply leave_alliance(Ctx& ctx);
// GET /alliance
Reply alliance_document(Ctx& ctx);

// POST /alliance/help-request {building}
Reply request_help(Ctx& ctx, const Json& body);
// POST /alliance/help/{id}
Reply give_help(Ctx& ctx, int64_t request_id);
// Help requests of an alliance whose constructions still run.
Json help_requests_json(Ctx& ctx, int64_t alliance_id);

// POST /alliance/chat {text}, GET /alliance/chat?after=
Reply post_chat(Ctx& ctx, const Json& body);
Reply read_chat(Ctx& ctx, int64_t after);

}  // namespace tw::server
