// Fuzz target: definition files. The input is written as a definition file
// in a private folder next to a small valid PCX picture and read with
// lnd_load_def; everything it created is freed after each input. The
// program's run-time exits are recorded instead of taken.
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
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

// A 4 x 4 picture of colour 1 and its palette.
std::string small_pcx() {
    std::string out(128, '\0');
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = 3;
    out[10] = 3;
    out[65] = 1;
    out[66] = 4;
    for (int i = 0; i < 4; i++)
        out += "\xC4\x01";
    out += char(12);
    out += std::string(768, '\x40');
    return out;
}

void write(const char* name, const std::string& bytes) {
    if (std::FILE* f = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::filesystem::path g_dir;

void start() {
    g_dir =
        std::filesystem::temp_directory_path() / ("kwendo_fuzz_def_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    wt_set_runtime_exit(keep_running);
    lnd_init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) start();
    // The definition file, the pictures it may name and error.txt live in the
    // private folder; the fuzzer's own paths stay relative to where it started.
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(g_dir);
    write("a.pcx", small_pcx());
    write("b.pcx", small_pcx());
    write("fuzz.def", std::string(reinterpret_cast<const char*>(data), size));
    gen_mem_reset_run();
    lnd_load_def("fuzz.def");
    lnd_free_zone(-1);
    gen_obj_destroy_all();
    std::filesystem::current_path(back);
    return 0;
}
