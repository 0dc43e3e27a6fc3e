/*
 * Checks how decibels turn into mixer volumes, how clips load, and how players take channels and
 * play. Loading depends on the device: without one, an existing file still gives a clip, but a
 * silent one. The disabled switch is shared by the whole process, so the test that sets it also
 * clears it. Playback is checked only under SDL's dummy driver.
 */
#include "platform/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tw {
namespace {

const char* CLICK = "assets/quillon/quillon_ui-pack/Sounds/click-a.ogg";

bool dummy_driver() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    return d && std::string(d) == "dummy";
}

TEST(Audio, DecibelsBecomeMixerVolumes) {
    struct Case {
        double db;
        int volume;
    };
    // The volume is 128 * 10^(db / 20), rounded and held to 0..128: -20 dB gives 12.8, so 13, and
    // +6 dB stops at 128. NaN counts as silence.
    const Case cases[] = {
        {0, 128}, {-6, 64}, {-20, 13}, {-60, 0}, {6, 128}, {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(audio::mixer_volume(c.db), c.volume);
    }
}

TEST(Audio, MissingOrUndecodableFilesGiveNoClip) {
    EXPECT_EQ(AudioClip::load("assets/quillon/quillon_ui-pack/Sounds/no-such.ogg"), nullptr);
    EXPECT_EQ(AudioClip::load(""), nullptr);
    // Only with a device is the content decoded and found not to be sound.
    if (audio::ensure_device()) {
        // A resource that is not a sound.
        EXPECT_EQ(AudioClip::load("data/game.json"), nullptr);
    }
}

TEST(Audio, PlaysOnTheDummyDevice) {
    if (!dummy_driver()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    ASSERT_TRUE(audio::ensure_device());
    auto clip = AudioClip::load(CLICK);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->silent());

    AudioPlayer a, b;
    EXPECT_NE(a.channel(), b.channel());
    a.play(*clip, -6);
    a.play(*clip, -6);  // a busy player restarts
    b.play(*clip);
    EXPECT_TRUE(a.playing());
    EXPECT_TRUE(b.playing());
    a.stop();
    EXPECT_FALSE(a.playing());
    EXPECT_TRUE(b.playing());
}

TEST(Audio, WithoutADeviceEverythingIsSilent) {
    audio::set_disabled(true);
    EXPECT_FALSE(audio::ensure_device());
    EXPECT_FALSE(audio::device_open());
    auto clip = AudioClip::load(CLICK);
    ASSERT_NE(clip, nullptr);  // the file exists: a clip, but silent
    EXPECT_TRUE(clip->silent());
    {
        AudioPlayer p;
        p.play(*clip, 0);
        EXPECT_FALSE(p.playing());
        p.stop();
    }
    EXPECT_EQ(AudioClip::load("assets/none.ogg"), nullptr);
    // Left disabled, later tests in this process would get no device.
    audio::set_disabled(false);
    if (dummy_driver()) {
        EXPECT_TRUE(audio::ensure_device());  // opens again once allowed
    }
}

TEST(Audio, ChannelsOfEndedPlayersAreReused) {
    // Kept outside the scope, since the player must end before its channel is free for q.
    int first;
    {
        AudioPlayer p;
        first = p.channel();
    }
    AudioPlayer q;
    EXPECT_EQ(q.channel(), first);
}

}  // namespace
}  // namespace tw
