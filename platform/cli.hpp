#pragma once
// The command line of the game binary, read with CLI11:
//   tarnwick [--size WxH] [--data-dir DIR] [--server URL] [--lang CODE] [--safe-area TOP,BOTTOM]
//   tarnwick --headless [options] [--script FILE] [--screenshot PATH] [--run-for SECONDS]
//   tarnwick --gallery [options]
//   tarnwick --help | --version
// and --stats with any of them.
// Each option also takes the form --name=value; a value that starts with "--"
// must be given that way. Runs play in real time. A
// headless run ends after --run-for seconds when given; else one second after
// its script's last action (so the screen settles), or after
// HEADLESS_DEFAULT_SECONDS without a script; a script's quit ends any run.
// --screenshot writes the last frame at the end. --stats (or the environment
// variable TW_STATS=1) prints the frames drawn each second and their times.

#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/script.hpp"

namespace tw {

inline constexpr double HEADLESS_DEFAULT_SECONDS = 5;

struct CliOptions {
    bool headless = false;
    int width = 0, height = 0;  // 0: the default size of the mode
    std::string data_dir;
    std::string server;
    std::string lang;  // for this run only; "" = the player's choice
    std::string script_path;
    std::string screenshot;
    double run_for = -1;  // seconds; below 0: until quit
    // --safe-area TOP,BOTTOM: insets in logical units, to try notched layouts
    // on a desktop (below 0: ask the system).
    float safe_top = -1, safe_bottom = -1;
    bool gallery = false;
    bool stats = false;
    bool help = false;
    bool version = false;
};

struct CliParse {
    CliOptions options;
    std::string error;  // empty when the command line was understood
    bool ok() const { return error.empty(); }
};

CliParse parse_cli(const std::vector<std::string_view>& args);  // without the program name
CliParse parse_cli(int argc, char** argv);
// The usage lines, the whole --help text and the --version text.
std::string cli_usage();
std::string cli_help();
std::string cli_version();

// Parses, loads the script (if any) and, on any mistake, prints the message (and
// where to find help) to stderr and ends the process with status 2. --help and
// --version print their text to stdout and end it with status 0.
struct CliRun {
    CliOptions options;
    std::vector<ScriptAction> script;
};
CliRun parse_cli_or_exit(int argc, char** argv);

// The window or surface the options ask for: headless 1080x1920 by default;
// a window of 540x960 otherwise, or of the size the last run left it at
// (remembered unless --size is given).
AppOptions app_options(const CliOptions& o);

// Runs the App until it quits: plays the script, stops after --run-for, and
// writes --screenshot at the end. Returns the App's exit status; 1 when it was
// 0 but a screenshot (the script's or --screenshot) could not be written, and
// 128 + the signal for a run ended by SIGTERM or SIGINT (which writes nothing).
int run_app(App& app, const CliRun& run);

}  // namespace tw
