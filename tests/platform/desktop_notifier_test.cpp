// The desktop notifier: where no notification service can be reached it says
// so and the game goes on, without starting a bus of its own; where one runs
// (here a stand-in on a private bus) it gets the notice's text, the game's
// name and its desktop entry.

#include "platform/desktop_notifier.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp so that the bus
// process gets the test's environment.
extern char** environ;

namespace tw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. The old value is copied, because the text getenv points to may change with the
    // next setenv. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ means that the variable was not set before, so it is unset again and not left
    // as an empty string.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopNotifier, WithoutANotificationServiceItIsQuietlySilent) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("tw_runtime_" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    struct Case {
        const char* address;  // DBUS_SESSION_BUS_ADDRESS (nullptr: unset)
        const char* runtime;  // XDG_RUNTIME_DIR
        // Whether session_bus_named() should say yes. Being named is not being reachable: the last
        // case names a bus, yet show() still has to return false.
        bool named;
    };
    // The cases hold bare pointers, so this string has to live as long as they do.
    const std::string empty_runtime = runtime.string();
    const Case cases[] = {
        {nullptr, nullptr, false},                         // no session at all (CI)
        {nullptr, empty_runtime.c_str(), false},           // a runtime folder without a bus
        {"", "relative/dir", false},                       //
        {"unix:path=/nonexistent/tw/bus", nullptr, true},  // a bus named, nobody there
    };
    // One notifier serves all the cases, so its answers must follow the environment each case sets
    // up.
    DesktopNotifier notifier("Tarnwick", "", "org.tarnwick.Tarnwick");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(unset)");
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnv dir("XDG_RUNTIME_DIR", c.runtime);
        // D-Bus can start a session bus through the X display when no address is set. Without
        // DISPLAY that way is closed in every case.
        ScopedEnv display("DISPLAY", nullptr);
        EXPECT_EQ(DesktopNotifier::session_bus_named(), c.named);
        EXPECT_FALSE(notifier.show("The Lumber Mill reached level 3"));
    }
    std::filesystem::remove_all(runtime);
}

// A private message bus with a stand-in for the desktop's notification
// daemon on a thread of its own, which keeps what it was asked to show.
class FakeNotificationService {
  public:
    struct Received {
        std::string app_name, summary, body, desktop_entry;
    };

