#include "platform/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw::files {
namespace {

std::string g_resource_root;
bool g_resource_root_set = false;
std::atomic<size_t> g_failed_user_writes{0};

bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string executable_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return parent_of(std::string(buf, static_cast<size_t>(n)));
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A root used when the program named no required resources: the first
// candidate that exists, else the first one (so that messages name a place).
std::string first_existing_root() {
    std::vector<std::string> roots = resource_root_candidates();
    for (const std::string& r : roots)
        if (is_dir(r)) return r;
    return roots.empty() ? "." : roots.front();
}

std::string home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

bool write_all(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A name no other writer in this or another process picks at the same time.
std::string temp_name_for(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

// --- Application resources -------------------------------------------------

void set_resource_root(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    g_resource_root = std::move(dir);
    g_resource_root_set = true;
}

const std::string& resource_root() {
    if (!g_resource_root_set) set_resource_root(first_existing_root());
    return g_resource_root;
}

std::string resource_path(std::string_view rel) { return resource_root() + "/" + std::string(rel); }

bool resource_exists(std::string_view rel) { return is_file(resource_path(rel)); }

std::optional<std::string> read_resource(std::string_view rel) {
    return read_file(resource_path(rel));
}

std::vector<std::string> resource_root_candidates() {
    if (const char* env = std::getenv("TW_RESOURCE_DIR"); env && *env) return {env};
    std::vector<std::string> roots;
    if (std::string exe = executable_dir(); !exe.empty()) {
        roots.push_back(parent_of(exe) + "/share/tarnwick");
        roots.push_back(exe + "/share/tarnwick");
    }
    // XDG: an unset or empty XDG_DATA_DIRS means /usr/local/share:/usr/share,
    // and relative entries are invalid and skipped.
    const char* xdg = std::getenv("XDG_DATA_DIRS");
    std::string dirs = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string d = dirs.substr(start, end - start);
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        std::string root = d == "/" ? "/tarnwick" : d + "/tarnwick";
        // An installed copy's own folder may be listed again here.
        bool seen = std::find(roots.begin(), roots.end(), root) != roots.end();
        if (!d.empty() && d.front() == '/' && !seen) roots.push_back(root);
        start = end + 1;
    }
    return roots;
}

std::string choose_resource_root(const std::vector<std::string>& required) {
    std::vector<std::string> roots = resource_root_candidates();
    std::string where;
    for (const std::string& root : roots) {
        std::string missing;
        for (const std::string& rel : required) {
            if (is_file(root + "/" + rel)) continue;
            missing += missing.empty() ? "" : ", ";
            missing += rel;
        }
        if (missing.empty()) {
            set_resource_root(root);
            return "";
        }
        where += "\n  " + root + (is_dir(root) ? ": lacks " + missing : ": not there");
    }
    std::string names;
    for (const std::string& rel : required) names += (names.empty() ? "" : ", ") + rel;
    return "the game's resources (" + names + ") were not found. Looked in:" + where +
           "\nReinstall the game, or set TW_RESOURCE_DIR to the folder that holds them.";
}

// --- Per-user folders --------------------------------------------------------

namespace {

struct UserFile {
    std::string_view name;
    UserDir dir;
};

// Every per-user file of the game and its folder.
constexpr UserFile USER_FILES[] = {
    {"server_url.txt", UserDir::Config}, {"lang.txt", UserDir::Config},
    {"sfx.json", UserDir::Config},       {"replay.json", UserDir::Config},
    {"auth.json", UserDir::Data},        {"device.json", UserDir::Data},
    {"onboarded.json", UserDir::Data},   {"window.json", UserDir::State},
    {"notices.json", UserDir::Config},   {"text_size.json", UserDir::Config},
};

struct UserDirs {
    bool chosen = false;
    bool single = false;
    std::string dirs[3];
    // Files that could not be moved to their folder, by name: used where
    // they lie for this run.
    std::vector<std::pair<std::string, std::string>> left_behind;
};

UserDirs& user_dirs() {
    static UserDirs d;
    return d;
}

size_t index_of(UserDir which) { return static_cast<size_t>(which); }

std::string without_trailing_slashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// XDG says a relative value is invalid and must be ignored, as is an empty one.
std::string xdg_home(const char* variable, const char* fallback_under_home) {
    if (const char* v = std::getenv(variable); v && v[0] == '/')
        return without_trailing_slashes(v) + "/tarnwick";
    return home_dir() + "/" + fallback_under_home + "/tarnwick";
}

// Moves one file, across file systems too; false when it stays where it was.
bool move_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::optional<std::string> content = read_file(from);
    const bool secret = (st.st_mode & 077) == 0;
    if (!content || !write_file_atomic(to, *content, secret)) return false;
    return ::unlink(from.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

UserDir user_dir_of(std::string_view name) {
    for (const UserFile& f : USER_FILES)
        if (f.name == name) return f.dir;
    return UserDir::Data;
}

std::string default_user_dir(UserDir which) {
    switch (which) {
        case UserDir::Config:
            return xdg_home("XDG_CONFIG_HOME", ".config");
        case UserDir::State:
            return xdg_home("XDG_STATE_HOME", ".local/state");
        case UserDir::Data:
            break;
    }
    return xdg_home("XDG_DATA_HOME", ".local/share");
}

std::string default_data_dir() { return default_user_dir(UserDir::Data); }

void use_default_user_dirs() {
    UserDirs& d = user_dirs();
    for (UserDir which : {UserDir::Config, UserDir::Data, UserDir::State})
        d.dirs[index_of(which)] = default_user_dir(which);
    d.single = false;
    d.chosen = true;
    d.left_behind.clear();
}

void set_data_dir(std::string dir) {
    UserDirs& d = user_dirs();
    dir = without_trailing_slashes(std::move(dir));
    for (std::string& each : d.dirs) each = dir;
    d.single = true;
    d.chosen = true;
    d.left_behind.clear();
}

const std::string& user_dir(UserDir which) {
    if (!user_dirs().chosen) use_default_user_dirs();
    return user_dirs().dirs[index_of(which)];
}

const std::string& data_dir() { return user_dir(UserDir::Data); }

bool single_user_dir() {
    (void)user_dir(UserDir::Data);
    return user_dirs().single;
}

std::vector<std::string> move_old_user_files() {
    std::vector<std::string> moved;
    if (single_user_dir()) return moved;
    UserDirs& d = user_dirs();
    // The old versions kept everything in what is the data folder now.
    const std::string& old_dir = user_dir(UserDir::Data);
    for (const UserFile& f : USER_FILES) {
        const std::string& new_dir = user_dir(f.dir);
        if (new_dir == old_dir) continue;
        const std::string name(f.name);
        const std::string from = old_dir + "/" + name, to = new_dir + "/" + name;
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::lstat(to.c_str(), &st) == 0) continue;  // the new place wins
        if (make_dirs(new_dir) && move_file(from, to))
            moved.push_back(name);
        else
            d.left_behind.emplace_back(name, from);
    }
    return moved;
}

std::string user_path(std::string_view name) {
    (void)user_dir(UserDir::Data);
    for (const auto& [left, path] : user_dirs().left_behind)
        if (left == name) return path;
    return user_dir(user_dir_of(name)) + "/" + std::string(name);
}

std::string user_folder(std::string_view name) { return parent_of(user_path(name)); }

bool user_file_exists(std::string_view name) { return is_file(user_path(name)); }

std::optional<std::string> read_user_file(std::string_view name) {
    return read_file(user_path(name));
}

bool write_user_file(std::string_view name, std::string_view content, bool secret) {
    const std::string path = user_path(name);
    if (make_dirs(parent_of(path)) && write_file_atomic(path, content, secret)) return true;
    count_failed_user_write();
    return false;
}

void count_failed_user_write() { ++g_failed_user_writes; }
size_t failed_user_writes() { return g_failed_user_writes; }

bool remove_user_file(std::string_view name) {
    return ::unlink(user_path(name).c_str()) == 0 || errno == ENOENT;
}

// --- Plain paths ------------------------------------------------------------------

std::optional<std::string> read_file(const std::string& path) {
    // Opened without blocking: a FIFO or a device put where a file should be
    // would otherwise hold the open (and the game's start) forever. Only a
    // regular file is read; for one, O_NONBLOCK changes nothing.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool write_file_atomic(const std::string& path, std::string_view content, bool secret) {
    // The temporary file lives in the target's folder so that the rename stays
    // on one file system and is atomic. A secret is created with its final
    // mode: it is never readable by others, not even for a moment.
    const mode_t mode = secret ? 0600 : 0644;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = temp_name_for(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = write_all(fd, content);
    // umask may have narrowed a plain file's mode; a secret's 0600 only ever
    // gets narrower, but make sure of it in case the umask was unusual.
    if (ok && secret) ok = ::fchmod(fd, 0600) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a correct file.
    int dir = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool make_dirs(const std::string& path) {
    if (path.empty()) return false;
    if (is_dir(path)) return true;
    std::string parent = parent_of(path);
    if (parent != path && !make_dirs(parent)) return false;
    // User data (the login among it) is nobody else's business.
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    return errno == EEXIST && is_dir(path);
}

std::string strip(std::string_view text) {
    constexpr std::string_view ws = " \t\n\r\f\v";
    auto first = text.find_first_not_of(ws);
    if (first == std::string_view::npos) return "";
    auto last = text.find_last_not_of(ws);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace tw::files
