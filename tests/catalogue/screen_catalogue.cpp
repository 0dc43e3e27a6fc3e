/*
 * Drives the real game from one state to the next and calls the visitor at each. A `Walk` first
 * has the shared `World` prepared, then runs three sessions in turn: a newcomer, the prepared
 * player and a start without a server. Each `Session` owns its App, services and transport, and
 * moves on by drawing frames: `pump` waits for answers in real time, `pass` lets animations end on
 * the manual clock. The walk's steps build on each other, so they run in a fixed order, which
 * `state_names` lists again.
 */
#include "tests/catalogue/screen_catalogue.hpp"

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "main/builtin_screens.hpp"
#include "main/main_shell.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/battle/battle_replay.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "modules/city/city_screen.hpp"
#include "modules/city/tutorial.hpp"
#include "modules/events/events_screen.hpp"
#include "modules/map/map_math.hpp"
#include "modules/map/map_screen.hpp"
#include "modules/map/reports_panel.hpp"
#include "modules/map/tile_info_card.hpp"
#include "modules/map/troop_picker.hpp"
#include "modules/shop/shop_screen.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/label.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/text_field.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "ui/components/about_panel.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/settings_panel.hpp"
#include "ui/components/text_size_setting.hpp"

namespace tw::catalogue {

namespace {

namespace fs = std::filesystem;

constexpr const char* PLAYER_NAME = "Mira the Wise";
constexpr const char* NEWCOMER_NAME = "Ana of Ravenmoor";
constexpr const char* FRIEND_NAME = "Aldric Stone";
constexpr const char* ALLIANCE_NAME = "Stormwatch";
constexpr const char* ALLIANCE_TAG = "STW";
constexpr const char* CHAT_LINE = "Camps to the north are weak, raid them before the wave";
// What the failing server says (a server's own text, shown as it comes).
constexpr const char* SERVER_ERROR = "The world is being repaired, come back soon";
// Read both by the walk, which opens a sheet for each, and by `state_names`, so the order of the
// sheets agrees in the two.
constexpr std::array<const char*, 7> BUILDINGS{"townHall", "lumberMill", "quarry", "warehouse",
                                               "goldMine",  "barracks",   "walls"};

// --- The transport --------------------------------------------------------------

// The real HTTP client, with two ways to fail on demand (the server gone, or
// answering every request with an error), keeping every text the server sent.
class CatalogueTransport : public HttpTransport {
  public:
    enum class Mode { Normal, Gone, Failing };

    // The hook returns true while a real request or a held answer is outstanding. It captures
    // `this`, so the transport has to stay where it was built.
    CatalogueTransport() {
        hook_ = Loop::get().add_poll_hook([this] {
            poll();
            return curl_.in_flight() > 0 || !held_.empty();
        });
    }

    // The mode is read when a request is sent: one already handed to the real client is still
    // answered by the server after the mode changes.
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        if (mode != Mode::Normal) {
            // Answered at the next poll: a transport never answers inside send.
            HttpResponse r;
            if (mode == Mode::Gone) {
                r.failure = HttpFailure::Connect;
            } else {
                r.status = 500;
                r.body = json::encode(Json{{"error", SERVER_ERROR}});
            }
            held_.push_back({std::move(r), std::move(done)});
            return;
        }
        // The texts are collected before `done` runs, so a screen that draws the answer finds its
        // names already in `texts`. A body that is not JSON adds nothing and is passed on all the
        // same.
        curl_.send(std::move(request), [this, done = std::move(done)](HttpResponse r) {
            if (auto doc = json::decode(r.body)) collect(*doc);
            done(std::move(r));
        });
    }

    Mode mode = Mode::Normal;
    std::set<std::string> texts;

  private:
    struct Held {
        HttpResponse response;
        std::function<void(HttpResponse)> done;
    };
    // The queue is moved out before the callbacks run, because a callback may send again and so
    // append to `held_`. Such a new answer waits for the next poll instead of disturbing this
    // loop.
    void poll() {
        curl_.poll();
        auto held = std::move(held_);
        held_.clear();
        for (auto& h : held) h.done(std::move(h.response));
    }
    // Walks arrays and objects to any depth and keeps string values only: {"tag":"STW","size":3}
    // adds "STW", but neither the keys nor the number. Repeated texts fall together in the set.
    void collect(const Json& j) {
        if (j.is_string()) {
            texts.insert(j.get<std::string>());
        } else if (j.is_structured()) {
            for (const auto& v : j) collect(v);
        }
    }