    // Starts the bus, waits for its socket, then starts the serving thread and waits until it owns
    // the name or has failed. Each wait ends after 500 tries of 10 ms, about 5 seconds. Nothing is
    // thrown on failure, so a caller has to ask ready() before using the service.
    explicit FakeNotificationService(const std::filesystem::path& dir) {
        const std::string socket = (dir / "bus").string();
        address_ = "unix:path=" + socket;
        std::string listen = "--address=" + address_;
        const char* argv[] = {"dbus-daemon", "--session",    "--nofork",
                              "--nopidfile", listen.c_str(), nullptr};
        // Its complaints about limits it may not raise are no test's business.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // Descriptor 2 is the child's error output. Only the child is changed; the test keeps its
        // own.
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns the error number itself and does not report through errno, so 0
        // means the child was started.
        const int spawned = posix_spawnp(&bus_pid_, "dbus-daemon", &quiet, nullptr,
                                         const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            // With no child and no thread, the destructor then finds nothing to stop.
            bus_pid_ = 0;
            return;
        }
        // The socket file appears when the bus begins to listen. A connection tried before that
        // would fail.
        for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        thread_ = std::thread([this] { serve(); });
        std::unique_lock lock(mutex_);
        for (int i = 0; i < 500 && !owned_ && !failed_; ++i) {
            // The lock is let go during the sleep because the serving thread needs it to set the
            // flags this loop waits for.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
    }
    ~FakeNotificationService() {
        if (loop_) g_main_loop_quit(loop_);
        if (thread_.joinable()) thread_.join();
        // The bus is stopped last, after the serving thread has closed its connection to it.
        // waitpid collects the child so that it does not stay behind as a zombie.
        if (bus_pid_ > 0) {
            ::kill(bus_pid_, SIGTERM);
            ::waitpid(bus_pid_, nullptr, 0);
        }
    }

    bool ready() {
        std::lock_guard lock(mutex_);
        return owned_;
    }
    const std::string& address() const { return address_; }
    // Returns a copy made under the lock, so the caller can read it while the serving thread may
    // still add entries.
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    // GDBus checks incoming calls against this description, so on_call can rely on the argument
    // types. The order of Notify's arguments here must match the format string that on_call
    // unpacks them with.
    static constexpr const char* XML =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "</interface></node>";

    // Runs on the serving thread, called from its main loop. self_ptr is the object passed along
    // when the interface was registered.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* params, GDBusMethodInvocation* call,
                        gpointer self_ptr) {
        auto* self = static_cast<FakeNotificationService*>(self_ptr);
        const std::string name = method;
        if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            // The &s parts only lend pointers into params, so their text is copied into the record
            // below. The array iterator and the hints are handed over to this function and are
            // released further down.
            g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                          &actions, &hints, &timeout);
            Received r{app, summary, body, ""};
            // The lookup returns a reference of its own, released after use. The type is checked
            // first because a client may put any kind of value into the hints.
            if (GVariant* entry = g_variant_lookup_value(hints, "desktop-entry", nullptr)) {
                if (g_variant_is_of_type(entry, G_VARIANT_TYPE_STRING))
                    r.desktop_entry = g_variant_get_string(entry, nullptr);
                g_variant_unref(entry);
            }
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            {
                std::lock_guard lock(self->mutex_);
                self->received_.push_back(std::move(r));
            }
            // The reply goes out after the notice has been recorded, so a client that waits for it
            // can count on received() holding the entry.
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
        } else if (name == "GetCapabilities") {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                call, g_variant_new("(ssss)", "stand-in", "tarnwick tests", "1", "1.2"));
        } else {
            // CloseNotification, the one method left, returns nothing; a null value sends an empty
            // reply.
            g_dbus_method_invocation_return_value(call, nullptr);
        }
    }

    // The thread gets a main context of its own, made its default before the object is registered,
    // so that GLib delivers the calls here and not to the main thread's context.
    void serve() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* info = bus ? g_dbus_node_info_new_for_xml(XML, &error) : nullptr;
        if (info) {
            static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
            // The object is registered before the name is asked for, so whoever sees the name
            // taken also finds the object behind it.
            g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                              info->interfaces[0], &vtable, this, nullptr, &error);
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            std::lock_guard lock(mutex_);
            (reply ? owned_ : failed_) = true;
            if (reply) g_variant_unref(reply);
        } else {
            std::lock_guard lock(mutex_);
            // Tells the waiting constructor to give up now and not sit out its five seconds.
            failed_ = true;
        }
        if (error) g_error_free(error);
        {
            std::lock_guard lock(mutex_);
            loop_ = g_main_loop_new(context, false);
        }
        if (owned_) g_main_loop_run(loop_);
        g_main_loop_unref(loop_);
        if (info) g_dbus_node_info_unref(info);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::string address_;
    pid_t bus_pid_ = 0;
    std::thread thread_;
    // owned_, failed_ and received_ are written by the serving thread and read by the test's, so
    // those writes and the test's reads are made under this lock.
    std::mutex mutex_;
    GMainLoop* loop_ = nullptr;
    bool owned_ = false, failed_ = false;
    std::vector<Received> received_;
};

TEST(DesktopNotifier, ANotificationServiceGetsTheTextTheGameAndItsDesktopEntry) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tw_bus_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The service lives in an inner block, so it has shut down before its folder and socket
        // are deleted.
        FakeNotificationService service(dir);
        ASSERT_TRUE(service.ready()) << "no private message bus (dbus-daemon) could be started";
        // Declared after the service, so the old address is back before the private bus goes away.
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", service.address().c_str());
        DesktopNotifier notifier("Tarnwick", "", "org.tarnwick.Tarnwick");
        EXPECT_TRUE(notifier.show("Your army has returned"));
        const auto received = service.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].app_name, "Tarnwick");
        // The notice's whole text travels as the summary, and the body stays empty.
        EXPECT_EQ(received[0].summary, "Your army has returned");
        EXPECT_EQ(received[0].body, "");
        EXPECT_EQ(received[0].desktop_entry, "org.tarnwick.Tarnwick");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw
