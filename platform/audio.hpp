#pragma once
// Short sound clips on independent players (SDL_mixer channels). The audio
// device opens on first use; when it cannot be opened (no sound card, a
// headless run) or audio is switched off, everything here stays callable and
// silent, so no caller needs to know whether sound exists.

#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace tw {

namespace audio {
// Opens the device if it is not open yet; false when there is none (or audio
// is disabled). A failed open is not retried until shutdown().
bool ensure_device();
bool device_open();
// Disabled: the device is closed and never opened, every clip is silent.
// For headless runs; tests use it to exercise the silent path.
void set_disabled(bool disabled);
bool disabled();
// Closes the device (at the application's end); the next use opens it again.
void shutdown();
// Mixer volume (0..128) for a gain in decibels: 10^(dB/20) * 128, rounded and clamped.
int mixer_volume(double volume_db);
}  // namespace audio

// A decoded clip, ready to play.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Loads an OGG (or WAV) application resource. nullptr when the file is
    // missing or cannot be decoded. Without a device, an existing file gives
    // a silent clip.
    static std::shared_ptr<AudioClip> load(std::string_view resource_rel_path);

    bool silent() const { return chunk_ == nullptr; }
    Mix_Chunk* chunk() const { return chunk_; }

    explicit AudioClip(Mix_Chunk* chunk) : chunk_(chunk) {}

private:
    Mix_Chunk* chunk_;
};

// One voice: plays one clip at a time; a new play cuts the previous one off.
// Each player owns a mixer channel of its own.
class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void play(const AudioClip& clip, double volume_db = 0.0);
    void stop();
    bool playing() const;
    int channel() const { return channel_; }

private:
    int channel_;
};

}  // namespace tw