    CurlTransport curl_;
    std::deque<Held> held_;
    // The last member, so it is destroyed before the client and the queue that its callback uses.
    Connection hook_;
};

// --- A run of the game -------------------------------------------------------------

struct LoopReset {
    // The loop is one object shared by the whole process, so it is reset on both sides of a
    // session: timers or hooks of one run must not reach the next. The manual clock is chosen
    // again after each reset.
    LoopReset() {
        Loop::get().reset();
        Loop::get().use_manual_clock();
    }
    ~LoopReset() {
        Loop::get().reset();
        Loop::get().use_manual_clock();
    }
};

// One start of the game: the App, the services over the catalogue's
// transport, a data folder of its own and, once started, the shell.
class Session {
  public:
    // When the App cannot start, the constructor returns early with `ok` false and `services`
    // null, so callers test `ok` before anything else. The shell is not started here, which leaves
    // room to log in, call the server or change the transport's mode first.
    Session(const Look& look, const fs::path& dir, const std::string& server_url)
        : dir_(dir) {
        AppOptions o;
        o.headless = true;
        o.width = look.width;
        o.height = look.height;
        o.manual_clock = true;
        o.audio = false;
        ok = app.init(o);
        if (!ok) return;
        ServicesOptions so;
        so.data_dir = dir.string();
        so.server_url = server_url;
        // The services get a bare pointer to the transport. It stays valid because `services` is
        // released first, in the destructor.
        so.transport = &transport;
        services = std::make_unique<Services>(app, so);
        I18n::instance().set_language(look.lang);
        Sfx::instance().set_enabled(false);
        // Stored as the settings panel stores it: the shell starts with it.
        TextSizeSetting::choose(app, look.text_size);
    }
    ~Session() {
        // The tree first (it listens to the services), then the services.
        app.root().clear_children();
        for (Layer* l : app.layers())
            if (l->order() != UI::OVERLAY_ORDER) l->clear_children();
        services.reset();
    }

    // The screens are registered before the shell is created. Until this has run, `shell` is null
    // and `screen` finds nothing.
    void start_shell() {
        register_builtin_screens();
        shell = MainShell::create(app);
    }

