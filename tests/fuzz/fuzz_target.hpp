#pragma once
// What every fuzz target shares: libFuzzer's entry points, the input as text
// and as several texts (split at NUL bytes, for targets that read more than
// one file or field), and a check that stops the run like a sanitizer does.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace tw::fuzz {

inline std::string_view text_of(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its NUL bytes into at most `n` parts (the last keeps any
// further NULs); missing parts are empty.
inline std::vector<std::string_view> parts_of(std::string_view text, size_t n) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < n) {
        size_t nul = text.find('\0');
        if (nul == std::string_view::npos) break;
        out.push_back(text.substr(0, nul));
        text.remove_prefix(nul + 1);
    }
    out.push_back(text);
    out.resize(n);
    return out;
}

// A folder of this process for the files a target writes, on a memory file
// system when there is one (the per-user files are written with fsync),
// removed when the process ends.
inline std::filesystem::path scratch_dir(const std::string& name) {
    static std::vector<std::filesystem::path> made;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto dir = base / ("tw_fuzz_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, ec);
    if (made.empty()) {
        std::atexit([] {
            std::error_code e;
            for (const auto& d : made) std::filesystem::remove_all(d, e);
        });
    }
    made.push_back(dir);
    return dir;
}

// A property the reader promises and did not keep: a finding like any crash.
#define TW_FUZZ_CHECK(cond)                                                              \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

}  // namespace tw::fuzz
