#pragma once
// Application resources (read-only, shipped with the game) and the per-user
// data directory (small files, written atomically; failures are ignored by
// callers and reported only as a false result).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::files {

// --- Application resources -------------------------------------------------
// Paths are relative to the resource root, written with "/" (for example
// "data/game.json"). The root is the first of these folders that holds every
// resource the program cannot run without (see choose_resource_root):
//   1. the TW_RESOURCE_DIR environment variable, when set (then the only one:
//      a folder named on purpose is not second-guessed);
//   2. <folder of the binary>/../share/tarnwick: an installed copy, under any prefix;
//   3. <folder of the binary>/share/tarnwick: a build tree, which lays its
//      resources out there;
//   4. tarnwick/ in each folder of XDG_DATA_DIRS (/usr/local/share:/usr/share
//      when unset).
// Nothing depends on the working directory or on where the sources were built.
void set_resource_root(std::string dir);
const std::string& resource_root();               // chosen on first use when not set
std::string resource_path(std::string_view rel);  // root + "/" + rel
bool resource_exists(std::string_view rel);
std::optional<std::string> read_resource(std::string_view rel);
// The folders above, in the order they are tried.
std::vector<std::string> resource_root_candidates();
// Makes the first candidate that holds every one of `required` the resource
// root and gives "". When none does, gives a message for the player that says
// what is missing and where it was looked for, and leaves the root as it was.
std::string choose_resource_root(const std::vector<std::string>& required);

// --- Per-user data directory -------------------------------------------------
// Chosen once at start-up: --data-dir, else XDG_DATA_HOME/tarnwick (or
// ~/.local/share/tarnwick); created on first use.
void set_data_dir(std::string dir);
const std::string& data_dir();
// Where data_dir() points when nothing was set, from the environment now.
std::string default_data_dir();
std::string user_path(std::string_view name);
bool user_file_exists(std::string_view name);
std::optional<std::string> read_user_file(std::string_view name);
// Writes through a temporary file and a rename, so readers see the old or the
// new content, never a mix. `secret`: the file is readable by its user only.
// A failed write is counted (below).
bool write_user_file(std::string_view name, std::string_view content, bool secret = false);
bool remove_user_file(std::string_view name);
// Writes into the data folder that failed during this run (a full disk, a
// read-only folder), so the game can tell the player that progress is not
// kept. Writers that put per-user files by their own paths count theirs.
void count_failed_user_write();
size_t failed_user_writes();

// --- Plain paths ------------------------------------------------------------------
// The content of a regular file; nothing for anything else (a folder, a FIFO,
// a device), which is never waited on.
std::optional<std::string> read_file(const std::string& path);
bool write_file_atomic(const std::string& path, std::string_view content, bool secret = false);
bool make_dirs(const std::string& path);

// Leading and trailing white space removed.
std::string strip(std::string_view text);

}  // namespace tw::files
