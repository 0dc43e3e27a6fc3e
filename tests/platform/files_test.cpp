/*
 * Checks how files are read and written, which folder each user file belongs in and how the
 * resource folder is found, all with real files in a temporary folder. The data folder, the
 * resource root and the environment variables belong to the whole process, so the fixtures save
 * them before a test and put them back after it. Tests of the user folders set the variables
 * first, then call use_default_user_dirs, and only then compare paths and what lies on disk.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tw-files-test-XXXXXX";
        // mkdtemp writes the folder's real name over the X's, so the template has to be an array
        // that can be changed.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        saved_data_dir = files::data_dir();
        saved_resource_root = files::resource_root();
    }
    void TearDown() override {
        files::set_data_dir(saved_data_dir);
        files::set_resource_root(saved_resource_root);
        std::error_code ec;
        // The error code version does not throw, so a failed clean-up cannot upset the test run.
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Only the permission bits are returned. A file that cannot be looked up gives 0, which
    // matches none of the modes the tests expect, so a missing file fails the check.
    static unsigned mode_of(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    std::vector<std::string> names_in(const std::string& d) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
        // The order in which a folder lists its entries is not fixed, so the names are sorted
        // before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir, saved_data_dir, saved_resource_root;
};

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    // The first text is the longer one, so a write over the old content would leave a tail behind
    // "second".
    ASSERT_TRUE(files::write_file_atomic(path("a.json"), "first version, longer"));
    ASSERT_TRUE(files::write_file_atomic(path("a.json"), "second"));
    EXPECT_EQ(files::read_file(path("a.json")), "second");
    // The length of 4 keeps the zero byte and what follows it: x, \0, y and \xff.
    std::string binary("x\0y\xff", 4);
    ASSERT_TRUE(files::write_file_atomic(path("b.bin"), binary));
    EXPECT_EQ(files::read_file(path("b.bin")), binary);
    ASSERT_TRUE(files::write_file_atomic(path("empty"), ""));
    // An empty file reads as an empty string, which is different from the missing value given for
    // a file that cannot be read.
    EXPECT_EQ(files::read_file(path("empty")), "");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.json", "b.bin", "empty"}));
}

TEST_F(FilesTest, SecretFilesAreReadableByTheirUserOnly) {
    mode_t old = ::umask(0);  // the most permissive umask must not widen a secret
    // EXPECT and not ASSERT, because a fatal failure would leave the test before the process's
    // umask is put back.
    EXPECT_TRUE(files::write_file_atomic(path("plain"), "p"));
    EXPECT_TRUE(files::write_file_atomic(path("secret"), "s", /*secret=*/true));
    // A secret written over a file that others could read takes its own mode.
    EXPECT_TRUE(files::write_file_atomic(path("plain"), "now secret", /*secret=*/true));
    ::umask(old);
    // With a umask of 0 nothing is masked out, so 0600 can only come from the write itself.
    EXPECT_EQ(mode_of(path("secret")), 0600u);
    EXPECT_EQ(mode_of(path("plain")), 0600u);
    EXPECT_EQ(files::read_file(path("plain")), "now secret");
}

TEST_F(FilesTest, FailedWritesReturnFalseAndLeaveNoTrace) {
    ASSERT_TRUE(files::write_file_atomic(path("regular"), "r"));
    fs::create_directory(path("a_dir"));
    const std::string targets[] = {
        path("missing/parent/file"),  // no such folder
        path("regular/file"),         // a file where a folder should be
        path("a_dir"),                // a folder where the file should be
    };
    for (const auto& t : targets) EXPECT_FALSE(files::write_file_atomic(t, "x")) << t;
    // The listings show that a failed write removes its temporary file too and does not touch what
    // was there.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a_dir", "regular"}));
    EXPECT_TRUE(names_in(path("a_dir")).empty());
    EXPECT_EQ(files::read_file(path("regular")), "r");

    if (::geteuid() != 0) {  // root writes anywhere
        fs::create_directory(path("locked"));
        ::chmod(path("locked").c_str(), 0500);
        // The folder may be read and entered but not written to, so no new file can be made in it.
        EXPECT_FALSE(files::write_file_atomic(path("locked/f"), "x", true));
        ::chmod(path("locked").c_str(), 0700);
    }
}

