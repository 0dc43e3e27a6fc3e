// The game as a player or a packager gets it: installed under a prefix of its
// own and run from another folder, with nothing pointing it at the build or
// the sources, it finds its resources beside itself; it keeps the player's
// files apart from them even in one folder; it says clearly what is missing
// when they are gone; and the Debian packages hold the same install.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/json.hpp"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;  // standard output and error together
};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `command` in `cwd` with nothing in the environment that could lead a
// program to resources other than its own: no TW_RESOURCE_DIR, a wrong
// TW_SOURCE_DIR, and XDG_DATA_DIRS naming no real folder (so that a copy
// installed on this machine cannot stand in).
Ran run_in(const fs::path& cwd, const std::string& command) {
    std::string full =
        "cd " + quoted(cwd) +
        " && env -u TW_RESOURCE_DIR TW_SOURCE_DIR=/nonexistent XDG_DATA_DIRS=/nonexistent " +
        command + " 2>&1";
    Ran r;
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A server started in the background from `cwd`, stopped when this goes.
class BackgroundServer {
  public:
    BackgroundServer(const fs::path& cwd, const std::string& binary, const std::string& args)
        : dir_(cwd) {
        run_in(cwd, "sh -c 'echo $$ > server.pid; exec " + binary + " " + args +
                        " > server.out 2> server.err' &");
        for (int i = 0; i < 300 && address_.empty(); ++i) {
            std::string out = slurp(dir_ / "server.out");
            if (auto nl = out.find('\n'); nl != std::string::npos) address_ = out.substr(0, nl);
            if (address_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~BackgroundServer() {
        pid_t pid = std::atoi(slurp(dir_ / "server.pid").c_str());
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // "http://127.0.0.1:PORT", or "" when the server did not start.
    const std::string& address() const { return address_; }
    std::string errors() const { return slurp(dir_ / "server.err"); }

  private:
    fs::path dir_;
    std::string address_;
};

// The bottom rows of a screenshot (where the tab bar's labels are), as RGBA bytes.
std::string bottom_rows(const fs::path& png, int rows) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return "";
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return "";
    std::string out;
    for (int y = std::max(0, s->h - rows); y < s->h; ++y)
        out.append(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return out;
}

class InstalledGame : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("tw_install_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "elsewhere");
        Ran r = run_in(root_, std::string("'") + TW_CMAKE + "' --install '" + TW_BUILD_DIR +
                                  "' --prefix " + quoted(prefix()));
        install_log_ = r.out;
        installed_ = r.status == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    void SetUp() override { ASSERT_TRUE(installed_) << install_log_; }

    static fs::path prefix() { return root_ / "prefix"; }
    static fs::path elsewhere() { return root_ / "elsewhere"; }
    // A data folder that has been through the name prompt, in `lang`.
    static fs::path data_dir(const std::string& name, const std::string& lang) {
        fs::path d = root_ / name;
        fs::create_directories(d);
        std::ofstream(d / "lang.txt") << lang;
        std::ofstream(d / "onboarded.json") << R"({"done": true})";
        return d;
    }

    static inline fs::path root_;
    static inline std::string install_log_;
    static inline bool installed_ = false;
};

TEST_F(InstalledGame, PlaysFromAnotherFolderAgainstTheInstalledServer) {
    const fs::path bin = prefix() / "bin";
    for (const char* f :
         {"bin/tarnwick", "bin/tarnwick-server", "share/tarnwick/data/game.json",
          "share/tarnwick/assets/i18n/ro.json", "share/tarnwick/ui/theme/tarnwick_theme",
          "share/tarnwick/ui/fonts/LICENSE-fonts-noto-core.txt",
          "share/applications/org.tarnwick.Tarnwick.desktop",
          "share/icons/hicolor/256x256/apps/org.tarnwick.Tarnwick.png",
          "share/man/man6/tarnwick-server.6", "share/doc/tarnwick/copyright",
          "lib/systemd/system/tarnwick-server.service", "etc/default/tarnwick-server"})
        EXPECT_TRUE(fs::exists(prefix() / f)) << f;
    // The unit names the server where this install put it.
    EXPECT_NE(slurp(prefix() / "lib/systemd/system/tarnwick-server.service")
                  .find("ExecStart=" + (bin / "tarnwick-server").string() + " "),
              std::string::npos);

    // No --rules: the installed server finds its own.
    BackgroundServer server(elsewhere(), quoted(bin / "tarnwick-server"),
                            "--listen 127.0.0.1:0 --db world.db");
    ASSERT_FALSE(server.address().empty()) << server.errors();

    auto play = [&](const std::string& client, const fs::path& data, const std::string& shot) {
        return run_in(elsewhere(), client + " --headless --size 540x960 --run-for 3 --data-dir " +
                                       quoted(data) + " --server " + server.address() +
                                       "/api --screenshot " + shot);
    };
    for (const char* lang : {"en", "ro"}) {
        fs::path data = data_dir(std::string("installed_") + lang, lang);
        Ran r = play(quoted(bin / "tarnwick"), data, std::string(lang) + ".png");
        EXPECT_EQ(r.status, 0) << r.out;
        // The installed server answered the installed client's guest login.
        auto auth = json::decode(slurp(data / "auth.json"));
        ASSERT_TRUE(auth && auth->is_object()) << lang;
        EXPECT_FALSE(json::str(*auth, "token").empty()) << lang;
    }
    Ran r = play(quoted(TW_BUILD_CLIENT), data_dir("build_en", "en"), "build_en.png");
    EXPECT_EQ(r.status, 0) << r.out;

    // The tab bar's labels: as the build tree draws them (same translations,
    // theme and fonts), and translated (Romanian differs from English).
    const int rows = 60;
    std::string en = bottom_rows(elsewhere() / "en.png", rows);
    ASSERT_FALSE(en.empty());
    EXPECT_TRUE(en == bottom_rows(elsewhere() / "build_en.png", rows));
    EXPECT_FALSE(en == bottom_rows(elsewhere() / "ro.png", rows));
}

// An install with the prefix ~/.local puts the resources in
// ~/.local/share/tarnwick, the very folder where an older version kept all of
// the player's files. The settings move to ~/.config/tarnwick, the login and
// the device stay, and the resources stay as they were.
TEST_F(InstalledGame, AnOlderVersionsFilesBesideAnInstallUnderTheHomeStayTheirs) {
    const fs::path home = root_ / "home";
    const fs::path local = home / ".local", old = local / "share/tarnwick";
    for (const char* d : {"bin", "share"}) fs::create_directories(local / d);
    fs::copy_file(prefix() / "bin/tarnwick", local / "bin/tarnwick");
    fs::copy(prefix() / "share/tarnwick", old, fs::copy_options::recursive);
    BackgroundServer server(elsewhere(), quoted(prefix() / "bin/tarnwick-server"),
                            "--listen 127.0.0.1:0 --db home.db");
    ASSERT_FALSE(server.address().empty()) << server.errors();
    const std::string device = R"({"deviceId":"0123456789abcdef0123456789abcdef"})";
    const std::pair<const char*, std::string> settings[] = {
        {"server_url.txt", server.address() + "/api"},
        {"lang.txt", "ro"},
        {"sfx.json", R"({"enabled":false})"},
    };
    for (const auto& [name, text] : settings) std::ofstream(old / name) << text;
    std::ofstream(old / "device.json") << device;
    fs::permissions(old / "device.json", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(old / "onboarded.json") << R"({"done": true})";

    Ran r = run_in(elsewhere(), "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME=" +
                                    quoted(home) + " " + quoted(local / "bin/tarnwick") +
                                    " --headless --size 540x960 --run-for 3");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const auto& [name, text] : settings) {
        EXPECT_EQ(slurp(home / ".config/tarnwick" / name), text) << name;
        EXPECT_FALSE(fs::exists(old / name)) << name;
    }
    // The stored address was read where it went: the login came from that server.
    EXPECT_EQ(slurp(old / "device.json"), device);
    auto auth = json::decode(slurp(old / "auth.json"));
    ASSERT_TRUE(auth && auth->is_object()) << r.out;
    EXPECT_FALSE(json::str(*auth, "token").empty());
    for (const char* secret : {"auth.json", "device.json"})
        EXPECT_EQ(fs::status(old / secret).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << secret;
    EXPECT_TRUE(fs::exists(old / "onboarded.json"));
    EXPECT_EQ(slurp(old / "data/game.json"), slurp(prefix() / "share/tarnwick/data/game.json"));
    EXPECT_TRUE(fs::exists(old / "ui/theme/tarnwick_theme"));
}

TEST_F(InstalledGame, TheServersUnitIsValidAndKeepsItsSandbox) {
    const std::string unit = quoted(prefix() / "lib/systemd/system/tarnwick-server.service");
    Ran verify = run_in(elsewhere(), "systemd-analyze verify --man=no " + unit);
    EXPECT_EQ(verify.status, 0) << verify.out;
    // systemd's own score of what the service could reach: 2.0 and below is
    // a service that runs as nobody in particular, sees only its state folder
    // and holds no capability.
    Ran security =
        run_in(elsewhere(), "systemd-analyze security --offline=yes --threshold=20 " + unit);
    EXPECT_EQ(security.status, 0) << security.out;

    // The server takes the settings file's variables as the unit hands them
    // over (on a free port, and with a database of its own here).
    const std::string settings = quoted(prefix() / "etc/default/tarnwick-server");
    BackgroundServer server(elsewhere(),
                            "env $(grep ^TW_ " + settings +
                                ") TW_SERVER_LISTEN=127.0.0.1:0 TW_SERVER_DB=settings.db " +
                                quoted(prefix() / "bin/tarnwick-server"),
                            "");
    EXPECT_FALSE(server.address().empty()) << server.errors();
    EXPECT_TRUE(fs::exists(elsewhere() / "settings.db"));
}

TEST_F(InstalledGame, MissingResourcesAreNamedAndEndTheRun) {
    // The programs alone, as if their resources had been deleted.
    const fs::path bare = root_ / "bare";
    fs::create_directories(bare / "bin");
    for (const char* p : {"tarnwick", "tarnwick-server"})
        fs::copy_file(prefix() / "bin" / p, bare / "bin" / p);

    Ran client = run_in(elsewhere(), quoted(bare / "bin/tarnwick") + " --headless --run-for 1");
    EXPECT_EQ(client.status, 1) << client.out;
    EXPECT_NE(client.out.find("assets/i18n/en.json"), std::string::npos) << client.out;
    EXPECT_NE(client.out.find((bare / "share/tarnwick").string() + ": not there"),
              std::string::npos)
        << client.out;

    Ran server = run_in(elsewhere(),
                        quoted(bare / "bin/tarnwick-server") + " --listen 127.0.0.1:0 --db x.db");
    EXPECT_EQ(server.status, 1) << server.out;
    EXPECT_NE(server.out.find("data/game.json"), std::string::npos) << server.out;
    EXPECT_NE(server.out.find("--rules"), std::string::npos) << server.out;
    EXPECT_FALSE(fs::exists(elsewhere() / "x.db"));

    // A copy whose resources are half there says which are missing.
    fs::create_directories(bare / "share/tarnwick");
    fs::copy(prefix() / "share/tarnwick/data", bare / "share/tarnwick/data",
             fs::copy_options::recursive);
    client = run_in(elsewhere(), quoted(bare / "bin/tarnwick") + " --headless --run-for 1");
    EXPECT_EQ(client.status, 1) << client.out;
    EXPECT_NE(client.out.find("share/tarnwick: lacks assets/i18n/en.json, ui/theme/tarnwick_theme"),
              std::string::npos)
        << client.out;
}

TEST_F(InstalledGame, DebianPackagesHoldTheInstallAndNameTheirDependencies) {
    const fs::path debs = root_ / "debs";
    Ran r = run_in(root_, std::string("'") + TW_CPACK + "' -G DEB -B " + quoted(debs) +
                              " --config '" + TW_BUILD_DIR + "/CPackConfig.cmake'");
    ASSERT_EQ(r.status, 0) << r.out;
    auto deb = [&](const std::string& name) {
        for (const auto& e : fs::directory_iterator(debs))
            if (e.path().filename().string().starts_with(name + "_") &&
                e.path().extension() == ".deb")
                return e.path();
        return fs::path();
    };
    const fs::path game = deb("tarnwick"), server = deb("tarnwick-server"),
                   data = deb("tarnwick-data");
    ASSERT_FALSE(game.empty() || server.empty() || data.empty()) << r.out;

    auto field = [&](const fs::path& d, const char* name) {
        return run_in(root_, "dpkg-deb -f " + quoted(d) + " " + name).out;
    };
    std::string depends = field(game, "Depends");
    for (const char* dep : {"libsdl2-2.0-0", "libcurl", "tarnwick-data (=", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(dep), std::string::npos) << dep << " in " << depends;
    EXPECT_NE(field(server, "Depends").find("libsqlite3"), std::string::npos);
    EXPECT_EQ(field(data, "Architecture"), "all\n");
    EXPECT_EQ(run_in(root_, "dpkg-deb -I " + quoted(server) + " conffiles").out,
              "/etc/default/tarnwick-server\n");

    // The three unpacked together are an installed copy under /usr.
    const fs::path sys = root_ / "unpacked";
    for (const fs::path& d : {game, server, data}) {
        Ran x = run_in(root_, "dpkg-deb -x " + quoted(d) + " " + quoted(sys));
        ASSERT_EQ(x.status, 0) << x.out;
    }
    std::string unit = slurp(sys / "usr/lib/systemd/system/tarnwick-server.service");
    EXPECT_NE(unit.find("ExecStart=/usr/bin/tarnwick-server "), std::string::npos) << unit;
    EXPECT_NE(unit.find("EnvironmentFile=-/etc/default/tarnwick-server"), std::string::npos)
        << unit;
    for (const char* f :
         {"usr/share/tarnwick/ui/theme/tarnwick_theme",
          "usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml",
          "usr/share/doc/tarnwick-server/copyright", "usr/share/doc/tarnwick-data/LICENSE"})
        EXPECT_TRUE(fs::exists(sys / f)) << f;
    BackgroundServer unpacked(elsewhere(), quoted(sys / "usr/bin/tarnwick-server"),
                              "--listen 127.0.0.1:0 --db unpacked.db");
    EXPECT_FALSE(unpacked.address().empty()) << unpacked.errors();
    Ran client = run_in(elsewhere(), quoted(sys / "usr/bin/tarnwick") +
                                         " --headless --run-for 1 --data-dir " +
                                         quoted(root_ / "unpacked_data"));
    EXPECT_EQ(client.status, 0) << client.out;
}

}  // namespace
}  // namespace tw
