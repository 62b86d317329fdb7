// Fuzz target: font files. The input up to its first zero byte is the font
// string file, the rest a picture "f.pcx" it may name (a valid picture
// "cells.pcx" lies next to it too). The font is loaded with and without
// animated characters, measured, laid out, drawn into a bitmap and freed.
#include "gui2d/wt_font.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int quiet_box(const char*, const char*, unsigned) {
    return 1;
}

std::string g_dir;

void put(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A 64 x 32 picture of cells 8 x 8 with a few lit pixels, saved once.
void write_cells() {
    wt_bitmap b{};
    wt_rect r{0, 0, 64, 32};
    if (!wt_bit_create(&b, &r)) std::abort();
    for (int i = 0; i < 64 * 32; i += 3)
        b.pixels[i] = static_cast<unsigned char>(i % 7);
    if (!wt_bit_save(&b, (g_dir + "/cells.pcx").c_str(), nullptr, WT_BIT_TO_BITMAP)) std::abort();
    wt_bit_free(&b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int alerts = 0;
    static bool ready = false;
    if (!ready) {
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        g_dir = base + "/kwendo-fuzz-font-" + std::to_string(::getpid());
        const std::string mk = "mkdir -p " + g_dir;
        if (std::system(mk.c_str()) != 0) std::abort();
        wt_set_message_box_hook(quiet_box);
        wt_error_init(&alerts);
        wt_list_init(&alerts);
        wt_mem_init(&alerts);
        wt_string_init(&alerts);
        static WT_IO_CONFIG config{0, nullptr, nullptr};
        wt_io_file_init(&config);
        font_module_start(&alerts);
        write_cells();
        ready = true;
    }
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t text = zero ? static_cast<size_t>(zero - data) : size;
    put("font.txt", data, text);
    put("f.pcx", zero ? zero + 1 : data, zero ? size - text - 1 : 0);
    const std::string file = g_dir + "/font.txt";

    static const char* const samples[] = {"", "A", "Hello, World", "\xE9\xFF\x80 ~", "iiiiiiiiiiiiiiiiiiii"};
    static const wt_rect boxes[] = {{0, 0, 1, 1}, {0, 0, 10, 8}, {-5, -5, 40, 20},
                                    {0, 0, 320, 240}, {300, 200, 100, 100}, {0, 0, 32767, 3}};
    wt_bitmap target{};
    wt_rect tr{0, 0, 64, 48};
    if (!wt_bit_create(&target, &tr)) std::abort();
    for (int options : {3, 2 | 4, 0}) {
        wt_font font{};
        if (font_load(&font, file.c_str(), options)) {
            for (int c = 0; c < 256; ++c)
                if (!font_glyph(&font, c, c)) std::abort();
            for (const char* s : samples) {
                int w = 0, h = 0;
                font_text_size(&font, s, 8, &w, &h);
                for (const wt_rect& b : boxes)
                    for (int o : {0, 4, 8, 12, 68, 76})
                        font_draw_text(&font, s, &target, &b, o);
            }
        }
        font_free(&font);
    }
    wt_bit_free(&target);
    if (wt_io_open_count() != 0) std::abort();
    return 0;
}