TEST_F(FilesTest, ReadingWhatIsNotARegularFileGivesNothingAndNeverWaits) {
    EXPECT_FALSE(files::read_file(path("nope")).has_value());
    EXPECT_FALSE(files::read_file(dir).has_value());
    EXPECT_FALSE(files::read_file("").has_value());
    // A FIFO without a writer would hold a blocking open forever.
    ASSERT_EQ(::mkfifo(path("auth.json").c_str(), 0600), 0);
    EXPECT_FALSE(files::read_file(path("auth.json")).has_value());
    // The same FIFO is now tried under the names of user files, which must refuse it in the same
    // way and must not report it as existing.
    files::set_data_dir(dir);
    EXPECT_FALSE(files::read_user_file("auth.json").has_value());
    EXPECT_FALSE(files::user_file_exists("auth.json"));
    // This device never comes to an end, so reading it until it does would never finish.
    EXPECT_FALSE(files::read_file("/dev/zero").has_value());
}

TEST_F(FilesTest, FailedUserWritesAreCounted) {
    // The count belongs to the whole process and other tests may have raised it, so only the
    // difference is checked.
    const size_t before = files::failed_user_writes();
    files::set_data_dir(dir);
    EXPECT_TRUE(files::write_user_file("lang.txt", "ro"));
    EXPECT_EQ(files::failed_user_writes(), before);
    // A file where the data folder should be (a full disk or a read-only
    // folder fail the same way, and this one also for root).
    ASSERT_TRUE(files::write_file_atomic(path("blocked"), "x"));
    // The data folder is now the path of a regular file, so neither the folder nor anything in it
    // can be made.
    files::set_data_dir(path("blocked"));
    EXPECT_FALSE(files::write_user_file("lang.txt", "ro"));
    EXPECT_FALSE(files::write_user_file("sfx.json", "{}"));
    EXPECT_EQ(files::failed_user_writes(), before + 2);
}

TEST_F(FilesTest, UserFilesLiveInTheDataDirMadeOnFirstWrite) {
    const std::string data = path("deep/data");
    // Neither level of this path exists yet. The slash at the end is dropped, as the next check
    // shows.
    files::set_data_dir(data + "/");
    EXPECT_EQ(files::data_dir(), data);
    EXPECT_FALSE(files::user_file_exists("lang.txt"));
    EXPECT_FALSE(files::read_user_file("lang.txt").has_value());

    // This first write makes both missing folders, and the data folder comes out closed to other
    // users.
    ASSERT_TRUE(files::write_user_file("lang.txt", "ro"));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(files::user_path("lang.txt"), data + "/lang.txt");
    EXPECT_TRUE(files::user_file_exists("lang.txt"));
    EXPECT_EQ(files::read_user_file("lang.txt"), "ro");

    EXPECT_TRUE(files::remove_user_file("lang.txt"));
    EXPECT_TRUE(files::remove_user_file("lang.txt"));  // already gone counts as removed
    EXPECT_FALSE(files::user_file_exists("lang.txt"));
}

TEST_F(FilesTest, DefaultDataDirFollowsXdgThenHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // The values are copied before setenv is called, because the pointers from getenv may not hold
    // afterwards. Later the old pointers only tell whether a variable was set at all.
    std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(files::default_data_dir(), "/xdg/data/tarnwick");
    ::setenv("XDG_DATA_HOME", "relative/path", 1);  // invalid by the XDG rules: ignored
    EXPECT_EQ(files::default_data_dir(), "/home/someone/.local/share/tarnwick");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(files::default_data_dir(), "/home/someone/.local/share/tarnwick");

    old_xdg ? ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    old_home ? ::setenv("HOME", saved_home.c_str(), 1) : ::unsetenv("HOME");
}

// The per-user folders read HOME and the XDG variables; each test sets them
// and the fixture puts them back.
class UserFolders : public FilesTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, since path() needs its temporary folder.
        FilesTest::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const char* v = std::getenv(name);
            // An empty optional stands for a variable that was not set, so TearDown can tell that
            // from one set to an empty string.
            saved_env.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            ::unsetenv(name);
        }
        home = path("home");
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_env)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        FilesTest::TearDown();
    }
    // The mode is set after the write, so it does not depend on the umask or on how the file was
    // created.
    void put(const std::string& file, const std::string& text, mode_t mode = 0644) {
        fs::create_directories(fs::path(file).parent_path());
        ASSERT_TRUE(files::write_file_atomic(file, text));
        ::chmod(file.c_str(), mode);
    }
    // This is also the default data folder, which is why files of the Data kind have no need to
    // move.
    std::string old_dir() const { return home + "/.local/share/tarnwick"; }
    std::string config_dir() const { return home + "/.config/tarnwick"; }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
    std::string home;
};

