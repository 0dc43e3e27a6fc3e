// The game's entry point: reads the command line, chooses the player's
// folders, opens the window (or, with --headless, an off-screen surface drawn
// by the software renderer), makes the services and then either the kit
// gallery (--gallery) or the main shell, and runs until the player leaves,
// the script quits or --run-for ends.

#include <cstdio>
#include <memory>

#include "core/i18n.hpp"
#include "core/services.hpp"
#include "main/builtin_screens.hpp"
#include "main/main_shell.hpp"
#include "platform/app.hpp"
#include "platform/cli.hpp"
#include "platform/files.hpp"
#include "platform/gallery.hpp"

int main(int argc, char** argv) {
    using namespace tw;
    // A bad option or script line ends the run here, with status 2.
    CliRun run = parse_cli_or_exit(argc, argv);
    const CliOptions& o = run.options;
    if (std::string missing = find_game_resources(); !missing.empty()) {
        std::fprintf(stderr, "tarnwick: %s\n", missing.c_str());
        return 1;
    }
    // The player's files: all in one folder when one is named, else each in
    // its XDG folder, where those of an older version (all in the data
    // folder) move first.
    if (!o.data_dir.empty())
        files::set_data_dir(o.data_dir);
    else
        files::move_old_user_files();

    // SIGTERM and SIGINT end the game within a second, whatever it is doing.
    App::handle_stop_signals();
    App app;
    if (!app.init(app_options(o))) return 1;

    ServicesOptions so;
    so.data_dir = o.data_dir;
    // --server is for this run only; the stored address stays as it was.
    if (!o.server.empty()) so.server_url = o.server;
    auto services = std::make_unique<Services>(app, so);
    if (!o.lang.empty()) I18n::instance().use_language_for_run(o.lang);

    if (o.gallery) {
        MainShell::apply_theme(app);
        auto gallery = make_gallery();
        gallery->set_full_rect();
        app.root().add_child(std::move(gallery));
    } else {
        register_builtin_screens();
        MainShell::create(app);
    }

    int code = run_app(app, run);
    // The screens listen to the services: they go first.
    app.root().clear_children();
    services.reset();
    return code;
}
