#pragma once
// Sfx plays the short interface sounds by name and keeps the player's sound
// switch, which survives restarts in sfx.json in the per-user data directory.
// Sounds go to six players in turn, whatever each is doing, so at most six
// overlap and a seventh cuts off the oldest. Without a sound device the
// service behaves the same, silently.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signal.hpp"

namespace tw {

class AudioClip;
class AudioPlayer;

class Sfx {
  public:
    static constexpr const char* SOUND_DIR = "assets/quillon/quillon_ui-pack/Sounds/";
    static constexpr const char* SETTINGS_FILE = "sfx.json";
    static constexpr int PLAYER_COUNT = 6;
    static constexpr double DEFAULT_VOLUME_DB = -6.0;

    struct ClipEntry {
        const char* name;
        const char* file;  // under SOUND_DIR
    };
    // The sound names and their files.
    static constexpr std::array<ClipEntry, 5> CLIPS{{
        {"click", "click-a.ogg"},
        {"tap", "tap-a.ogg"},
        {"switch", "switch-a.ogg"},
        {"confirm", "click-b.ogg"},
        {"error", "switch-b.ogg"},
    }};

    // The application-wide instance. Tests make their own instances instead.
    static Sfx& instance();

    Sfx();
    ~Sfx();
    Sfx(const Sfx&) = delete;
    Sfx& operator=(const Sfx&) = delete;

    // Reads the sound switch from sfx.json, loads the clips whose files exist
    // and creates the players. A missing or malformed file leaves sound on.
    void start();

    // Plays the named clip once. Nothing happens (and no player is used) when
    // sound is off or the clip is not loaded.
    void play(std::string_view name, double volume_db = DEFAULT_VOLUME_DB);

    // Switches sound on or off and stores the choice; sounds already playing go on.
    void set_enabled(bool v);
    bool enabled() const { return enabled_; }

    // The player that the next sound uses (0..PLAYER_COUNT-1).
    int next_player() const { return next_player_; }
    bool has_clip(std::string_view name) const;
    // Emitted for each sound started: the player index and the sound name.
    Signal<int, std::string> played;

  private:
    bool enabled_ = true;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    std::vector<std::unique_ptr<AudioPlayer>> players_;
    int next_player_ = 0;
};

}  // namespace tw
