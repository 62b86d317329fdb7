// Fuzz target: menu files. The input holds a section name (length in its
// first byte, up to 15), then the menu file. The menu is loaded with a small
// fixed-pitch font, opened, driven by a series of events on a clock that
// moves past the delay, drawn into a bitmap and freed.
#include "gui2d/wt_menu.h"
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

uint32_t g_now = 0;
uint32_t fuzz_clock() {
    return g_now;
}

void notified(int code, int, int) {
    if (code < 1000) std::abort();
}

void shown_option(wt_menu*, wt_menu_line* line) {
    line->option = line->value; // anything at all: drawing must cope
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int alerts = 0;
    static bool ready = false;
    static std::string file;
    if (!ready) {
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string dir = base + "/kwendo-fuzz-menu-" + std::to_string(::getpid());
        const std::string mk = "mkdir -p " + dir;
        if (std::system(mk.c_str()) != 0) std::abort();
        file = dir + "/menu.txt";
        wt_set_message_box_hook(quiet_box);
        wt_error_init(&alerts);
        wt_list_init(&alerts);
        wt_mem_init(&alerts);
        wt_string_init(&alerts);
        static WT_IO_CONFIG config{0, nullptr, nullptr};
        wt_io_file_init(&config);
        static const menu_settings settings{&alerts, 320, 240};
        menu_module_start(&settings);
        menu_set_clock(fuzz_clock);
        ready = true;
    }
    std::string section = "Main";
    if (size > 0) {
        size_t n = data[0] & 15;
        ++data;
        --size;
        if (n > size) n = size;
        if (n) section.assign(reinterpret_cast<const char*>(data), n);
        section = section.substr(0, std::strlen(section.c_str()));
        data += n;
        size -= n;
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    wt_font font{};
    font.cell_width = 8;
    font.cell_height = 8;
    wt_menu menu{};
    if (menu_load(&menu, file.c_str(), section.c_str(), shown_option, notified, &font)) {
        wt_bitmap target{};
        wt_rect tr{0, 0, 64, 48};
        if (!wt_bit_create(&target, &tr)) std::abort();
        menu_open(&menu, 1);
        for (size_t i = 0; i < 24; ++i) {
            g_now += 700 + static_cast<uint32_t>(i * 997);
            const int event = i < size ? (1 << (data[i] % 7)) >> 1 : static_cast<int>(4 << (i % 4));
            menu_event(&menu, event);
            if (menu.current >= menu.line_count) std::abort();
            if (i % 6 == 0) menu_draw(&menu, &font, &target, 1, i % 12 ? 64 : 2);
        }
        wt_bit_free(&target);
    }
    menu_free(&menu);
    if (wt_io_open_count() != 0) std::abort();
    return 0;
}
