#include "core/services.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/notices.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "platform/app.hpp"
#include "platform/desktop_notifier.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"

namespace tw {

namespace {
Services* g_current = nullptr;

// The desktop file's name, by which desktops group the game's notices.
constexpr const char* DESKTOP_ENTRY = "org.tarnwick.Tarnwick";

// The window's icon, by its full path: a build tree's icon is in no theme.
std::string notice_icon() {
    const char* icon = "assets/icon.png";
    if (!files::resource_exists(icon)) return DESKTOP_ENTRY;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(files::resource_path(icon), ec);
    return ec ? DESKTOP_ENTRY : path.string();
}
}  // namespace

Services::Services(App& app, ServicesOptions options)
    : failed_writes_before_(files::failed_user_writes()) {
    if (!options.data_dir.empty()) files::set_data_dir(options.data_dir);
    const std::string dir = files::data_dir();
    files::make_dirs(dir);

    if (options.transport) {
        transport_ = options.transport;
    } else {
        curl_ = std::make_unique<CurlTransport>();
        transport_ = curl_.get();
        CurlTransport* curl = curl_.get();
        poll_hook_ = Loop::get().add_poll_hook([curl] {
            curl->poll();
            return curl->in_flight() > 0;
        });
        Loop::get().idle_wait = [curl](double s) { curl->wait(s); };
    }

    net_ = std::make_unique<Net>(*transport_, dir, files::user_folder(Net::SERVER_URL_FILE));
    // An address given on the command line serves this run only; nothing is stored.
    if (options.server_url) net_->use_server_url_for_run(*options.server_url);
    Net::set_instance(net_.get());

    state_ = std::make_unique<GameState>(*net_);
    GameState::set_instance(state_.get());

    game_data_ = std::make_unique<GameData>();
    game_data_->load(files::resource_path(options.game_data_resource));

    I18n::instance().start();
    Sfx::instance().start();

    NotificationSink* sink = options.notification_sink;
    if (!sink && !app.headless()) {
        desktop_notifier_ =
            std::make_unique<DesktopNotifier>("Tarnwick", notice_icon(), DESKTOP_ENTRY);
        sink = desktop_notifier_.get();
    }
    notices_ = std::make_unique<Notices>(app, *state_, *net_, sink);
    Notices::set_instance(notices_.get());
    notices_->start();

    ui_ = std::make_unique<UI>(app);
    UI::set_instance(ui_.get());

    g_current = this;
}

Services::~Services() {
    if (g_current == this) g_current = nullptr;
    // In reverse order of making; each clears its own instance.
    if (UI::has_instance() && &UI::instance() == ui_.get()) UI::set_instance(nullptr);
    ui_.reset();
    if (Notices::has_instance() && &Notices::instance() == notices_.get())
        Notices::set_instance(nullptr);
    notices_.reset();
    desktop_notifier_.reset();
    game_data_.reset();
    if (GameState::has_instance() && &GameState::instance() == state_.get())
        GameState::set_instance(nullptr);
    state_.reset();
    if (Net::has_instance() && &Net::instance() == net_.get()) Net::set_instance(nullptr);
    net_.reset();
    if (curl_) {
        poll_hook_.disconnect();
        Loop::get().idle_wait = nullptr;
        curl_.reset();
    }
}

Services* Services::current() { return g_current; }

bool Services::storage_failed() const {
    return files::failed_user_writes() > failed_writes_before_;
}

std::string find_game_resources() {
    // Without these the game would run as a list of translation keys on the
    // plain look; anything else missing shows as a gap where it belongs.
    return files::choose_resource_root({"data/game.json", "assets/i18n/en.json",
                                        "ui/theme/tarnwick_theme",
                                        "ui/fonts/Quillon Future Narrow.ttf"});
}

I18n& Services::i18n() { return I18n::instance(); }
Sfx& Services::sfx() { return Sfx::instance(); }

GameData& game_data() {
    if (!g_current) {
        std::fprintf(stderr,
                     "tarnwick: the rules document used before the application loaded it\n");
        std::abort();
    }
    return g_current->game_data();
}

}  // namespace tw
