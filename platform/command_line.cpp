/*
 * Wraps CLI11 for programs that share one help layout and one style of error message. parse()
 * first runs check_values() over the raw arguments, then hands them to CLI11, and returns the
 * first mistake from either as text, so no CLI11 error leaves it as an exception.
 * use_help_layout() only affects how the help is printed.
 */
#include "platform/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <memory>

namespace tw::command_line {
namespace {

class HelpLayout : public CLI::Formatter {
  public:
    explicit HelpLayout(std::string usage) : usage_(std::move(usage)) {}
    std::string make_usage(const CLI::App*, std::string) const override { return usage_; }
    std::string make_option_opts(const CLI::Option* o) const override {
        // A maximum of 0 expected values marks a flag, which has no value name to show.
        return o->get_expected_max() == 0 ? "" : " " + o->get_type_name();
    }
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        std::string text = make_usage(app, name) + "\n" + make_description(app) +
                           make_groups(app, mode) + "\n" + make_footer(app);
        // Drops one newline at a time until no three stand together, so an empty part or one
        // ending in a newline leaves at most one blank line.
        for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }

  private:
    std::string usage_;
};

std::string check_values(const CLI::App& app, const std::vector<std::string>& args,
                         const std::function<std::string(const std::string&)>& needs) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // What follows a bare "--" is not an option, so checking stops.
        if (arg == "--") break;
        if (!arg.starts_with("--")) continue;
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const CLI::Option* o = app.get_option_no_throw(name);
        if (!o) continue;  // the parser names it
        const bool flag = o->get_expected_max() == 0;
        if (eq != std::string::npos) {
            if (flag) return name + " takes no value";
            if (eq + 1 == arg.size()) return needs(name);
        } else if (!flag) {
            // "--size --headless" reports that --size lacks its value instead of taking
            // "--headless" as the size.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return needs(name);
            ++i;  // the value, whatever it looks like
        }
    }
    return {};
}

}  // namespace

void use_help_layout(CLI::App& app, std::string usage, std::size_t column_width) {
    auto layout = std::make_shared<HelpLayout>(std::move(usage));
    layout->column_width(column_width);
    app.formatter(layout);
}

std::string parse(CLI::App& app, const std::vector<std::string>& args,
                  const std::function<std::string(const std::string&)>& needs) {
    if (std::string error = check_values(app, args, needs); !error.empty()) return error;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::Error& e) {
        std::string error = e.what();
        // The message follows "PROGRAM: ", so its first letter is made small.
        if (!error.empty()) error[0] = static_cast<char>(std::tolower(error[0]));
        return error;
    }
    return {};
}

std::string version_text(const std::string& program) {
    return program + " " TW_VERSION
                     "\n"
                     "Copyright (c) 2026 The Tarnwick developers\n"
                     "The code is under the MIT licence; the game's own pictures, sounds and\n"
                     "texts are under CC BY-SA 4.0, and its fonts under their own free "
                     "licences.\n";
}

}  // namespace tw::command_line
