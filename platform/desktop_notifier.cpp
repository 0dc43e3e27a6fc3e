#include "platform/desktop_notifier.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace tw {

DesktopNotifier::DesktopNotifier(std::string app_name, std::string icon, std::string desktop_entry)
    : app_name_(std::move(app_name)),
      icon_(std::move(icon)),
      desktop_entry_(std::move(desktop_entry)) {}

DesktopNotifier::~DesktopNotifier() {
    if (initialised_) notify_uninit();
    if (bus_) g_object_unref(static_cast<GDBusConnection*>(bus_));
}

bool DesktopNotifier::session_bus_named() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool DesktopNotifier::show(const std::string& text) {
    // Without a named bus GLib would try to start one through the X server;
    // a game has no business doing that for a notice.
    if (text.empty() || !session_bus_named()) return false;
    auto* bus = static_cast<GDBusConnection*>(bus_);
    if (bus && g_dbus_connection_is_closed(bus)) {
        g_object_unref(bus);
        bus_ = bus = nullptr;
    }
    if (!bus) {
        // libnotify talks over this same shared connection.
        GError* error = nullptr;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (error) g_error_free(error);
        if (!bus) return false;
        g_dbus_connection_set_exit_on_close(bus, false);
        bus_ = bus;
    }
    if (!initialised_) {
        if (!notify_init(app_name_.c_str())) return false;
        initialised_ = true;
    }
    // The text is the summary, which is plain text everywhere; a body may be
    // read as markup by some daemons, and a target's name is someone else's text.
    NotifyNotification* n =
        notify_notification_new(text.c_str(), nullptr, icon_.empty() ? nullptr : icon_.c_str());
    if (!n) return false;
    if (!desktop_entry_.empty())
        notify_notification_set_hint(n, "desktop-entry",
                                     g_variant_new_string(desktop_entry_.c_str()));
    notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    const bool shown = notify_notification_show(n, &error);
    if (error) g_error_free(error);
    g_object_unref(n);
    return shown;
}

}  // namespace tw
