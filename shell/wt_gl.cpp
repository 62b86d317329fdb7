// The OpenGL context of the main window (see wt_gl.h). Owns gl_active,
// gl_ready and gl_dedicated and the renderer and vendor names.
#include "shell/wt_gl.h"

#include "engine/gen_gl.h"
#include "gui2d/wt_bit.h"
#include "platform/plat_gl.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_wnd.h"

#include <GL/gl.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {
int g_active = 0;
int g_ready = 0;
int g_dedicated = 0;
std::string g_renderer, g_vendor;
std::string g_pretend;
bool g_pretending = false;

// Frame pacing.
using pace_clock = std::chrono::steady_clock;
int g_vsync_wanted = 1;
int g_max_fps = 0;
int g_vsync_on = 0;
pace_clock::time_point g_next_frame{};

void apply_pacing() {
    g_vsync_on = g_active && plat_gl_set_swap_interval(g_vsync_wanted) && g_vsync_wanted ? 1 : 0;
    g_next_frame = pace_clock::time_point{};
}

// Waits until the next frame of the cap is due. A frame late by more than a
// whole period starts the count afresh instead of hurrying to catch up.
void wait_for_frame_slot() {
    const auto period = std::chrono::nanoseconds(1000000000LL / g_max_fps);
    const auto now = pace_clock::now();
    if (g_next_frame == pace_clock::time_point{} || now - g_next_frame > period)
        g_next_frame = now;
    g_next_frame += period;
    if (g_next_frame > now) std::this_thread::sleep_until(g_next_frame);
}

std::string gl_text(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}
} // namespace

int wt_gl_classify(const char* renderer) {
    // Software renderers count as generic; any other driver is dedicated.
    static const char* const software[] = {"Generic", "llvmpipe", "softpipe",
                                           "Software Rasterizer"};
    if (!renderer) return 1;
    for (const char* s : software)
        if (std::strstr(renderer, s)) return 0;
    return 1;
}

int wt_gl_create(plat_hwnd window) {
    if (!plat_gl_create(window)) {
        // The caption is "Ошибка" in code page 1251.
        plat_message_box(0, "ChoosePixelFormat failed", "\xCE\xF8\xE8\xE1\xEA\xE0", MB_OK);
        plat_post_quit(0);
        return 0;
    }
    glClearDepth(1.0);
    g_ready = 1;
    // The engine's OpenGL calls may run from now on.
    gen_gl_set_loader(plat_gl_proc_address);
    gen_gl_set_ready(1);
    return 1;
}

void wt_gl_begin() {
    if (!g_active) {
        // Headless runs have no context: everything but drawing goes on.
        if (plat_headless() || !wt_gl_create(wt_wnd_window())) {
            if (g_pretending && g_renderer.empty()) {
                g_renderer = g_pretend;
                g_dedicated = wt_gl_classify(g_renderer.c_str());
                wt_dsp_config* dc = wt_dsp_get_config();
                if (g_dedicated && dc && dc->mode_copy) dc->mode_copy->kind |= 8;
            }
            return;
        }
        g_active = 1;
        apply_pacing();
        g_renderer = gl_text(GL_RENDERER);
        g_vendor = gl_text(GL_VENDOR);
        g_dedicated = wt_gl_classify(g_renderer.c_str());
        wt_dsp_config* dc = wt_dsp_get_config();
        if (g_dedicated && dc && dc->mode_copy) dc->mode_copy->kind |= 8;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(500.0);
    glClearIndex(0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const wt_bitmap* v = wt_dsp_view();
    if (v) glViewport(v->x, v->y, v->width, v->height);
    wt_bit_install_gl();
}

void wt_gl_swap() {
    if (!g_active) return;
    plat_gl_swap(wt_wnd_window());
    if (!g_vsync_on && g_max_fps > 0) wait_for_frame_slot();
}

void wt_gl_set_pacing(int vsync, int max_fps) {
    g_vsync_wanted = vsync ? 1 : 0;
    g_max_fps = max_fps > 0 ? max_fps : 0;
    apply_pacing();
}

int wt_gl_vsync_active() {
    return g_vsync_on;
}

int wt_gl_ready() {
    return g_ready;
}
int wt_gl_active() {
    return g_active;
}
int wt_gl_dedicated() {
    return g_dedicated;
}
const char* wt_gl_get_renderer() {
    return g_renderer.c_str();
}
const char* wt_gl_get_vendor() {
    return g_vendor.c_str();
}

int wt_gl_adopt_current() {
    if (!g_active && glGetString(GL_RENDERER) != nullptr) {
        g_active = g_ready = 1;
        g_renderer = gl_text(GL_RENDERER);
        g_vendor = gl_text(GL_VENDOR);
        g_dedicated = wt_gl_classify(g_renderer.c_str());
        gen_gl_set_loader(plat_gl_proc_address);
        gen_gl_set_ready(1);
    }
    return g_active;
}

void wt_gl_pretend_renderer(const char* name) {
    g_pretending = name != nullptr;
    g_pretend = name ? name : "";
}

void wt_gl_end() {
    if (g_active) plat_gl_destroy();
    g_active = g_ready = g_dedicated = g_vsync_on = 0;
    g_renderer.clear();
    g_vendor.clear();
    gen_gl_set_ready(0);
    wt_bit_install_none();
}
