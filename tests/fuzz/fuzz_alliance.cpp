// The alliance documents as the alliance screens read them: the search's
// list (GET /alliances), the player's alliance with its members and help
// requests (GET /alliance) and the chat's pages (GET /alliance/chat),
// merged twice as a poll after a poll does.

#include "core/api_outcome.hpp"
#include "modules/alliance/alliance_logic.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

// One input answers all three requests in turn. Each block runs only if its own result counts as a
// success, so a body that fails as a list can still be read as an alliance object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    const std::string_view body = fuzz::text_of(data, size);

    const ApiResult found = h.fetch("/alliances?q=ab", body);
    if (api::succeeded(found, api::Expect::List)) {
        for (const AllianceSummary& a : AllianceLogic::read_alliance_list(found.data)) {
            // Both ends are checked because the count comes from the document, which may hold a
            // negative or huge number.
            TW_FUZZ_CHECK(a.members >= 0 && a.members <= AllianceLogic::MAX_COUNT);
            (void)AllianceLogic::hex_rgb(a.banner);
        }
    }

    const ApiResult home = h.fetch("/alliance", body);
    if (api::succeeded(home)) {
        const AllianceDocument a = AllianceLogic::read_alliance(home.data);
        // The reader may drop entries it can't use, so fewer members than entries is fine, but it
        // must not invent any.
        TW_FUZZ_CHECK(a.members.size() <= a.member_entries);
        for (const AllianceMember& m : a.members)
            TW_FUZZ_CHECK(m.power >= 0 && m.power <= AllianceLogic::MAX_POWER);
        (void)AllianceLogic::helpable(a.help_list, "p1", "Me");
        // The requests are walked one at a time as well, since can_help takes the raw entry and
        // not the parsed one.
        for (const HelpRequest& r : a.help_requests) {
            TW_FUZZ_CHECK(r.helps_received >= 0 && r.helps_max >= 0);
            (void)AllianceLogic::can_help(r.raw, "p1", "Me");
        }
    }

    const ApiResult chat = h.fetch("/alliance/chat?after=0", body);
    if (api::succeeded(chat, api::Expect::List)) {
        const Json page = AllianceLogic::chat_page(chat.data);
        std::vector<ChatMessage> held = AllianceLogic::merge_chat(std::vector<ChatMessage>{}, page);
        // Merging the same page again is the full overlap case, where every message that arrives
        // is already held. The order and cursor checks below run on this second result.
        held = AllianceLogic::merge_chat(held, page);
        // With no messages held the loop below does nothing, so this is the one check on the
        // cursor of an empty chat.
        const int64_t cursor = AllianceLogic::after_cursor(held);
        TW_FUZZ_CHECK(cursor >= 0);
        for (size_t i = 0; i < held.size(); ++i) {
            // The index guard matters because i is unsigned and i - 1 would wrap at 0. Equal
            // timestamps pass: 5, 5, 7 is in order, 7, 5 is not.
            if (i > 0) TW_FUZZ_CHECK(held[i - 1].ts <= held[i].ts);
            // The cursor may not lie behind any held message, or the next poll would ask again for
            // what is already here.
            TW_FUZZ_CHECK(held[i].ts <= cursor);
            (void)AllianceLogic::chat_time(held[i].ts);
            (void)AllianceLogic::is_own_message(held[i], "p1", "Me");
        }
        (void)AllianceLogic::after_cursor(page);
    }
    return 0;
}
