/*
 * Keeps one switch as JSON in a user file; reading gives false when the file is absent, cannot be
 * decoded or lacks the key.
 */
#include "ui/components/replay_setting.hpp"

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace tw::ReplaySetting {

bool skip_to_result() {
    auto text = files::read_user_file(FILE);
    if (!text) return false;
    auto doc = json::decode(*text);
    return doc && json::boolean(*doc, "skipToResult", false);
}

void set_skip_to_result(bool on) {
    files::write_user_file(FILE, json::encode(Json{{"skipToResult", on}}));
}

}  // namespace tw::ReplaySetting
