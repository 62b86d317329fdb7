// Fuzz target: levels files. The input is written to a file in a private
// folder (by absolute path: the working folder is never changed) and read
// with init_levels_information, then freed. Run-time exits (a line too long)
// are recorded instead of taken; the error log goes to the working folder.
#include "app/levels.h"
#include "engine/gen_mem.h"
#include "toolkit/wt_hooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void keep_running(int, const char*) {}

std::filesystem::path g_dir;
std::string g_file;

void start() {
    g_dir = std::filesystem::temp_directory_path() /
            ("kwendo_fuzz_levels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    g_file = (g_dir / "levels.eng").string();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    wt_set_runtime_exit(keep_running);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) start();
    if (std::FILE* f = std::fopen(g_file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    gen_mem_reset_run();
    init_levels_information(g_file.c_str());
    // Read every record back, as the menus and the briefing do.
    for (int level = -1; level <= LEVELS_MAX; level++)
        if (const level_record* r = level_info(level))
            for (int m = 0; m < r->message_count && m < LEVEL_MESSAGES_MAX; m++)
                (void)r->messages[m];
    for (int c = 0; c < credits_count(); c++)
        for (int l = 0; l < credit_line_count(c); l++)
            (void)credit_line(c, l);
    free_levels_information();
    return 0;
}
