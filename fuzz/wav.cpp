// Fuzz target: the WAV reader. The input is written to a file in a private
// folder (by absolute path; the working folder is left alone) and read as a
// sound effect; the sample block, when there is one, is checked end to end.
#include "sound/wt_snd.h"
#include "sound/wt_wav.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path g_dir;
std::string g_file;
int g_alerts = 0;

void start() {
    g_dir = std::filesystem::temp_directory_path() / ("kwendo_fuzz_wav_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    g_file = (g_dir / "input.wav").string();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    wt_error_init(&g_alerts);
    wt_mem_init(&g_alerts);
    static WT_IO_CONFIG io{0, nullptr, nullptr};
    wt_io_file_init(&io);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        start();
        started = true;
    }
    if (std::FILE* f = std::fopen(g_file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    wt_snd_effect e{};
    std::snprintf(e.name, sizeof e.name, "%s", g_file.c_str());
    if (wt_wav_read(&e)) {
        if (e.size > size) std::abort(); // more samples than the file holds
        unsigned sum = 0;
        for (uint32_t i = 0; i < e.size; i++)
            sum += e.data[i];
        (void)sum;
        wt_mem_free(e.data);
    }
    if (wt_io_open_count() != 0) std::abort();
    return 0;
}