TEST_F(UserFolders, EachFileLivesInItsXdgFolderAndDataDirPutsThemAllInOne) {
    struct Case {
        const char* name;
        files::UserDir dir;
    };
    // The last row stands for any name that is not known: it goes to the data folder.
    const Case cases[] = {
        {"server_url.txt", files::UserDir::Config}, {"lang.txt", files::UserDir::Config},
        {"sfx.json", files::UserDir::Config},       {"replay.json", files::UserDir::Config},
        {"auth.json", files::UserDir::Data},        {"device.json", files::UserDir::Data},
        {"onboarded.json", files::UserDir::Data},   {"window.json", files::UserDir::State},
        {"notices.json", files::UserDir::Config},   {"anything_else.json", files::UserDir::Data},
    };
    struct Env {
        const char *config, *data, *state;  // nullptr: unset
        std::string want_config, want_data, want_state;
    };
    const Env envs[] = {
        {nullptr, nullptr, nullptr, home + "/.config/tarnwick", home + "/.local/share/tarnwick",
         home + "/.local/state/tarnwick"},
        {"/x/cfg/", "/x/data", "/x/state", "/x/cfg/tarnwick", "/x/data/tarnwick",
         "/x/state/tarnwick"},
        // Relative values are invalid by the XDG rules, and ignored.
        {"cfg", "", "st", home + "/.config/tarnwick", home + "/.local/share/tarnwick",
         home + "/.local/state/tarnwick"},
    };
    for (const Env& e : envs) {
        auto set = [](const char* name, const char* v) {
            v ? ::setenv(name, v, 1) : ::unsetenv(name);
        };
        set("XDG_CONFIG_HOME", e.config);
        set("XDG_DATA_HOME", e.data);
        set("XDG_STATE_HOME", e.state);
        // Called after the variables are set for this case; it also leaves the mode in which one
        // folder holds everything.
        files::use_default_user_dirs();
        EXPECT_FALSE(files::single_user_dir());
        for (const Case& c : cases) {
            const std::string& want = c.dir == files::UserDir::Config ? e.want_config
                                      : c.dir == files::UserDir::Data ? e.want_data
                                                                      : e.want_state;
            EXPECT_EQ(files::user_dir_of(c.name), c.dir) << c.name;
            // "/x/cfg/" has to give "/x/cfg/tarnwick/lang.txt", so a slash at the end of a
            // variable must not be doubled.
            EXPECT_EQ(files::user_path(c.name), want + "/" + c.name) << c.name;
        }
    }
    files::set_data_dir(path("one"));
    EXPECT_TRUE(files::single_user_dir());
    // With one folder named, the kind of a file no longer matters and all the names end up in it.
    for (const Case& c : cases) EXPECT_EQ(files::user_path(c.name), path("one/") + c.name);

    // Each folder is made on its first write, private to its user.
    ::unsetenv("XDG_CONFIG_HOME");
    files::use_default_user_dirs();
    ASSERT_TRUE(files::write_user_file("lang.txt", "ro"));
    EXPECT_EQ(files::read_file(config_dir() + "/lang.txt"), "ro");
    EXPECT_EQ(mode_of(config_dir()), 0700u);
    // Writing a setting makes the settings' folder only; the data folder must not appear as a side
    // effect.
    EXPECT_FALSE(fs::exists(old_dir()));
}

// An older version kept every file in ~/.local/share/tarnwick, where an
// install with the prefix ~/.local also puts the resources, and where ./play
// keeps the server's world.
TEST_F(UserFolders, AnOlderVersionsSettingsMoveAndNothingElseDoes) {
    const std::vector<std::string> settings = {"server_url.txt", "lang.txt", "sfx.json",
                                               "replay.json"};
    // Each file holds its own name, so a mix-up during the move would show in the content.
    for (const std::string& name : settings) put(old_dir() + "/" + name, "old " + name);
    put(old_dir() + "/auth.json", R"({"token":"t","playerId":"p"})", 0600);
    put(old_dir() + "/device.json", R"({"deviceId":"d"})", 0600);
    put(old_dir() + "/onboarded.json", R"({"done":true})");
    const std::vector<std::string> others = {"server.db", "data/game.json", "assets/i18n/en.json"};
    // These are not the game's user files, though they share the folder. The move has to go by
    // known names and not take whatever it finds.
    for (const std::string& rel : others) put(old_dir() + "/" + rel, rel);

    // One folder named for everything (--data-dir) is left as it is.
    files::set_data_dir(old_dir());
    EXPECT_TRUE(files::move_old_user_files().empty());
    EXPECT_EQ(files::read_user_file("lang.txt"), "old lang.txt");

    files::use_default_user_dirs();
    std::vector<std::string> moved = files::move_old_user_files();
    // The order in which the moved names come back is not part of what is tested, so both lists
    // are sorted.
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> want = settings;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(moved, want);
    for (const std::string& name : settings) {
        EXPECT_EQ(files::read_user_file(name), "old " + name) << name;
        EXPECT_EQ(files::user_path(name), config_dir() + "/" + name);
        EXPECT_FALSE(fs::exists(old_dir() + "/" + name)) << name;
    }
    EXPECT_EQ(mode_of(config_dir()), 0700u);
    // The login and the device stay, as private as they were.
    for (const char* name : {"auth.json", "device.json"}) {
        // With no XDG variables set, the data folder is the old folder, so these two already lie
        // where they belong.
        EXPECT_EQ(files::user_path(name), old_dir() + "/" + name);
        EXPECT_EQ(mode_of(old_dir() + "/" + name), 0600u) << name;
    }
    EXPECT_TRUE(files::user_file_exists("onboarded.json"));
    for (const std::string& rel : others) EXPECT_EQ(files::read_file(old_dir() + "/" + rel), rel);
    EXPECT_TRUE(files::move_old_user_files().empty());  // once only
}

