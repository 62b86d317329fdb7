// Fuzz target: demo files. The input is written to a file in a private folder
// (by absolute path: the working folder is never changed) and read into the
// demo tables with the checks of demo_load_and_start.
#include "app/demo.h"
#include "app/demo_file.h"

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

void start() {
    g_dir = std::filesystem::temp_directory_path() /
            ("kwendo_fuzz_demo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    g_file = (g_dir / "demo1.dat").string();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    demo_tables_init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) start();
    if (std::FILE* f = std::fopen(g_file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    int level = 0, steps = 0, values = 0;
    char why[200];
    if (demo_file_read(g_file.c_str(), &level, &steps, &values, why, sizeof why)) {
        // A sound file written back from the tables is the same file.
        demo_file_write(g_file.c_str(), level, steps, values);
        std::string back;
        if (std::FILE* f = std::fopen(g_file.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                back.append(buf, n);
            std::fclose(f);
        }
        if (back != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    }
    demo_image_read(data, size, &level, &steps, &values, why, sizeof why);
    return 0;
}
