// The desktop notifier where no notification service can be reached: it
// says so and the game goes on, without starting a bus of its own.

#include "platform/desktop_notifier.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopNotifier, WithoutANotificationServiceItIsQuietlySilent) {
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("tw_runtime_" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    struct Case {
        const char* address;  // DBUS_SESSION_BUS_ADDRESS (nullptr: unset)
        const char* runtime;  // XDG_RUNTIME_DIR
        bool named;
    };
    const std::string empty_runtime = runtime.string();
    const Case cases[] = {
        {nullptr, nullptr, false},                // no session at all (CI)
        {nullptr, empty_runtime.c_str(), false},  // a runtime folder without a bus
        {"", "relative/dir", false},
        {"unix:path=/nonexistent/tw/bus", nullptr, true},  // a bus named, nobody there
    };
    DesktopNotifier notifier("Tarnwick", "", "org.tarnwick.Tarnwick");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(unset)");
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnv dir("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv display("DISPLAY", nullptr);
        EXPECT_EQ(DesktopNotifier::session_bus_named(), c.named);
        EXPECT_FALSE(notifier.show("The Lumber Mill reached level 3"));
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace tw
