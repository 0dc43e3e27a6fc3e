#pragma once
// Where the game's notices go. The game hands each notice, one line of text
// already in the player's language, to a NotificationSink: on a desktop the
// DesktopNotifier passes it to the session's notification service (libnotify
// over D-Bus); tests use a sink that records; a run without a display uses
// none at all.
//
// DesktopNotifier is silent where no notification service can be reached (no
// session bus, no daemon answering): show() then gives false and the game
// carries on. It never starts a bus of its own (D-Bus' autolaunch through the
// X server), and it speaks to the bus only when a notice is shown, so a game
// that never shows one never connects.

#include <string>

namespace tw {

class NotificationSink {
  public:
    virtual ~NotificationSink() = default;
    // Shows one notice; false when it could not be shown (nothing is retried).
    virtual bool show(const std::string& text) = 0;
};

class DesktopNotifier final : public NotificationSink {
  public:
    // `app_name`: how the desktop names the sender; `icon`: an icon's file
    // path or themed name ("" for none); `desktop_entry`: the desktop file's
    // name without ".desktop", which desktops use to group and silence the
    // game's notices.
    DesktopNotifier(std::string app_name, std::string icon, std::string desktop_entry);
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // A synchronous call over the session bus, quick when a daemon runs (the
    // game calls it only while it is not in front, so no frame the player
    // watches waits on it). GIO keeps a worker thread of its own for the
    // bus's traffic; nothing of the game runs on it.
    bool show(const std::string& text) override;

    // Whether this session names a bus at all: DBUS_SESSION_BUS_ADDRESS, or
    // the user's bus socket in XDG_RUNTIME_DIR.
    static bool session_bus_named();

  private:
    std::string app_name_;
    std::string icon_;
    std::string desktop_entry_;
    bool initialised_ = false;
    // The session bus, held so that its loss does not end the game (GLib
    // ends a process whose shared session bus closes, unless told not to).
    void* bus_ = nullptr;
};

}  // namespace tw