TEST_F(UserFolders, TheNewPlaceWinsAndAFileThatCannotMoveIsUsedWhereItLies) {
    // lang.txt lies in both places with different text, which later shows which one is used.
    // sfx.json lies only in the old one.
    put(old_dir() + "/lang.txt", "en");
    put(config_dir() + "/lang.txt", "ro");
    put(old_dir() + "/sfx.json", R"({"enabled":false})");
    // Where the settings' folder should be made, a file.
    put(path("blocked"), "x");
    ::setenv("XDG_CONFIG_HOME", path("blocked").c_str(), 1);
    files::use_default_user_dirs();
    // The settings' folder would be blocked/tarnwick, and blocked is a file, so the folder cannot
    // be made and nothing moves.
    EXPECT_TRUE(files::move_old_user_files().empty());
    // Where the move failed, the path still leads to the old file, for reading and for writing
    // alike, so the player's setting is neither lost nor split over two places.
    EXPECT_EQ(files::user_path("sfx.json"), old_dir() + "/sfx.json");
    EXPECT_EQ(files::read_user_file("sfx.json"), R"({"enabled":false})");
    EXPECT_TRUE(files::write_user_file("sfx.json", R"({"enabled":true})"));
    EXPECT_EQ(files::read_file(old_dir() + "/sfx.json"), R"({"enabled":true})");

    ::unsetenv("XDG_CONFIG_HOME");
    // Now the settings' folder can be used and the move is tried again. sfx.json goes over, but
    // lang.txt already exists there and is not overwritten.
    files::use_default_user_dirs();
    EXPECT_EQ(files::move_old_user_files(), std::vector<std::string>{"sfx.json"});
    EXPECT_EQ(files::read_user_file("lang.txt"), "ro");
    EXPECT_EQ(files::read_file(old_dir() + "/lang.txt"), "en");  // left alone
}

TEST_F(FilesTest, ResourcesAreRegularFilesUnderTheRoot) {
    ASSERT_TRUE(files::write_file_atomic(path("game.json"), "{}"));
    fs::create_directory(path("data"));
    files::set_resource_root(dir + "/");
    EXPECT_EQ(files::resource_root(), dir);
    EXPECT_EQ(files::resource_path("game.json"), dir + "/game.json");
    EXPECT_TRUE(files::resource_exists("game.json"));
    // A folder of that name exists, but only a regular file counts as a resource.
    EXPECT_FALSE(files::resource_exists("data"));
    EXPECT_FALSE(files::resource_exists("missing.png"));
    EXPECT_EQ(files::read_resource("game.json"), "{}");
}

