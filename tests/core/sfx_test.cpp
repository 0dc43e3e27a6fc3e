/*
 * Checks the sound service through its public face: which clip a sound name leads to, how its
 * players take turns, which play requests are dropped, and how the on/off switch is kept in a
 * settings file. The fixture gives each test an empty temporary data directory, so a switch stored
 * by one test cannot reach the next. Playback is observed through the played signal, whose handler
 * collects player numbers in a vector. A service must be started before it plays.
 */
#include "core/sfx.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace tw {
namespace {

class SfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X's in place, so it needs a writable buffer
        // and the string then holds the path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tw_sfx_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // The data directory is a global setting. The old one is kept so that TearDown can restore
        // it before the temporary one is removed.
        old_data_ = files::data_dir();
        files::set_data_dir(root_.string());
    }
    void TearDown() override {
        files::set_data_dir(old_data_);
        std::filesystem::remove_all(root_);
    }

    // Starts a service and records which player each sound went to.
    void start(Sfx& sfx) {
        sfx.start();
        conn_ =
            sfx.played.connect([this](int player, const std::string&) { used_.push_back(player); });
    }

    std::filesystem::path root_;
    std::string old_data_;
    std::vector<int> used_;
    Connection conn_;
};

TEST_F(SfxTest, EachSoundPlaysItsOwnClip) {
    // The game's sounds and the files they are, as the interface's sounds are
    // meant to be heard: written out here, not read from the service's table.
    const std::pair<const char*, const char*> sounds[] = {
        {"click", "click-a.ogg"},   {"tap", "tap-a.ogg"},      {"switch", "switch-a.ogg"},
        {"confirm", "click-b.ogg"}, {"error", "switch-b.ogg"},
    };
    EXPECT_STREQ(Sfx::SOUND_DIR, "assets/quillon/quillon_ui-pack/Sounds/");
    // Equal sizes, together with finding each name below, rule out an extra clip in the table.
    ASSERT_EQ(Sfx::CLIPS.size(), std::size(sounds));
    for (const auto& [name, file] : sounds) {
        SCOPED_TRACE(name);
        auto it = std::find_if(Sfx::CLIPS.begin(), Sfx::CLIPS.end(), [&](const Sfx::ClipEntry& c) {
            return std::string(c.name) == name;
        });
        ASSERT_NE(it, Sfx::CLIPS.end());
        EXPECT_STREQ(it->file, file);
        EXPECT_TRUE(files::resource_exists(std::string(Sfx::SOUND_DIR) + file));
    }
    Sfx sfx;
    start(sfx);
    for (const auto& [name, file] : sounds) EXPECT_TRUE(sfx.has_clip(name)) << name;
    EXPECT_FALSE(sfx.has_clip("click-a"));
    EXPECT_TRUE(sfx.enabled());
}

TEST_F(SfxTest, PlayersAreUsedInTurn) {
    Sfx sfx;
    start(sfx);
    // Seven plays over six players: the first six take 0 to 5, the seventh wraps to 0 and leaves 1
    // as the next. The names alternate to show that the turn does not depend on the sound.
    for (int i = 0; i < 7; ++i) sfx.play(i % 2 ? "click" : "confirm");
    EXPECT_EQ(used_, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(sfx.next_player(), 1);
}

TEST_F(SfxTest, SilentOrUnknownSoundsDoNotAdvance) {
    Sfx sfx;
    start(sfx);
    sfx.play("tap");
    sfx.play("no-such-sound");
    sfx.play("");
    EXPECT_EQ(sfx.next_player(), 1);
    sfx.set_enabled(false);
    sfx.play("tap");
    EXPECT_EQ(sfx.next_player(), 1);
    sfx.set_enabled(true);
    sfx.play("tap");
    EXPECT_EQ(used_, (std::vector<int>{0, 1}));
}

TEST_F(SfxTest, TheSwitchIsStoredAndReadAtStart) {
    {
        // This service ends with the block, so the next one can learn of the switch only from the
        // file.
        Sfx sfx;
        sfx.start();
        sfx.set_enabled(false);
        auto doc = json::decode(files::read_user_file(Sfx::SETTINGS_FILE).value_or(""));
        ASSERT_TRUE(doc);
        EXPECT_EQ(*doc, (Json{{"enabled", false}}));
    }
    Sfx later;
    start(later);
    EXPECT_FALSE(later.enabled());
    later.play("click");
    EXPECT_TRUE(used_.empty());
}

TEST_F(SfxTest, UnreadableSettingsLeaveSoundOn) {
    // No entry holds a boolean false under "enabled": 0 and null do not count as one, and [false]
    // is not an object.
    const char* files_text[] = {
        "{\"enabled\": true}", "{}", "not json", "[false]", "{\"enabled\": 0}",
        "{\"enabled\": null}", ""};
    for (const char* text : files_text) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(files::write_user_file(Sfx::SETTINGS_FILE, text));
        Sfx sfx;
        sfx.start();
        EXPECT_TRUE(sfx.enabled());
    }
}

TEST_F(SfxTest, NothingPlaysBeforeStart) {
    Sfx sfx;
    // Connected by hand, because the fixture's helper would start the service.
    auto c = sfx.played.connect([this](int p, const std::string&) { used_.push_back(p); });
    sfx.play("click");
    EXPECT_TRUE(used_.empty());
}

TEST_F(SfxTest, AnUnwritableDataDirectoryIsIgnored) {
    files::set_data_dir("/proc/tw-no-such-dir");
    Sfx sfx;
    sfx.start();
    sfx.set_enabled(false);  // cannot be stored; no crash, the switch still applies
    EXPECT_FALSE(sfx.enabled());
    Sfx again;
    // Nothing was stored, so a new service falls back to sound on.
    again.start();
    EXPECT_TRUE(again.enabled());
}

}  // namespace
}  // namespace tw
