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

// --- Per-user folders --------------------------------------------------------
// The player's files lie in three folders, as the XDG base directories have it:
//   Config: what the player chose (the server address, the language, the
//           switches), in XDG_CONFIG_HOME/tarnwick (~/.config/tarnwick);
//   Data:   what the game made and cannot make again (the login, the device
//           identifier, the onboarding flag), in XDG_DATA_HOME/tarnwick
//           (~/.local/share/tarnwick);
//   State:  what may be lost (the window's size), in XDG_STATE_HOME/tarnwick
//           (~/.local/state/tarnwick).
// One table says which file goes where (user_dir_of); callers name files
// only. They are plain names at the top of their folder, and the resources
// all lie in subfolders of theirs, so the two never meet even where one
// folder holds both (an install with the prefix ~/.local). Folders are made
// on first write, readable by their user only.
enum class UserDir { Config, Data, State };
// The folder of a per-user file: by the table, Data for a name it lacks.
UserDir user_dir_of(std::string_view name);
// The folder the environment names now.
std::string default_user_dir(UserDir which);
std::string default_data_dir();  // default_user_dir(UserDir::Data)
// The folder in use: chosen from the environment on first use unless set.
const std::string& user_dir(UserDir which);
const std::string& data_dir();  // user_dir(UserDir::Data)
// One folder for every per-user file (--data-dir, tests).
void set_data_dir(std::string dir);
// Back to the folders the environment names now.
void use_default_user_dirs();
// True when one folder holds everything (after set_data_dir).
bool single_user_dir();

// The files an older version kept: it had every file in the data folder.
// Those that belong elsewhere now are moved to their folder; a file already
// in its new place wins, and the old copy is left alone. One that cannot be
// moved (its new folder cannot be made) is used where it lies for this run.
// Nothing happens when one folder holds everything. Gives the names moved.
std::vector<std::string> move_old_user_files();

// Where `name` is read and written this run (normally its folder + "/" + name).
std::string user_path(std::string_view name);
// The folder of that path.
std::string user_folder(std::string_view name);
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