// The lookup reads TW_RESOURCE_DIR and XDG_DATA_DIRS; each case sets them and
// the fixture puts them back.
class ResourceLookup : public FilesTest {
  protected:
    void SetUp() override {
        // The variables are cleared after this, so a resource folder set in the developer's own
        // shell cannot decide the outcome.
        FilesTest::SetUp();
        for (const char* name : {"TW_RESOURCE_DIR", "XDG_DATA_DIRS"}) {
            const char* v = std::getenv(name);
            saved_env.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_env)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        FilesTest::TearDown();
    }
    // A resource folder at `root` holding `files`.
    void make_root(const std::string& root, const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            fs::create_directories(fs::path(root + "/" + f).parent_path());
            // The parameter named files does not get in the way here: in front of :: a name is
            // looked up among namespaces and types only.
            ASSERT_TRUE(files::write_file_atomic(root + "/" + f, "{}"));
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

TEST_F(ResourceLookup, CandidatesAreBesideTheBinaryThenXdgDataDirs) {
    const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
    // For a program in /usr/bin this is /usr/share/tarnwick, the usual place after an install.
    const std::string installed = fs::path(exe).parent_path().string() + "/share/tarnwick";
    struct Case {
        const char* xdg;  // nullptr: unset
        std::vector<std::string> after_binary;
    };
    // An empty variable counts as unset and gives the two standard folders. Entries keep their
    // order, lose a slash at the end and get the game's folder name added, so "/" becomes
    // "/tarnwick".
    const Case cases[] = {
        {nullptr, {"/usr/local/share/tarnwick", "/usr/share/tarnwick"}},
        {"", {"/usr/local/share/tarnwick", "/usr/share/tarnwick"}},
        {"/opt/a:/opt/b/", {"/opt/a/tarnwick", "/opt/b/tarnwick"}},
        {"relative/dir::/c", {"/c/tarnwick"}},  // relative and empty entries are invalid
        {"/", {"/tarnwick"}},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_DATA_DIRS", c.xdg, 1) : ::unsetenv("XDG_DATA_DIRS");
        std::vector<std::string> want = {installed, exe + "/share/tarnwick"};
        want.insert(want.end(), c.after_binary.begin(), c.after_binary.end());
        EXPECT_EQ(files::resource_root_candidates(), want) << (c.xdg ? c.xdg : "(unset)");
    }
    // A folder named on purpose is the only one.
    ::setenv("TW_RESOURCE_DIR", "/somewhere/res", 1);
    // XDG_DATA_DIRS is still set from the last case and is ignored all the same, as are the
    // folders beside the program.
    EXPECT_EQ(files::resource_root_candidates(), std::vector<std::string>{"/somewhere/res"});
}

// The names are the test's own, so that the folders beside the test program
// (a build tree's resources) hold none of them.
TEST_F(ResourceLookup, TheFirstFolderHoldingEveryRequiredFileIsChosen) {
    // The first folder lacks en.json, so the search has to go on to b. c is complete as well but
    // comes later and must not be taken.
    make_root(path("a/tarnwick"), {"probe/rules.json"});
    make_root(path("b/tarnwick"), {"probe/rules.json", "probe/en.json"});
    make_root(path("c/tarnwick"), {"probe/rules.json", "probe/en.json"});
    ::setenv("XDG_DATA_DIRS", (path("a") + ":" + path("b") + ":" + path("c")).c_str(), 1);
    // An empty string means success; otherwise the text says what went wrong.
    EXPECT_EQ(files::choose_resource_root({"probe/rules.json", "probe/en.json"}), "");
    EXPECT_EQ(files::resource_root(), path("b/tarnwick"));
    EXPECT_EQ(files::read_resource("probe/en.json"), "{}");
    // Every call searches again from the start. With only rules.json asked for, the first folder
    // is good enough, although b was chosen before.
    EXPECT_EQ(files::choose_resource_root({"probe/rules.json"}), "");
    EXPECT_EQ(files::resource_root(), path("a/tarnwick"));
}

TEST_F(ResourceLookup, NoneHoldingThemSaysWhatIsMissingWhereAndKeepsTheRoot) {
    make_root(path("a/tarnwick"), {"probe/rules.json"});
    ::setenv("XDG_DATA_DIRS", (path("a") + ":" + path("gone")).c_str(), 1);
    // The root is set to a recognisable value first, so that the last check can show a failed
    // search did not change it.
    files::set_resource_root(path("kept"));
    // No folder holds probe/theme, so the search must fail and say why for each place: a has the
    // rules and lacks only the theme, while gone does not exist at all.
    std::string message = files::choose_resource_root({"probe/rules.json", "probe/theme"});
    EXPECT_NE(message.find("(probe/rules.json, probe/theme)"), std::string::npos) << message;
    EXPECT_NE(message.find(path("a/tarnwick") + ": lacks probe/theme\n"), std::string::npos)
        << message;
    EXPECT_NE(message.find(path("gone/tarnwick") + ": not there"), std::string::npos) << message;
    // The message also names the variable with which the user can point to the right folder.
    EXPECT_NE(message.find("TW_RESOURCE_DIR"), std::string::npos) << message;
    EXPECT_EQ(files::resource_root(), path("kept"));
}

TEST(FilesStrip, RemovesSurroundingWhiteSpaceOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Text made of white space alone becomes empty, while spaces and line breaks between other
    // characters are kept.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n\f\v", ""},
        {"x", "x"},
        {"  a b  ", "a b"},
        {"\nhttps://h/api/\n", "https://h/api/"},
        {"a\n\nb", "a\n\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::strip(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
}  // namespace tw
