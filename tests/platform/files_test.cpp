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
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        saved_data_dir = files::data_dir();
        saved_resource_root = files::resource_root();
    }
    void TearDown() override {
        files::set_data_dir(saved_data_dir);
        files::set_resource_root(saved_resource_root);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static unsigned mode_of(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    std::vector<std::string> names_in(const std::string& d) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir, saved_data_dir, saved_resource_root;
};

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(files::write_file_atomic(path("a.json"), "first version, longer"));
    ASSERT_TRUE(files::write_file_atomic(path("a.json"), "second"));
    EXPECT_EQ(files::read_file(path("a.json")), "second");
    std::string binary("x\0y\xff", 4);
    ASSERT_TRUE(files::write_file_atomic(path("b.bin"), binary));
    EXPECT_EQ(files::read_file(path("b.bin")), binary);
    ASSERT_TRUE(files::write_file_atomic(path("empty"), ""));
    EXPECT_EQ(files::read_file(path("empty")), "");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.json", "b.bin", "empty"}));
}

TEST_F(FilesTest, SecretFilesAreReadableByTheirUserOnly) {
    mode_t old = ::umask(0);  // the most permissive umask must not widen a secret
    EXPECT_TRUE(files::write_file_atomic(path("plain"), "p"));
    EXPECT_TRUE(files::write_file_atomic(path("secret"), "s", /*secret=*/true));
    // A secret written over a file that others could read takes its own mode.
    EXPECT_TRUE(files::write_file_atomic(path("plain"), "now secret", /*secret=*/true));
    ::umask(old);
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
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a_dir", "regular"}));
    EXPECT_TRUE(names_in(path("a_dir")).empty());
    EXPECT_EQ(files::read_file(path("regular")), "r");

    if (::geteuid() != 0) {  // root writes anywhere
        fs::create_directory(path("locked"));
        ::chmod(path("locked").c_str(), 0500);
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
    files::set_data_dir(dir);
    EXPECT_FALSE(files::read_user_file("auth.json").has_value());
    EXPECT_FALSE(files::user_file_exists("auth.json"));
    EXPECT_FALSE(files::read_file("/dev/zero").has_value());
}

TEST_F(FilesTest, FailedUserWritesAreCounted) {
    const size_t before = files::failed_user_writes();
    files::set_data_dir(dir);
    EXPECT_TRUE(files::write_user_file("lang.txt", "ro"));
    EXPECT_EQ(files::failed_user_writes(), before);
    // A file where the data folder should be (a full disk or a read-only
    // folder fail the same way, and this one also for root).
    ASSERT_TRUE(files::write_file_atomic(path("blocked"), "x"));
    files::set_data_dir(path("blocked"));
    EXPECT_FALSE(files::write_user_file("lang.txt", "ro"));
    EXPECT_FALSE(files::write_user_file("sfx.json", "{}"));
    EXPECT_EQ(files::failed_user_writes(), before + 2);
}

TEST_F(FilesTest, UserFilesLiveInTheDataDirMadeOnFirstWrite) {
    const std::string data = path("deep/data");
    files::set_data_dir(data + "/");
    EXPECT_EQ(files::data_dir(), data);
    EXPECT_FALSE(files::user_file_exists("lang.txt"));
    EXPECT_FALSE(files::read_user_file("lang.txt").has_value());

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

TEST_F(FilesTest, ResourcesAreRegularFilesUnderTheRoot) {
    ASSERT_TRUE(files::write_file_atomic(path("game.json"), "{}"));
    fs::create_directory(path("data"));
    files::set_resource_root(dir + "/");
    EXPECT_EQ(files::resource_root(), dir);
    EXPECT_EQ(files::resource_path("game.json"), dir + "/game.json");
    EXPECT_TRUE(files::resource_exists("game.json"));
    EXPECT_FALSE(files::resource_exists("data"));
    EXPECT_FALSE(files::resource_exists("missing.png"));
    EXPECT_EQ(files::read_resource("game.json"), "{}");
}

// The lookup reads TW_RESOURCE_DIR and XDG_DATA_DIRS; each case sets them and
// the fixture puts them back.
class ResourceLookup : public FilesTest {
  protected:
    void SetUp() override {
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
            ASSERT_TRUE(files::write_file_atomic(root + "/" + f, "{}"));
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

TEST_F(ResourceLookup, CandidatesAreBesideTheBinaryThenXdgDataDirs) {
    const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string installed = fs::path(exe).parent_path().string() + "/share/tarnwick";
    struct Case {
        const char* xdg;  // nullptr: unset
        std::vector<std::string> after_binary;
    };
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
    EXPECT_EQ(files::resource_root_candidates(), std::vector<std::string>{"/somewhere/res"});
}

// The names are the test's own, so that the folders beside the test program
// (a build tree's resources) hold none of them.
TEST_F(ResourceLookup, TheFirstFolderHoldingEveryRequiredFileIsChosen) {
    make_root(path("a/tarnwick"), {"probe/rules.json"});
    make_root(path("b/tarnwick"), {"probe/rules.json", "probe/en.json"});
    make_root(path("c/tarnwick"), {"probe/rules.json", "probe/en.json"});
    ::setenv("XDG_DATA_DIRS", (path("a") + ":" + path("b") + ":" + path("c")).c_str(), 1);
    EXPECT_EQ(files::choose_resource_root({"probe/rules.json", "probe/en.json"}), "");
    EXPECT_EQ(files::resource_root(), path("b/tarnwick"));
    EXPECT_EQ(files::read_resource("probe/en.json"), "{}");
    EXPECT_EQ(files::choose_resource_root({"probe/rules.json"}), "");
    EXPECT_EQ(files::resource_root(), path("a/tarnwick"));
}

TEST_F(ResourceLookup, NoneHoldingThemSaysWhatIsMissingWhereAndKeepsTheRoot) {
    make_root(path("a/tarnwick"), {"probe/rules.json"});
    ::setenv("XDG_DATA_DIRS", (path("a") + ":" + path("gone")).c_str(), 1);
    files::set_resource_root(path("kept"));
    std::string message = files::choose_resource_root({"probe/rules.json", "probe/theme"});
    EXPECT_NE(message.find("(probe/rules.json, probe/theme)"), std::string::npos) << message;
    EXPECT_NE(message.find(path("a/tarnwick") + ": lacks probe/theme\n"), std::string::npos)
        << message;
    EXPECT_NE(message.find(path("gone/tarnwick") + ": not there"), std::string::npos) << message;
    EXPECT_NE(message.find("TW_RESOURCE_DIR"), std::string::npos) << message;
    EXPECT_EQ(files::resource_root(), path("kept"));
}

TEST(FilesStrip, RemovesSurroundingWhiteSpaceOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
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
