// tarnwick-server: the reference game server. Prints the address it listens
// on as its first line, serves until SIGINT or SIGTERM, then closes the
// database cleanly. Everything else it says goes through the log.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "server/app/log.hpp"
#include "server/app/server_app.hpp"

int main(int argc, char** argv) {
    using namespace tw::server;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = parse_options(args);
    if (!parsed.options) {
        if (parsed.error.empty()) {
            std::fputs(parsed.text.c_str(), stdout);
            return 0;
        }
        // A mistake on the command line is answered as a command answers, not logged.
        std::fprintf(stderr,
                     "tarnwick-server: %s\nTry 'tarnwick-server --help' for more information.\n",
                     parsed.error.c_str());
        return 2;
    }
    log::set_level(parsed.options->log_level);

    // The signals are taken by one waiting thread; every other thread,
    // including those of the network, has them blocked.
    // A shell starts background jobs with SIGINT ignored; an ignored signal
    // is discarded before sigwait could take it, so both go back to their
    // default first (they stay blocked, so the default never runs).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ScaledClock clock(parsed.options->time_scale);
    std::string error;
    auto app = ServerApp::start(*parsed.options, clock, error);
    if (!app) {
        log::error(error);
        return 1;
    }
    // Readers (./play, the tests) take this first line as the address, so
    // nothing may be logged before it.
    std::printf("%s\n", app->address().c_str());
    std::fflush(stdout);
    log::info("serving " + app->address());

    std::atomic<bool> served{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        if (!served) log::info(std::string("stopping on SIG") + sigabbrev_np(sig));
        app->stop();
    });
    app->run();
    served = true;
    // run() also returns when the listener stops for another reason; wake
    // the waiter so that it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    app.reset();
    log::info("stopped; the database is closed");
    return 0;
}
