#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files.hpp"

namespace tw {

namespace {

enum class DeviceState { Closed, Open, Failed };

DeviceState g_state = DeviceState::Closed;
bool g_disabled = false;
bool g_sdl_audio_inited = false;
int g_channels_allocated = 0;
int g_next_channel = 0;  // channels ever handed out (the highest + 1)
std::vector<int> g_free_channels;  // handed out once, given back by their players

int take_channel() {
    if (!g_free_channels.empty()) {
        int c = g_free_channels.back();
        g_free_channels.pop_back();
        return c;
    }
    return g_next_channel++;
}

// Players are given channel numbers before the device opens; the mixer
// learns how many it needs once it is open.
void allocate_channels() {
    if (g_state != DeviceState::Open) return;
    int want = std::max(g_next_channel, 8);
    if (want > g_channels_allocated) {
        g_channels_allocated = Mix_AllocateChannels(want);
        // Keep our voices away from anything that asks for "any free channel".
        Mix_ReserveChannels(g_next_channel);
    }
}

}  // namespace

namespace audio {

bool ensure_device() {
    if (g_disabled) return false;
    if (g_state == DeviceState::Open) return true;
    if (g_state == DeviceState::Failed) return false;
    g_state = DeviceState::Failed;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        g_sdl_audio_inited = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        if (g_sdl_audio_inited) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            g_sdl_audio_inited = false;
        }
        return false;
    }
    g_state = DeviceState::Open;
    g_channels_allocated = 0;
    allocate_channels();
    return true;
}

bool device_open() { return g_state == DeviceState::Open; }

void set_disabled(bool d) {
    if (d && !g_disabled) shutdown();
    g_disabled = d;
}

bool disabled() { return g_disabled; }

void shutdown() {
    if (g_state == DeviceState::Open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (g_sdl_audio_inited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdl_audio_inited = false;
    }
    g_state = DeviceState::Closed;
    g_channels_allocated = 0;
}

int mixer_volume(double volume_db) {
    if (std::isnan(volume_db)) return 0;
    double v = std::pow(10.0, volume_db / 20.0) * MIX_MAX_VOLUME;
    return static_cast<int>(std::clamp(std::lround(v), 0L, static_cast<long>(MIX_MAX_VOLUME)));
}

}  // namespace audio

// --- AudioClip -------------------------------------------------------------------

AudioClip::~AudioClip() {
    // A chunk must not be freed while a channel still plays it; the mixer
    // halts such channels itself when the device is open.
    if (chunk_) Mix_FreeChunk(chunk_);
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view rel) {
    if (!files::resource_exists(rel)) return nullptr;
    // Decoding converts to the device's format, so it needs the device; with
    // none the clip still exists, silently.
    if (!audio::ensure_device()) return std::make_shared<AudioClip>(nullptr);
    std::string path = files::resource_path(rel);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return nullptr;
    return std::make_shared<AudioClip>(chunk);
}

// --- AudioPlayer -----------------------------------------------------------------

AudioPlayer::AudioPlayer() : channel_(take_channel()) { allocate_channels(); }

AudioPlayer::~AudioPlayer() {
    stop();
    g_free_channels.push_back(channel_);
}

void AudioPlayer::play(const AudioClip& clip, double volume_db) {
    if (clip.silent() || !audio::ensure_device()) return;
    allocate_channels();
    Mix_Volume(channel_, audio::mixer_volume(volume_db));
    // Playing on a busy channel halts what it played and starts afresh.
    Mix_PlayChannel(channel_, clip.chunk(), 0);
}

void AudioPlayer::stop() {
    if (audio::device_open() && channel_ < g_channels_allocated) Mix_HaltChannel(channel_);
}

bool AudioPlayer::playing() const {
    return audio::device_open() && channel_ < g_channels_allocated && Mix_Playing(channel_) != 0;
}

}  // namespace tw
