#include "core/sfx.hpp"

#include <string>

#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace tw {

Sfx& Sfx::instance() {
    static Sfx sfx;
    return sfx;
}

Sfx::Sfx() = default;
Sfx::~Sfx() = default;

void Sfx::start() {
    enabled_ = true;
    if (auto text = files::read_user_file(SETTINGS_FILE)) {
        if (auto doc = json::decode(*text); doc && doc->is_object()) {
            enabled_ = json::boolean(*doc, "enabled", true);
        }
    }

    clips_.clear();
    for (const auto& entry : CLIPS) {
        if (auto clip = AudioClip::load(std::string(SOUND_DIR) + entry.file))
            clips_[entry.name] = clip;
    }

    players_.clear();
    for (int i = 0; i < PLAYER_COUNT; ++i) players_.push_back(std::make_unique<AudioPlayer>());
    next_player_ = 0;
}

bool Sfx::has_clip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

void Sfx::play(std::string_view name, double volume_db) {
    if (!enabled_ || players_.empty()) return;
    auto it = clips_.find(name);
    if (it == clips_.end()) return;
    int index = next_player_;
    next_player_ = (next_player_ + 1) % static_cast<int>(players_.size());
    players_[static_cast<size_t>(index)]->play(*it->second, volume_db);
    played.emit(index, it->first);
}

void Sfx::set_enabled(bool v) {
    enabled_ = v;
    files::write_user_file(SETTINGS_FILE, json::encode(Json{{"enabled", v}}));
}

}  // namespace tw
