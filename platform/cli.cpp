#include "platform/cli.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/loop.hpp"

namespace tw {

namespace {

bool read_int(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool read_size(std::string_view s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    if (!read_int(s.substr(0, x), w) || !read_int(s.substr(x + 1), h)) return false;
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// Insets that take more than half of the screen leave no room for what they
// frame (a notch and a home bar take about a tenth of a phone's height).
std::string check_safe_area(const CliOptions& o) {
    if (o.safe_top < 0 && o.safe_bottom < 0) return {};
    const AppOptions a = app_options(o);
    const float height =
        App::LOGICAL_WIDTH * static_cast<float>(a.height) / static_cast<float>(a.width);
    const float room = height / 2;
    if (std::max(0.f, o.safe_top) + std::max(0.f, o.safe_bottom) < room) return {};
    return "--safe-area leaves too little of the screen: TOP + BOTTOM must stay below " +
           std::to_string(static_cast<int>(room)) + " logical units at this size";
}

}  // namespace

const char* cli_usage() {
    return "usage: tarnwick [--headless] [--size WxH] [--data-dir DIR] [--server URL]\n"
           "                [--script FILE] [--screenshot PATH] [--run-for SECONDS] [--gallery]\n"
           "                [--safe-area TOP,BOTTOM] [--stats]\n";
}

CliParse parse_cli(const std::vector<std::string_view>& args) {
    CliParse out;
    CliOptions& o = out.options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool inline_value = false;
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        auto take = [&](std::string_view& v) {
            if (inline_value) {
                v = value;
            } else {
                // An option in the value's place means the value was left
                // out; it is not swallowed as one (--name=--x says otherwise).
                if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
                v = args[++i];
            }
            return !v.empty();
        };
        auto flag = [&](bool& f) {
            if (inline_value) return false;
            f = true;
            return true;
        };
        std::string_view v;
        std::string name(arg);
        if (arg == "--headless") {
            if (!flag(o.headless)) out.error = name + " takes no value";
        } else if (arg == "--gallery") {
            if (!flag(o.gallery)) out.error = name + " takes no value";
        } else if (arg == "--stats") {
            if (!flag(o.stats)) out.error = name + " takes no value";
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--size") {
            if (!take(v) || !read_size(v, o.width, o.height))
                out.error = "--size needs WIDTHxHEIGHT in pixels, such as 1080x1920";
        } else if (arg == "--data-dir") {
            if (!take(v))
                out.error = "--data-dir needs a folder";
            else
                o.data_dir = std::string(v);
        } else if (arg == "--server") {
            if (!take(v))
                out.error = "--server needs an address";
            else
                o.server = std::string(v);
        } else if (arg == "--script") {
            if (!take(v))
                out.error = "--script needs a file";
            else
                o.script_path = std::string(v);
        } else if (arg == "--screenshot") {
            if (!take(v))
                out.error = "--screenshot needs a file";
            else
                o.screenshot = std::string(v);
        } else if (arg == "--run-for") {
            double s = -1;
            bool read = take(v);
            if (read) {
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
                read = ec == std::errc() && p == v.data() + v.size() && std::isfinite(s) && s >= 0;
            }
            if (!read)
                out.error = "--run-for needs a number of seconds";
            else
                o.run_for = s;
        } else if (arg == "--safe-area") {
            float top = -1, bottom = -1;
            bool read = take(v);
            if (read) {
                size_t comma = v.find(',');
                read = comma != std::string_view::npos;
                if (read) {
                    std::string_view a = v.substr(0, comma), b = v.substr(comma + 1);
                    auto [pa, ea] = std::from_chars(a.data(), a.data() + a.size(), top);
                    auto [pb, eb] = std::from_chars(b.data(), b.data() + b.size(), bottom);
                    read = ea == std::errc() && eb == std::errc() && pa == a.data() + a.size() &&
                           pb == b.data() + b.size() && std::isfinite(top) &&
                           std::isfinite(bottom) && top >= 0 && bottom >= 0 && top <= 1000 &&
                           bottom <= 1000;
                }
            }
            if (!read)
                out.error = "--safe-area needs TOP,BOTTOM in logical units (0 to 1000)";
            else
                o.safe_top = top, o.safe_bottom = bottom;
        } else {
            out.error = "unknown option " + name;
        }
        if (!out.error.empty()) return out;
    }
    out.error = check_safe_area(o);
    return out;
}

CliParse parse_cli(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_cli(args);
}

CliRun parse_cli_or_exit(int argc, char** argv) {
    CliParse p = parse_cli(argc, argv);
    if (!p.ok()) {
        std::fprintf(stderr, "tarnwick: %s\n%s", p.error.c_str(), cli_usage());
        std::exit(2);
    }
    if (p.options.help) {
        std::fputs(cli_usage(), stdout);
        std::exit(0);
    }
    CliRun run;
    run.options = p.options;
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
    if (o.headless) {
        a.width = 1080, a.height = 1920;
        a.audio = true;  // the dummy driver: no device, same code paths
        a.vsync = false;
    }
    if (o.width > 0) a.width = o.width, a.height = o.height;
    a.safe_top = o.safe_top;
    a.safe_bottom = o.safe_bottom;
    const char* env = std::getenv("TW_STATS");
    a.stats = o.stats || (env && std::string_view(env) == "1");
    return a;
}

int run_app(App& app, const CliRun& run) {
    const CliOptions& o = run.options;
    Lifetime life;
    ScriptRunner runner(app, run.script);
    auto quit = [&app] { app.quit(0); };
    if (o.run_for >= 0) {
        Loop::get().after(o.run_for, life, quit);
    } else if (o.headless && run.script.empty()) {
        Loop::get().after(HEADLESS_DEFAULT_SECONDS, life, quit);
    } else if (o.headless) {
        runner.done.connect(life, [&life, quit] { Loop::get().after(1.0, life, quit); });
    }
    if (!run.script.empty()) runner.start();
    int code = app.run();
    // A run ended by a signal writes nothing more: it was cut short.
    if (App::stop_signal() != 0) return code;
    bool written = true;
    for (const std::string& path : runner.failed_screenshots()) {
        std::fprintf(stderr, "tarnwick: could not write the screenshot %s\n", path.c_str());
        written = false;
    }
    if (!o.screenshot.empty() && !app.save_screenshot(o.screenshot)) {
        std::fprintf(stderr, "tarnwick: could not write the screenshot %s\n", o.screenshot.c_str());
        written = false;
    }
    if (!written && code == 0) code = 1;
    return code;
}

}  // namespace tw
