/*
 * Turns the game's command line into options, then runs the App by them. One table drives the
 * option parser, the list in the help and the messages for bad values: define() binds each row to
 * a text field or a flag, the shared parse step fills those, and read_values() converts the text.
 * check_safe_area() comes last, as it needs the final size. A mistake travels as text in CliParse
 * until parse_cli_or_exit() prints it and ends the process. run_app() takes the options and
 * script, decides when the run ends and settles the exit status.
 */
#include "platform/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/command_line.hpp"
#include "platform/files.hpp"
#include "platform/loop.hpp"

namespace tw {

namespace {

// The text of the options that take a value, as given; read once parsed.
struct Values {
    // Each stays empty unless its option was given. CLI11 only stores text here, so a malformed
    // number is caught in read_values() and worded with the row's `needs`.
    std::string size, safe_area, server, data_dir, script, screenshot, run_for;
};

// Every option, in the order the help lists them. A flag has no `type`.
struct OptionLine {
    // Comma-separated spellings, as CLI11 takes them; option_named() splits them again and needs()
    // quotes the last one.
    const char* names;
    // Null marks a flag. The type decides which of the two member pointers below define() follows,
    // so a row must set that one; the other is null.
    const char* type;            // the value's name in the help
    std::string Values::*value;  // where a value option's text goes
    bool CliOptions::*flag;      // what a flag switches on
    // Null for flags, so needs() must not be called on a flag's row.
    const char* needs;           // what a missing or unreadable value should have been
    const char* group;
    const char* help;
};

// Section headings of the help; rows that share one are listed together under it.
constexpr const char* WINDOW = "Window";
constexpr const char* GAME = "Game";
constexpr const char* SCRIPTS = "Headless runs and scripts";
constexpr const char* OTHER = "Other";

// A new value option needs more than a row here: read_values() must also copy or convert its text,
// or it is parsed and then dropped. Row order also decides which of several unreadable values is
// reported, since read_values() stops at the first.
const OptionLine OPTIONS[] = {
    {"--size", "WxH", &Values::size, nullptr, "WIDTHxHEIGHT in pixels, such as 1080x1920", WINDOW,
     "the window's size in pixels for this run; else\n"
     "the size the last run left (540x960 at first),\n"
     "or 1080x1920 with --headless"},
    {"--safe-area", "TOP,BOTTOM", &Values::safe_area, nullptr,
     "TOP,BOTTOM in logical units (0 to 1000)", WINDOW,
     "safe-area insets in logical units (the canvas\n"
     "is 1080 wide), to try a notched phone's layout;\n"
     "together below half of the screen"},
    {"--gallery", nullptr, nullptr, &CliOptions::gallery, nullptr, WINDOW,
     "show every control of the toolkit in its states\n"
     "instead of the game"},
    {"--server", "URL", &Values::server, nullptr, "an address", GAME,
     "the game server's base address (ending in /api)\n"
     "for this run only; the settings panel stores\n"
     "another one for good"},
    {"--data-dir", "DIR", &Values::data_dir, nullptr, "a folder", GAME,
     "keep all of the player's files in DIR"},
    {"--headless", nullptr, nullptr, &CliOptions::headless, nullptr, SCRIPTS,
     "draw into memory with the software renderer, no\n"
     "display and no sound device; the run ends after\n"
     "--run-for, a second after the script's last\n"
     "action, or after five seconds"},
    {"--script", "FILE", &Values::script, nullptr, "a file", SCRIPTS,
     "play the lines \"at SECONDS ACTION\" of FILE\n"
     "(tarnwick(6) lists the actions)"},
    {"--screenshot", "PATH", &Values::screenshot, nullptr, "a file", SCRIPTS,
     "write the last frame to PATH as PNG at the end"},
    {"--run-for", "SECONDS", &Values::run_for, nullptr, "a number of seconds", SCRIPTS,
     "end the run after SECONDS"},
    {"--stats", nullptr, nullptr, &CliOptions::stats, nullptr, OTHER,
     "print the frames drawn each second and their\n"
     "times on the standard error (or TW_STATS=1)"},
    {"-h,--help", nullptr, nullptr, &CliOptions::help, nullptr, OTHER, "show this help and exit"},
    {"--version", nullptr, nullptr, &CliOptions::version, nullptr, OTHER,
     "show the version and exit"},
};

// Finds a row by any of its spellings: "-h,--help" is tried as "-h", then as "--help". Null when
// no row has the name.
const OptionLine* option_named(std::string_view name) {
    for (const OptionLine& o : OPTIONS) {
        std::string_view names = o.names;
        while (!names.empty()) {
            size_t comma = names.find(',');
            // After the last comma find gives npos, and substr then takes the whole rest as the
            // name.
            if (names.substr(0, comma) == name) return &o;
            names = comma == std::string_view::npos ? "" : names.substr(comma + 1);
        }
    }
    return nullptr;
}

std::string needs(const OptionLine& o) {
    std::string names = o.names;
    // Without a comma rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return names.substr(names.rfind(',') + 1) + " needs " + o.needs;
}

// Built whenever define() runs, so on a normal parse too and not just for the help.
std::string footer() {
    auto line = [](files::UserDir d, const char* what) {
        std::string dir = files::default_user_dir(d);
        // Pads short paths to 30 characters so that the descriptions line up; the max keeps a
        // longer path whole, where a plain resize would cut it.
        dir.resize(std::max<size_t>(dir.size(), 30), ' ');
        return "  " + dir + " " + what + "\n";
    };
    return "Every option also takes the form --name=value, which is how a value\n"
           "that starts with \"--\" is given.\n"
           "\n"
           "Keys: Escape goes back and cancels a dialog, Enter confirms it, F11\n"
           "switches between a window and the full screen.\n"
           "\n"
           "The player's files (all in one folder with --data-dir):\n" +
           line(files::UserDir::Config, "settings: server address, language, switches") +
           line(files::UserDir::Data, "the login, the device and the onboarding") +
           line(files::UserDir::State, "the window's size") +
           "\n"
           "Exit status: 0 when the run ended well; 1 when the resources were\n"
           "missing, no window could be opened or a screenshot could not be\n"
           "written; 2 for a mistake on the command line or in the script;\n"
           "128 + N for a run ended by signal N (SIGTERM, SIGINT).";
}

// The parser over `o` and `v`, with the help it prints.
void define(CLI::App& app, CliOptions& o, Values& v) {
    app.description(
        "Tarnwick, a medieval city-building and war-strategy game for phones\n"
        "held upright, here in a portrait window.\n");
    // --help is an option like the others: the caller prints the help.
    app.set_help_flag();
    command_line::use_help_layout(app, cli_usage(), 28);
    for (const OptionLine& line : OPTIONS) {
        // The parser keeps references into `o` and `v`, so both must outlive the parse. TakeLast
        // lets a repeated option replace the earlier one: --size 540x960 --size 1080x1920 gives
        // the second, where CLI11 would otherwise report an error.
        CLI::Option* added = line.type ? app.add_option(line.names, v.*line.value, line.help)
                                             ->type_name(line.type)
                                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                                       : app.add_flag(line.names, o.*line.flag, line.help);
        added->group(line.group);
    }
    app.footer(footer());
}

// Takes the whole text or fails: the test on p refuses trailing characters, as in "1080px", and
// from_chars itself refuses an empty text, a leading space, a "+" or a number too large for int.
bool read_int(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool read_size(std::string_view s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    // "10x20x30" fails here, because the second part is "20x30". w may already be set when h
    // fails, so neither is usable after false.
    if (!read_int(s.substr(0, x), w) || !read_int(s.substr(x + 1), h)) return false;
    // Zero must be refused: in CliOptions a width of 0 means that no size was given, and
    // check_safe_area() divides by the width.
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

template <class T>
bool read_number(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars reads "inf" as a valid real, and an infinite --run-for would pass the later test
    // for 0 or more; isfinite stops it.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool read_safe_area(std::string_view s, float& top, float& bottom) {
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    if (!read_number(s.substr(0, comma), top) || !read_number(s.substr(comma + 1), bottom))
        return false;
    // Negative insets are refused because a value below 0 in CliOptions means asking the system.
    return top >= 0 && bottom >= 0 && top <= 1000 && bottom <= 1000;
}

// Turns the values' text into options; the first one that is wrong is named.
std::string read_values(const CLI::App& app, const Values& v, CliOptions& o) {
    for (const OptionLine& line : OPTIONS) {
        // CLI11 has already stored the flags. The count keeps an option that was not given from
        // failing below as an empty value.
        if (!line.type || app.count(line.names) == 0) continue;
        const std::string& text = v.*line.value;
        // An empty separate argument, as in --data-dir "", gets past the earlier check for a
        // left-out value and is refused here.
        bool ok = !text.empty();
        // The member pointer tells which reader applies; the remaining value options are plain
        // text and need only be non-empty.
        if (line.value == &Values::size) {
            ok = ok && read_size(text, o.width, o.height);
        } else if (line.value == &Values::safe_area) {
            ok = ok && read_safe_area(text, o.safe_top, o.safe_bottom);
        } else if (line.value == &Values::run_for) {
            ok = ok && read_number(text, o.run_for) && o.run_for >= 0;
        }
        if (!ok) return needs(line);
    }
    // Options not given copy as empty text; an empty script or screenshot path later means that
    // there is none.
    o.data_dir = v.data_dir;
    o.server = v.server;
    o.script_path = v.script;
    o.screenshot = v.screenshot;
    return {};
}

// Insets that take more than half of the screen leave no room for what they
// frame (a notch and a home bar take about a tenth of a phone's height).
std::string check_safe_area(const CliOptions& o) {
    // Both are still -1 when --safe-area was not given, and there is nothing to check.
    if (o.safe_top < 0 && o.safe_bottom < 0) return {};
    // Takes the size from the resolved options, since o.width is 0 without --size and could not be
    // a divisor.
    const AppOptions a = app_options(o);
    const float height =
        App::LOGICAL_WIDTH * static_cast<float>(a.height) / static_cast<float>(a.width);
    // With a logical width of 1080, a 1080x1920 surface is 1920 units high and room is 960. Insets
    // of 480,480 are then refused, as the sum must stay below room, while 480,479 passes.
    const float room = height / 2;
    if (std::max(0.f, o.safe_top) + std::max(0.f, o.safe_bottom) < room) return {};
    return "--safe-area leaves too little of the screen: TOP + BOTTOM must stay below " +
           std::to_string(static_cast<int>(room)) + " logical units at this size";
}

}  // namespace

std::string cli_usage() {
    return "Usage: tarnwick [--size WxH] [--data-dir DIR] [--server URL]\n"
           "                [--safe-area TOP,BOTTOM]\n"
           "       tarnwick --headless [OPTIONS] [--script FILE] [--screenshot PATH]\n"
           "                [--run-for SECONDS]\n"
           "       tarnwick --gallery [OPTIONS]\n"
           "       tarnwick --help | --version\n";
}

std::string cli_help() {
    // Nothing is parsed here; these two only give define() something to bind to.
    CliOptions o;
    Values v;
    CLI::App app;
    define(app, o, v);
    return app.help("tarnwick");
}

std::string cli_version() { return command_line::version_text("tarnwick"); }

CliParse parse_cli(const std::vector<std::string_view>& args) {
    CliParse out;
    Values v;
    CLI::App app;
    define(app, out.options, v);
    out.error = command_line::parse(app, std::vector<std::string>(args.begin(), args.end()),
                                    [](const std::string& name) {
                                        // Reached for a value that was left out; the row's wording
                                        // is used when the table knows the name.
                                        const OptionLine* o = option_named(name);
                                        return o ? needs(*o) : name + " needs a value";
                                    });
    // Each stage runs only when the one before found no mistake: read_values() needs the parsed
    // text, and check_safe_area() needs numbers already in range.
    if (!out.ok()) return out;
    out.error = read_values(app, v, out.options);
    if (out.ok()) out.error = check_safe_area(out.options);
    return out;
}

CliParse parse_cli(int argc, char** argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to leave out the program name. The views point into argv, which must stay valid
    // during the call.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_cli(args);
}

CliRun parse_cli_or_exit(int argc, char** argv) {
    CliParse p = parse_cli(argc, argv);
    // Mistakes are tested before --help, so an unreadable --size beside --help still ends with
    // status 2.
    if (!p.ok()) {
        std::fprintf(stderr, "tarnwick: %s\nTry 'tarnwick --help' for more information.\n",
                     p.error.c_str());
        std::exit(2);
    }
    if (p.options.help || p.options.version) {
        std::fputs((p.options.help ? cli_help() : cli_version()).c_str(), stdout);
        std::exit(0);
    }
    CliRun run;
    run.options = p.options;
    // A script that fails to load ends the process with status 2 like a command-line mistake, but
    // its message names the script's path.
    if (!p.options.script_path.empty()) {
        ScriptParse s = load_script(p.options.script_path);
        if (!s.ok()) {
            std::fprintf(stderr, "tarnwick: %s: %s\n", p.options.script_path.c_str(),
                         s.error.c_str());
            std::exit(2);
        }
        run.script = std::move(s.actions);
    }
    return run;
}

AppOptions app_options(const CliOptions& o) {
    AppOptions a;
    a.headless = o.headless;
    // The mode's defaults are set first so that an explicit --size can replace them below.
    if (o.headless) {
        a.width = 1080, a.height = 1920;
        a.audio = true;  // the dummy driver: no device, same code paths
        a.vsync = false;
    }
    // read_size() accepts both sides or neither, so testing the width covers the height.
    if (o.width > 0) a.width = o.width, a.height = o.height;
    // A window asked for no size opens as the last run left it.
    a.remember_size = !o.headless && o.width <= 0;
    a.safe_top = o.safe_top;
    a.safe_bottom = o.safe_bottom;
    const char* env = std::getenv("TW_STATS");
    // Only the exact text "1" counts, so TW_STATS=0 or TW_STATS=yes switches nothing on.
    a.stats = o.stats || (env && std::string_view(env) == "1");
    return a;
}

int run_app(App& app, const CliRun& run) {
    const CliOptions& o = run.options;
    // The timers and the connection below are tied to this local; declared before the runner, it
    // is destroyed after it.
    Lifetime life;
    ScriptRunner runner(app, run.script);
    auto quit = [&app] { app.quit(0); };
    // --run-for wins even over a script. A headless run whose script has no actions counts as one
    // without a script and gets the default time. In a window without --run-for no timer is set
    // here.
    if (o.run_for >= 0) {
        Loop::get().after(o.run_for, life, quit);
    } else if (o.headless && run.script.empty()) {
        Loop::get().after(HEADLESS_DEFAULT_SECONDS, life, quit);
    } else if (o.headless) {
        runner.done.connect(life, [&life, quit] { Loop::get().after(1.0, life, quit); });
    }
    // Started after the done handler is connected, so that the end of even a very short script is
    // noticed.
    if (!run.script.empty()) runner.start();
    int code = app.run();
    // A run ended by a signal writes nothing more: it was cut short.
    if (App::stop_signal() != 0) return code;
    bool written = true;
    // Each failure is reported, and the final screenshot is still tried after them.
    for (const std::string& path : runner.failed_screenshots()) {
        std::fprintf(stderr, "tarnwick: could not write the screenshot %s\n", path.c_str());
        written = false;
    }
    if (!o.screenshot.empty() && !app.save_screenshot(o.screenshot)) {
        std::fprintf(stderr, "tarnwick: could not write the screenshot %s\n", o.screenshot.c_str());
        written = false;
    }
    // A failed write only replaces success; a non-zero status from the App is kept.
    if (!written && code == 0) code = 1;
    return code;
}

}  // namespace tw
