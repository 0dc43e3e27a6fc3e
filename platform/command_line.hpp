#pragma once
// What the command lines of the game and of its server have in common, over
// CLI11 (which only command_line.cpp and the two programs' parsers include):
// the layout of the help, the value checks CLI11 leaves out, the wording of a
// mistake, and the version text.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tw::command_line {

// The help in this layout: `usage`, the description, the groups of options
// with their names in a column `column_width` wide, and the footer, one blank
// line between parts. An option shows its value's name, nothing more: its
// default belongs in its description.
void use_help_layout(CLI::App& app, std::string usage, std::size_t column_width);

// Parses `args` (without the program's name) into `app`: "" when it was
// understood, else the first mistake, worded to follow "PROGRAM: ". An option
// where a value should be means that the value was left out and is not taken
// as one (--name=--x gives such a value); --name= gives no value; a flag takes
// none. `needs(name)` is the message for a value missing after --name.
std::string parse(CLI::App& app, const std::vector<std::string>& args,
                  const std::function<std::string(const std::string& name)>& needs);

// "PROGRAM VERSION", then the copyright and licence lines.
std::string version_text(const std::string& program);

}  // namespace tw::command_line
