// libFuzzer target for the map file reader: each input is loaded as a map
// file into an 8 x 8 map (fitting, texture remapping and object creation),
// then the live object list is walked and checked.
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_map.h"
#include "toolkit/wt_hooks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
lnd_map g_map{};
std::string g_dir, g_file;
int silent_box(const char*, const char*, unsigned) {
    return 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The map file lives in a private folder made by absolute path (relative
    // corpus folders keep working); the engine's reports are dropped.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/kwendo-fuzz-map-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    g_file = g_dir + "/fuzz.map";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) std::abort();
    gen_error_set_stream(sink);
    wt_set_message_box_hook(silent_box);
    lnd_init();
    gen_tex_create_var("A", 0);
    gen_tex_create_var("B", 0);
    for (int t = 0; t < 4; t++)
        gen_obj_init_type(t, 0);
    if (lnd_map_alloc(&g_map, 8, 8, 20) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    lnd_map_load(&g_map, g_file.c_str());
    for (int i = 0; i < 8 * 8; i++) {
        const int t = g_map.cells[i].texture;
        if (t < -1 || t >= 300) std::abort();
    }
    int seen = 0;
    for (int n = gen_obj_get_first(); n != -1; n = gen_obj_get_next()) {
        gen_object o;
        if (!gen_obj_get(n, &o) || !o.in_use) std::abort();
        seen++;
    }
    if (seen != gen_obj_count()) std::abort();
    return 0;
}
