// The per-user files, read as the client reads them at start-up from a data
// folder the fuzzer fills: the input is cut at NUL bytes into server_url.txt,
// auth.json, device.json, replay.json and lang.txt, each written as it came.
// Whatever they hold, the login Net keeps is one a header can carry.

#include <filesystem>
#include <fstream>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "platform/files.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "ui/components/replay_setting.hpp"

using namespace tw;

namespace {

const std::string& data_dir() {
    static const std::string dir = [] {
        auto d = fuzz::scratch_dir("user_files");
        files::set_data_dir(d.string());
        // Small tables in place of the shipped ones: lang.txt is what is read here.
        auto res = fuzz::scratch_dir("user_files_resources");
        std::filesystem::create_directories(res / "assets/i18n");
        std::ofstream(res / "assets/i18n/en.json") << R"({"a":"b"})";
        std::ofstream(res / "assets/i18n/ro.json") << R"({"a":"c"})";
        files::set_resource_root(res.string());
        return d.string();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = data_dir();
    static const char* const NAMES[] = {"server_url.txt", "auth.json", "device.json", "replay.json",
                                        "lang.txt"};
    const auto parts = fuzz::parts_of(fuzz::text_of(data, size), std::size(NAMES));
    for (size_t i = 0; i < std::size(NAMES); ++i) {
        const std::string path = dir + "/" + NAMES[i];
        if (parts[i].empty())
            std::filesystem::remove(path);
        else
            std::ofstream(path, std::ios::binary | std::ios::trunc) << parts[i];
    }

    fuzz::AnsweringTransport transport;
    {
        Net net(transport, dir);
        TW_FUZZ_CHECK(!net.device_id().empty());
        TW_FUZZ_CHECK(!net.base_url().empty());
        (void)net.player_id();
        // The first request goes where the file says, or is refused as a value.
        ApiResult got;
        net.request("GET", "/me/state", [&got](ApiResult r) { got = std::move(r); });
        if (transport.answer(200, "{}")) {
            for (const auto& [name, value] : transport.last.headers) {
                if (name != "Authorization") continue;
                TW_FUZZ_CHECK(value.rfind("Bearer ", 0) == 0);
                TW_FUZZ_CHECK(Net::sendable_token(std::string_view(value).substr(7)));
            }
        }
    }
    (void)ReplaySetting::skip_to_result();
    I18n i18n;
    i18n.start();
    TW_FUZZ_CHECK(i18n.has_language(i18n.get_language()));
    return 0;
}