    // Frames of no length until `done()` holds (answers come in real time).
    template <class Done>
    bool pump(Done done, double timeout_s = 15) {
        // The deadline is in real time, since frames of length 0 do not move the game's clock. The
        // condition is tested after each frame and before the deadline, so at least one frame is
        // drawn and an answer arriving in the last one still counts.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            app.frame(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Waits until no request is open, then draws one more frame for what the last answer changed.
    // The result of `pump` is ignored: after 15 seconds the walk goes on, and the checks of the
    // calling step decide.
    void settle() {
        pump([] { return !Loop::get().has_work_in_flight(); });
        app.frame(0);
    }
    // Lets `seconds` of the manual clock pass (animations end), answering
    // what is asked meanwhile.
    // Coarse frames: only where each motion ends matters, and every frame is
    // drawn in full by the software renderer.
    void pass(double seconds) {
        settle();
        // `pass(0.6)` draws frames of 0.25, 0.25 and 0.1 seconds, so the time passed is exactly
        // what was asked. The 1e-9 keeps a rounding remainder from costing one more, nearly empty
        // frame.
        for (double t = 0; t < seconds - 1e-9; t += FRAME_S) app.frame(std::min(FRAME_S, seconds - t));
        settle();
    }
    static constexpr double FRAME_S = 0.25;
    // Makes a blocking call of an asynchronous request by drawing frames until the callback has
    // run. A refusal comes back in the result as it is; silence for 15 seconds is reported in
    // `error`.
    ApiResult call(const std::string& method, const std::string& path,
                   std::optional<Json> body = std::nullopt) {
        bool done = false;
        ApiResult result;
        services->net().request(method, path, std::move(body), [&](ApiResult r) {
            result = std::move(r);
            done = true;
        });
        if (!pump([&] { return done; })) result.error = "no answer in time";
        return result;
    }
    // True only when the answer came in time and was a yes; a timeout and a refusal look the same
    // to the caller.
    bool login(const std::string& name = "") {
        bool done = false, ok_login = false;
        services->net().ensure_auth(name, [&](bool r) {
            ok_login = r;
            done = true;
        });
        return pump([&] { return done; }) && ok_login;
    }
    // Looks in the overlay layer first, then in layer 0. The first node of that name decides: if
    // it is of another type the result is null, without a look at the next layer.
    template <class T>
    T* find(std::string_view name) const {
        for (int order : {UI::OVERLAY_ORDER, 0})
            if (auto* n = const_cast<App&>(app).layer(order).find(name)) return dynamic_cast<T*>(n);
        return nullptr;
    }
    // Null before the shell is started, and also when the tab's screen is not a T.
    template <class T>
    T* screen(std::string_view tab) const {
        return shell ? dynamic_cast<T*>(shell->screen(tab)) : nullptr;
    }

    // Has to stay the first member: it resets the loop before the App and the transport are built,
    // and again after both are gone.
    LoopReset reset_;
    App app;
    CatalogueTransport transport;
    std::unique_ptr<Services> services;
    MainShell* shell = nullptr;
    bool ok = false;

  private:
    fs::path dir_;
};

// --- The prepared world --------------------------------------------------------------

struct World {
    test::LocalGameServer server{false};
    fs::path player_dir;  // the player's login and device
    std::string alliance_id;
    std::string report_id;
    std::string error;
};

// Empties a folder left by an earlier run, so no old login or setting is picked up.
fs::path fresh_dir(const fs::path& under, const std::string& name) {
    fs::path d = under / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Gives "" or what went wrong. The friend comes first, since the player's later visit to the
// alliance needs the id found here.
std::string prepare(World& w) {
    if (!w.server.ok()) return "the game server did not start: " + w.server.error();
    // No picture is taken while preparing, but every pumped frame is still drawn, so a small
    // window saves time.
    const Look small{540, 960, "en", "normal"};
    // A refused call is printed and the preparation goes on. What later steps depend on (the
    // alliance's id, the camps, the report) is tested separately below.
    auto must = [](Session& s, const char* method, const std::string& path, Json body) {
        ApiResult r = s.call(method, path, std::move(body));
        if (!r.ok) std::fprintf(stderr, "catalogue: %s %s: %s\n", method, path.c_str(), r.error.c_str());
        return r;
    };
    {
        // The inner block ends the friend's session before the player's begins: the loop and the
        // language are shared by the process, so two sessions must not overlap.
        Session s(small, fresh_dir(w.server.dir(), "friend"), w.server.base_url());
        if (!s.ok || !s.login(FRIEND_NAME)) return "the friend could not log in";
        must(s, "POST", "/alliances",
             Json{{"name", ALLIANCE_NAME}, {"tag", ALLIANCE_TAG}, {"bannerColor", "2980b9"},
                  {"emblem", "tower"}});
        must(s, "POST", "/alliance/chat", Json{{"text", CHAT_LINE}});
        // The search may also return other alliances, so the id is taken only from the row whose
        // tag is exactly ours.
        Json found = s.call("GET", std::string("/alliances?q=") + ALLIANCE_TAG).data;
        for (const Json& a : json::list(found, "alliances"))
            if (json::str(a, "tag") == ALLIANCE_TAG) w.alliance_id = json::str(a, "id");
        if (w.alliance_id.empty()) return "the friend's alliance was not found";
    }
    w.player_dir = fresh_dir(w.server.dir(), "player");
    Session s(small, w.player_dir, w.server.base_url());
    if (!s.ok || !s.login(PLAYER_NAME)) return "the player could not log in";
    // Moves the server's clock, not the game's, so hours of building and marching pass at once.
    auto wait = [&](double seconds) { w.server.clock().advance_s(seconds); };
    // Stored on the server, so that the player's later runs open on the plain city instead of the
    // tutorial.
    must(s, "POST", "/tutorial", Json{{"step", CityTutorial::FINISHED}});
    // Each order is given an hour of server time before the next one. The barracks are built here
    // because the training below needs troops from them.
    for (const char* b : {"townHall", "lumberMill", "quarry", "goldMine", "barracks"}) {
        must(s, "POST", "/city/build", Json{{"building", b}});
        wait(3600);
    }
    // Eight spearmen are enough for both raids: 5 go to the nearest camp and 3 to the second.
    must(s, "POST", "/city/train", Json{{"troop", "spearmen"}, {"count", 8}});
    wait(1200);
    Json city = json::object(s.call("GET", "/me/state").data, "city");
    const int x = static_cast<int>(json::integer(city, "x")),
              y = static_cast<int>(json::integer(city, "y"));
    std::vector<std::pair<int64_t, Json>> camps;
    Json map = s.call("GET", "/map?x=" + std::to_string(x) + "&y=" + std::to_string(y) + "&r=25").data;
    for (const Json& e : json::list(map, "tiles"))
        if (json::str(e, "kind") == "camp")
            camps.emplace_back(MapMath::tile_distance(x, y, static_cast<int>(json::integer(e, "x")),
                                                      static_cast<int>(json::integer(e, "y"))),
                               e);
    // Compares distances only, so the JSON documents are never compared. Camps equally far away
    // may come in either order.
    std::sort(camps.begin(), camps.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two camps are needed: one for the finished raid that leaves the report, one for the march
    // still under way.
    if (camps.size() < 2) return "no camps near the player's city";
    auto attack = [&](const Json& camp, int spearmen) {
        must(s, "POST", "/attack",
             Json{{"targetType", "camp"},
                  {"targetId", json::str(camp, "id")},
                  {"troops", {{"spearmen", spearmen}, {"cavalry", 0}, {"archers", 0}}}});
    };
    attack(camps[0].second, 5);
    wait(3700);  // there and back
    Json reports = s.call("GET", "/reports").data;
    Json rows = json::list(reports, "reports");
    if (rows.empty()) return "the raid left no report";
    // Only one raid has been sent so far, so the first row is its report.
    w.report_id = json::str(rows[0], "id");
    // Something under way for the map and the city to show.
    attack(camps[1].second, 3);
    // The clock is not moved on after these orders, so the march, the construction and the
    // training are still open when the runs begin.
    must(s, "POST", "/city/build", Json{{"building", "warehouse"}});
    must(s, "POST", "/city/train", Json{{"troop", "spearmen"}, {"count", 2}});
    return "";
}

// A failed preparation is not tried again: its error stays in the World and every later run
// returns it at once.
World& world() {
    // Made once per process; its server stops when the process ends.
    static World w;
    static const bool prepared = [] {
        w.error = prepare(w);
        return true;
    }();
    (void)prepared;
    return w;
}

// --- The states ------------------------------------------------------------------------

// Walks through the states in order, visiting those asked for.
class Walk {
  public:
    Walk(const Look& look, const Visitor& visit, const std::vector<std::string>& only)
        : look_(look), visit_(visit), only_(only) {}

    // Each part has a session and a data folder of its own, and the first error ends the run. The
    // order of the parts is the order of `state_names`.
    std::string run() {
        World& w = world();
        if (!w.error.empty()) return w.error;
        if (auto e = newcomer(w); !e.empty()) return e;
        if (auto e = player(w); !e.empty()) return e;
        return gone_at_start(w);
    }

  private:
    bool wanted(const std::string& state) const {
        return only_.empty() || std::find(only_.begin(), only_.end(), state) != only_.end();
    }
    // An unwanted state is still walked through, because later ones are reached from it; only the
    // visit is left out. The visitor gets references to the live App and to the texts collected so
    // far in this session, so it has to use them before it returns.
    void look(Session& s, const std::string& state) {
        if (!wanted(state)) return;
        s.app.frame(0);
        visit_(Visit{state, s.app, s.transport.texts});
    }
    // The look's tag is part of the name, so runs at different looks do not share settings:
    // "run_1080x1920_en_player".
    fs::path dir(const std::string& name) {
        return fresh_dir(world().server.dir(), "run_" + look_.tag() + "_" + name);
    }
    // A data folder of the prepared player's, past the name prompt.
    fs::path as_player(World& w, const std::string& name) {
        // The files are copied, so a run writes to its own folder and the prepared login stays as
        // it was for the next look.
        fs::path d = dir(name);
        for (const char* f : {"auth.json", "device.json"})
            fs::copy_file(w.player_dir / f, d / f, fs::copy_options::overwrite_existing);
        files::write_file_atomic((d / MainShell::ONBOARDED_FILE).string(), R"({"done":true})");
        return d;
    }

    // A new player: the name prompt, then the tutorial step by step.
    std::string newcomer(World& w) {
        // Starts from an empty folder with no login, which is what brings up the name prompt.
        Session s(look_, dir("newcomer"), w.server.base_url());
        if (!s.ok) return "the window could not be opened";
        s.start_shell();
        NamePrompt* prompt = nullptr;
        if (!s.pump([&] { return (prompt = s.find<NamePrompt>("NamePrompt")) != nullptr; }))
            return "the name prompt did not come";
        s.pass(0.5);
        look(s, "name_prompt");
        prompt->field().set_text(NEWCOMER_NAME);
        prompt->confirm();
        CityScreen* city = nullptr;
        // The screen is fetched anew on each frame, since it may not exist yet. The prompt is
        // likewise looked up again for the error text below, as it may have closed by then.
        if (!s.pump([&] {
                city = s.screen<CityScreen>("city");
                return city && city->tutorial() && city->tutorial()->active();
            }))
            return "the tutorial did not start (tab " + s.shell->current_tab() + ", prompt " +
                   (s.find<NamePrompt>("NamePrompt") ? "open: " + prompt->error_label().text()
                                                     : std::string("gone")) +
                   ", step " + std::to_string(GameState::instance().tutorial_step()) + ")";
        s.pass(0.6);
        CityTutorial* tutorial = city->tutorial();
        // Every step is shown, but the last one is not advanced past: with 3 steps there would be
        // three looks and two advances. The tutorial is thus still active when the skip question
        // is asked.
        for (int step = 0; step < CityTutorial::FINISHED; ++step) {
            look(s, "tutorial_" + std::to_string(step + 1));
            if (step + 1 < CityTutorial::FINISHED) {
                tutorial->advance();
                s.pass(0.5);
            }
        }
        tutorial->ask_to_skip();
        s.pass(0.4);
        look(s, "tutorial_skip");
        return "";
    }

    std::string player(World& w) {
        Session s(look_, as_player(w, "player"), w.server.base_url());
        if (!s.ok) return "the window could not be opened";
        // The alliance browser comes before the alliance's home.
        (void)s.call("POST", "/alliance/leave", Json::object());
        // Started only after the alliance has been left, so the shell's first load already shows a
        // player without one. A refusal to leave is ignored: before the first run there is nothing
        // to leave, while later runs undo the joining of the one before.
        s.start_shell();
        if (!s.pump([&] { return s.shell->current_tab() == "city" && s.shell->has_first_document(); }))
            return "the city did not open";
        s.pass(1.2);
        look(s, "city");

        auto* city = s.screen<CityScreen>("city");
        for (const char* b : BUILDINGS) {
            city->sheet().open_for(b);
            s.pass(0.5);
            look(s, std::string("sheet_") + b);
            city->sheet().close();
            s.pass(0.4);
        }
        UI::instance().toast(I18n::instance().t("net.online"), UI::KIND_SUCCESS);
        UI::instance().toast(I18n::instance().t("settings.urlSaved"));
        s.pass(0.4);
        look(s, "toasts");
        // Lets the toasts go before the map is drawn, so they do not cover its texts.
        s.pass(4);

        if (auto e = map(s, w); !e.empty()) return e;
        if (auto e = alliance(s, w); !e.empty()) return e;

        s.shell->select_tab("events");
        s.pass(0.8);
        look(s, "events");
        s.shell->select_tab("shop");
        s.pass(0.8);
        look(s, "shop");

        s.shell->settings_button().activate();
        // Searched for right after the press, without a frame between, so the panel has to open
        // within the press itself.
        auto* settings = s.find<SettingsPanel>("SettingsPanel");
        if (!settings) return "the settings panel did not open";
        s.pass(0.4);
        look(s, "settings");
        for (int i = 0; i < SettingsPanel::TAPS_TO_REVEAL; ++i) settings->tap_title();
        s.pass(0.2);
        look(s, "settings_server");
        // A missing button needs no message of its own: the dialog is then not found below and
        // that ends the run.
        if (auto* about = settings->find_as<BaseButton>("about")) about->activate();
        s.pass(0.4);
        auto* about = s.find<AboutPanel>("AboutPanel");
        if (!about) return "the about dialog did not open";
        look(s, "about");
        about->close();
        settings->close();
        s.pass(0.4);

        // The exit question is asked from the city tab, with the settings and the about dialog
        // already closed, so that going back has nothing else to close.
        s.shell->select_tab("city");
        s.pass(0.3);
        s.shell->handle_back();
        s.pass(0.3);
        look(s, "exit");
        if (auto* exit = s.shell->exit_dialog()) exit->cancel();
        s.pass(0.3);

        // Comes last in this session, because it cuts the screens off from the server.
        return failures(s);
    }

    std::string map(Session& s, World& w) {
        s.shell->select_tab("map");
        auto* map = s.screen<MapScreen>("map");
        if (!map) return "the map did not open";
        // A timeout is not tested here: a map that stayed empty is caught below, where no camp or
        // city is found.
        s.pump([&] { return map->entities().size() > 0 && !map->fetch_in_flight(); });
        s.pass(1.0);
        look(s, "map");
        const MapEntity* camp = nullptr;
        const MapEntity* town = nullptr;
        // Takes the first camp and the first city marked as a bot's, in the map's own order; the
        // player's city is not meant to stand in for the latter.
        for (const MapEntity* e : map->entities().in_order()) {
            if (!camp && e->kind == "camp") camp = e;
            if (!town && e->kind == "city" && e->bot) town = e;
        }
        if (!camp || !town) return "no camp or city on the map";
        map->card().show_for(*town, map->can_attack(*town));
        s.pass(0.4);
        look(s, "map_card_city");
        map->card().show_for(*camp, map->can_attack(*camp));
        s.pass(0.4);
        look(s, "map_card_camp");
        map->card().attack_button().activate();
        s.pass(0.5);
        if (!map->picker()) return "the troop picker did not open";
        look(s, "map_troop_picker");
        map->picker()->cancel_button().activate();
        map->card().hide_card();
        s.pass(0.5);
        map->open_reports();
        s.pass(0.6);
        look(s, "map_reports");
        // The report was made during the preparation and has to be fetched, so the replay is
        // waited for rather than expected at once.
        map->open_report(w.report_id);
        BattleReplay* replay = nullptr;
        if (!s.pump([&] { return (replay = s.find<BattleReplay>("BattleReplay")) != nullptr; }))
            return "the replay did not open";
        // Stops while the battle is still playing; `skip` then jumps ahead, and the second pause
        // lets the result settle.
        s.pass(3.2);
        look(s, "replay_battle");
        replay->skip();
        s.pass(1.6);
        look(s, "replay_result");
        replay->close();
        if (map->reports_panel()) map->reports_panel()->close_button().activate();
        s.pass(0.6);
        return "";
    }

    std::string alliance(Session& s, World& w) {
        s.shell->select_tab("alliance");
        auto* screen = s.screen<AllianceScreen>("alliance");
        if (!screen) return "the alliance screen did not open";
        // The browser is there only for a player without an alliance, hence the leaving at the
        // start of the session.
        s.pump([&] { return screen->browser() && !Loop::get().has_work_in_flight(); });
        s.pass(0.6);
        look(s, "alliance_browser");
        // This changes the shared world: the player remains a member after the run, until the next
        // one leaves again.
        screen->join(w.alliance_id);
        if (!s.pump([&] { return screen->home() != nullptr; })) return "joining did not lead home";
        s.pass(3.5);  // the welcome toast goes
        look(s, "alliance_members");
        screen->switch_sub_view("help");
        s.pass(0.5);
        look(s, "alliance_help");
        screen->switch_sub_view("chat");
        s.pass(0.8);
        look(s, "alliance_chat");
        // Goes back to the members, so the later look at the alliance without a server starts from
        // that view.
        screen->switch_sub_view("members");
        s.pass(0.3);
        return "";
    }

    // What each screen shows once the server is gone, then while it answers
    // every request with an error.
    std::string failures(Session& s) {
        // Each screen is refreshed by hand after the switch, so that it really asks and meets the
        // failure instead of only showing what it had loaded before.
        s.transport.mode = CatalogueTransport::Mode::Gone;
        GameState::instance().refresh();
        s.pass(0.6);
        look(s, "gone_city");
        s.shell->select_tab("map");
        s.screen<MapScreen>("map")->refresh(false);
        s.pass(0.6);
        look(s, "gone_map");
        s.shell->select_tab("alliance");
        s.screen<AllianceScreen>("alliance")->refresh();
        s.pass(0.6);
        look(s, "gone_alliance");
        s.shell->select_tab("events");
        s.screen<EventsScreen>("events")->refresh();
        s.pass(0.6);
        look(s, "gone_events");
        s.shell->select_tab("shop");
        s.screen<ShopScreen>("shop")->refresh();
        s.pass(0.6);
        look(s, "gone_shop");

        s.transport.mode = CatalogueTransport::Mode::Failing;
        s.screen<EventsScreen>("events")->refresh();
        s.shell->select_tab("events");
        s.pass(0.6);
        look(s, "error_events");
        s.shell->select_tab("city");
        auto* city = s.screen<CityScreen>("city");
        city->sheet().open_for("lumberMill");
        s.pass(0.5);
        // The sheet may offer no action, in which case it is looked at as it is. Pressing the
        // button sends the request that gets the error.
        if (Button* act = city->sheet().action_button()) act->activate();
        s.pass(0.5);
        look(s, "error_sheet");
        s.transport.mode = CatalogueTransport::Mode::Normal;
        city->sheet().close();
        s.pass(0.3);
        return "";
    }

    // A start while the server cannot be reached.
    std::string gone_at_start(World& w) {
        // Returns before a session is opened when the state is not asked for, which saves a whole
        // start of the game.
        if (!wanted("gone_start")) return "";
        Session s(look_, as_player(w, "gone"), w.server.base_url());
        if (!s.ok) return "the window could not be opened";
        // Set before the shell starts, so that its very first request already fails.
        s.transport.mode = CatalogueTransport::Mode::Gone;
        s.start_shell();
        s.pass(1.0);
        look(s, "gone_start");
        return "";
    }

    // References only: a Walk must not outlive the arguments of `render`, which uses it up in a
    // single expression.
    const Look& look_;
    const Visitor& visit_;
    const std::vector<std::string>& only_;
};

}  // namespace

// 1080 by 2340 in "ro" at "larger" gives "1080x2340_ro_larger". The tag goes into folder and
// picture names, so looks that differ must give different tags.
std::string Look::tag() const {
    std::string t = std::to_string(width) + "x" + std::to_string(height) + "_" + lang;
    if (text_size != "normal") t += "_" + text_size;
    return t;
}

// Has to be kept in step with the walk by hand: a state added or moved there needs the same change
// here, since the test compares both lists in order. The list holds 36 names besides the
// tutorial's steps.
const std::vector<std::string>& state_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"name_prompt"};
        for (int i = 1; i <= CityTutorial::FINISHED; ++i) n.push_back("tutorial_" + std::to_string(i));
        n.push_back("tutorial_skip");
        n.push_back("city");
        for (const char* b : BUILDINGS) n.push_back(std::string("sheet_") + b);
        for (const char* s :
             {"toasts", "map", "map_card_city", "map_card_camp", "map_troop_picker", "map_reports",
              "replay_battle", "replay_result", "alliance_browser", "alliance_members",
              "alliance_help", "alliance_chat", "events", "shop", "settings", "settings_server",
              "about", "exit", "gone_city", "gone_map", "gone_alliance", "gone_events",
              "gone_shop", "error_events", "error_sheet", "gone_start"})
            n.push_back(s);
        return n;
    }();
    return names;
}

std::string render(const Look& look, const Visitor& visit, const std::vector<std::string>& only) {
    return Walk(look, visit, only).run();
}

}  // namespace tw::catalogue
