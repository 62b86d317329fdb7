// kwendo-view: shows a level of the landscape engine in a window with a free
// camera, and measures how fast it draws.
//
//   kwendo-view [options] DEF MAP     load a definition file and a map (run in
//                                     the data folder)
//   kwendo-view [options] --hills N   a generated N x N hilly map with trees
//
// Options: --flythrough N (fly a fixed closed path for N frames as fast as
// possible and print the figures), --no-culling, --snapshot OUT.tga (save the
// last frame), --size WxH (window, default 640x480), --view-distance V,
// --camera X,Y,Z,AX,AY (start there; a fly-through then stays there).
//
// Keys: arrows turn and move, Page Up/Down rise and sink, the mouse (a button
// held) looks around; S sky, F fade, T terrain culling, O object culling,
// E editor overlay, F9 snapshot, Escape quits.
#include "view.h"

#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_font.h"
#include "engine/lnd_height.h"
#include "engine/lnd_map.h"
#include "engine/lnd_render.h"
#include "gui2d/wt_bit.h"
#include "platform/plat_gl.h"
#include "platform/plat_msg.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/wt_gl.h"
#include "shell/wt_snapshot.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_start.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Filled only by parse. A nonzero hills selects the generated map, and def and map are then left
// empty. camera is only used when fixed_camera is set, in the order x, y, z, angle x, angle y.
struct Options {
    std::string def, map;
    int hills = 0;
    int flythrough = 0;
    bool no_culling = false;
    std::string snapshot;
    int width = 640, height = 480;
    int view_distance = 0; // 0: keep the definition file's
    bool fixed_camera = false;
    double camera[5] = {}; // x, y, z, angle x, angle y
};

// view_proc writes this input state and the main loop reads it. Nothing else synchronises them, so
// it works only because both run on the one thread that pumps messages.
bool g_quit = false;
bool g_keys[256] = {};
bool g_mouse_down = false;
int g_mouse_x = 0, g_mouse_y = 0;
double g_look_dx = 0, g_look_dy = 0;
// Set only on the first WM_KEYDOWN of a press, because repeat key-downs find g_keys already true.
// The main loop clears it after each dispatched message.
int g_toggle = 0; // virtual key pressed this turn, 0 when none

// Window procedure: it records keys, button state and mouse drags in the globals above and returns
// 0 for every message it handles. Look deltas only add up while a button is held. move_camera uses
// them up and resets them once per frame.
plat_lresult view_proc(plat_hwnd hwnd, uint32_t msg, plat_wparam wp, plat_lparam lp) {
    switch (msg) {
    case WM_CLOSE:
        g_quit = true;
        return 0;
    case WM_KEYDOWN:
        // Keeps wp inside g_keys. Larger key codes are ignored without any error.
        if (wp < 256) {
            if (!g_keys[wp]) g_toggle = static_cast<int>(wp);
            g_keys[wp] = true;
        }
        return 0;
    case WM_KEYUP:
        if (wp < 256) g_keys[wp] = false;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        g_mouse_down = true;
        // The low and high 16 bits are cast to int16_t so that positions left of or above the
        // client area stay negative instead of wrapping to large values.
        g_mouse_x = static_cast<int16_t>(lp & 0xFFFF);
        g_mouse_y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        g_mouse_down = false;
        return 0;
    case WM_MOUSEMOVE: {
        const int x = static_cast<int16_t>(lp & 0xFFFF);
        const int y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
        if (g_mouse_down) {
            g_look_dx += x - g_mouse_x;
            g_look_dy += y - g_mouse_y;
        }
        g_mouse_x = x, g_mouse_y = y;
        return 0;
    }
    default:
        return plat_def_window_proc(hwnd, msg, wp, lp);
    }
}

void usage() {
    std::fprintf(stderr,
                 "usage: kwendo-view [--flythrough N] [--no-culling] [--snapshot OUT.tga]\n"
                 "                   [--size WxH] [--view-distance V] [--camera X,Y,Z,AX,AY]\n"
                 "                   (DEF MAP | --hills N)\n"
                 "  --camera puts the camera there (angles in radians); with --flythrough\n"
                 "  every frame is drawn from it instead of the path\n");
}

// Returns false on any bad input, and main then prints the usage text and exits with 2. need moves
// i past the value it returns, or gives nullptr when the option is the last argument. atoi turns a
// non-number into 0, which fails every range check below.
bool parse(int argc, char** argv, Options& o) {
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto need = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwendo-view: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--flythrough") {
            const char* v = need("--flythrough");
            if (!v || (o.flythrough = std::atoi(v)) <= 0) return false;
        } else if (a == "--no-culling") {
            o.no_culling = true;
        } else if (a == "--snapshot") {
            const char* v = need("--snapshot");
            if (!v) return false;
            o.snapshot = v;
        } else if (a == "--size") {
            const char* v = need("--size");
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 16 ||
                o.height < 16 || o.width > 4096 || o.height > 4096)
                return false;
        } else if (a == "--hills") {
            const char* v = need("--hills");
            // Allowed sizes are 2 to 500. With 1, view_build_hills would have no room to spread
            // trees over (size - 1) cells.
            if (!v || (o.hills = std::atoi(v)) < 2 || o.hills > 500) return false;
        } else if (a == "--camera") {
            const char* v = need("--camera");
            double* c = o.camera;
            if (!v || std::sscanf(v, "%lf,%lf,%lf,%lf,%lf", &c[0], &c[1], &c[2], &c[3], &c[4]) != 5)
                return false;
            o.fixed_camera = true;
        } else if (a == "--view-distance") {
            const char* v = need("--view-distance");
            // Allowed values are 1 to 30. 0 is kept to mean "use the definition file's value", so
            // it can't be given.
            if (!v || (o.view_distance = std::atoi(v)) < 1 || o.view_distance > 30) return false;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "kwendo-view: unknown option %s\n", a.c_str());
            return false;
        } else {
            pos.push_back(a);
        }
    }
    // --hills and DEF MAP rule each other out: any positional argument alongside --hills is an
    // error.
    if (o.hills) return pos.empty();
    if (pos.size() != 2) return false;
    o.def = pos[0];
    o.map = pos[1];
    return true;
}

// Opens and closes the file just to test it, so a missing font leaves the viewer without an
// overlay instead of failing.
bool file_readable(const char* name) {
    WT_FILE* f = wt_io_fopen(name, "rb");
    if (!f) return false;
    wt_io_fclose(f);
    return true;
}

// Loads the level as the game's level loading does: the definition file, then
// a map of the size its engine variables give, then the map file.
bool load_level(const Options& o, lnd_map* map) {
    // Must come first: the map size and cell size read below come from the engine globals this
    // sets. On failure the map may be half built, and main frees it either way.
    lnd_load_def(o.def.c_str());
    const int w = static_cast<int>(gen_global_var_get(LNDVAR_MAP_WIDTH));
    const int h = static_cast<int>(gen_global_var_get(LNDVAR_MAP_HEIGHT));
    const float cs = static_cast<float>(gen_global_var_get(LNDVAR_CELL_SIZE));
    if (lnd_map_alloc(map, w, h, cs) != 0) {
        std::fprintf(stderr, "kwendo-view: cannot allocate a %d x %d map\n", w, h);
        return false;
    }
    if (lnd_map_load(map, o.map.c_str()) != 0) {
        std::fprintf(stderr, "kwendo-view: cannot read the map %s\n", o.map.c_str());
        return false;
    }
    return true;
}

// Position in world units and angles as the engine variables hold them. move_camera treats ay as a
// unit where 3.14 is half a turn.
struct Camera {
    double x, y, z, ax, ay;
};

// lnd_render reads the camera from these engine globals, so this must run before each render. Roll
// is always forced to 0.
void apply_camera(const Camera& c) {
    gen_global_var_set(LNDVAR_CAMERA_X, c.x);
    gen_global_var_set(LNDVAR_CAMERA_Y, c.y);
    gen_global_var_set(LNDVAR_CAMERA_Z, c.z);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_X, c.ax);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Y, c.ay);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Z, 0);
}

// Flips one of the engine's numbered switches between enabled and disabled.
void toggle_switch(int n) {
    if (gen_is_enabled(n))
        gen_disable(n);
    else
        gen_enable(n);
}

// Treats any nonzero value as on and writes back exactly 0 or 1.
void toggle_var(int n) {
    gen_global_var_set(n, gen_global_var_get(n) != 0 ? 0 : 1);
}

// Runs once per new key press. F9 only raises the flag, because drawing and saving the snapshot is
// left to the caller. Any other key falls to the default case and does nothing.
void handle_key(int vk, int width, int height, bool* snapshot_now) {
    switch (vk) {
    case 'S':
        toggle_switch(1);
        break;
    case 'F':
        toggle_switch(2);
        break;
    case 'E':
        toggle_switch(3);
        break;
    case 'T':
        toggle_var(LNDVAR_TERRAIN_VISIBILITY);
        break;
    case 'O':
        toggle_var(LNDVAR_OBJECTS_VISIBILITY);
        break;
    case VK_F9:
        *snapshot_now = true;
        break;
    case VK_ESCAPE:
        g_quit = true;
        break;
    default:
        break;
    }
    (void)width, (void)height;
}

// Speeds scale with the elapsed time. Turning is 1.5 angle units per second and moving is 8 cells
// per second. For example, with a cell size of 20 and a frame of 0.016 s, one step is 8 * 20 *
// 0.016 = 2.56 world units.
void move_camera(Camera& c, const lnd_map* map, double seconds) {
    const double cs = map->cell_size;
    const double turn = 1.5 * seconds, step = 8 * cs * seconds;
    if (g_keys[VK_LEFT]) c.ay -= turn;
    if (g_keys[VK_RIGHT]) c.ay += turn;
    // Turns ay from the engine's scale, where 3.14 is half a turn, into radians. With a = 0,
    // forward is (0, -1), so the camera moves toward -z.
    const double a = c.ay * 3.14159265358979 / 3.14;
    const double dx = std::sin(a), dz = -std::cos(a);
    if (g_keys[VK_UP]) c.x += dx * step, c.z += dz * step;
    if (g_keys[VK_DOWN]) c.x -= dx * step, c.z -= dz * step;
    if (g_keys[VK_PRIOR]) c.y += step;
    if (g_keys[VK_NEXT]) c.y -= step;
    // 0.005 per pixel of drag, so a 100-pixel drag turns by 0.5. Pitch is then clamped to ±1.5 so
    // the view can't flip over.
    c.ay += g_look_dx * 0.005;
    c.ax += g_look_dy * 0.005;
    if (c.ax > 1.5) c.ax = 1.5;
    if (c.ax < -1.5) c.ax = -1.5;
    g_look_dx = g_look_dy = 0;
}

// Draws nothing without the font. The window title carries the same figures every 30 frames in the
// interactive loop.
void print_overlay(bool have_font, double ms, const lnd_render_stats& s) {
    if (!have_font) return;
    lnd_engine_print(-0.98f, 0.92f, 0.03f, 0.05f, 0.03f, "%.1f MS", ms);
    lnd_engine_print(-0.98f, 0.86f, 0.03f, 0.05f, 0.03f, "TRIANGLES %d CULLED %d",
                     s.triangles_drawn, s.triangles_culled);
    lnd_engine_print(-0.98f, 0.80f, 0.03f, 0.05f, 0.03f, "OBJECTS %d CULLED %d", s.objects_drawn,
                     s.objects_culled);
}

} // namespace

// Sets up in a fixed order: options, display, window, GL context, GL loader, viewport, shell
// context, engine, font, level. Exits with 2 for bad arguments and 1 for a setup failure or a
// failed --snapshot write.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (!plat_init(PLAT_DISPLAY)) {
        std::fprintf(stderr, "kwendo-view: no display\n");
        return 1;
    }
    wt_toolkit_start_quiet();
    plat_hwnd wnd = plat_window_create("kwendo-view", -1, -1, o.width, o.height, view_proc);
    if (!wnd) {
        std::fprintf(stderr, "kwendo-view: cannot open a window\n");
        plat_shutdown();
        return 1;
    }
    plat_window_show(wnd, 1);
    if (!plat_gl_create(wnd)) {
        std::fprintf(stderr, "kwendo-view: no OpenGL context: %s\n", plat_gl_error());
        plat_shutdown();
        return 1;
    }
    gen_gl_set_loader(plat_gl_proc_address);
    gen_gl_set_ready(1);
    int cw = o.width, ch = o.height, cx = 0, cy = 0;
    // cw and ch start as the requested size and are replaced by the real client area, which may be
    // smaller because of the window frame.
    plat_window_client_rect(wnd, &cx, &cy, &cw, &ch);
    glViewport(0, 0, cw, ch);
    // Snapshots are the shell's: its context is this one, its view the window.
    wt_gl_adopt_current();
    // Only its size is filled in. It serves as the image that wt_bit_save and wt_snapshot_of save
    // from the adopted GL context.
    wt_bitmap view{};
    view.width = view.base_width = static_cast<int16_t>(cw);
    view.height = view.base_height = static_cast<int16_t>(ch);

    lnd_init();
    const bool have_font = file_readable("GFX\\font.pcx");
    if (have_font) lnd_engine_font_load("GFX\\font.pcx");

    lnd_map map{};
    // view_build_hills returns 1 on success, and anything else counts as failure.
    const bool loaded = o.hills ? view_build_hills(&map, o.hills) == 1 : load_level(o, &map);
    if (!loaded) {
        lnd_map_free(&map);
        lnd_deinit();
        plat_shutdown();
        return 1;
    }
    // The command line sets both culling variables, overriding whatever the definition file gave.
    const int culling = o.no_culling ? 0 : 1;
    gen_global_var_set(LNDVAR_TERRAIN_VISIBILITY, culling);
    gen_global_var_set(LNDVAR_OBJECTS_VISIBILITY, culling);
    if (o.view_distance) gen_global_var_set(LNDVAR_VIEW_DISTANCE, o.view_distance);
    // Switches 1 and 2 start enabled; S and F toggle them later.
    gen_enable(1);
    gen_enable(2);

    // Default view: centred in x, 90% of the way along z, four cells above the ground, pitched
    // 0.2. For example, a 100 x 100 map with 20-unit cells gives x = 1000, z = 1800 and y = ground
    // + 80.
    Camera cam{};
    cam.x = map.width * map.cell_size * 0.5;
    cam.z = map.height * map.cell_size * 0.9;
    cam.y = lnd_get_height(&map, static_cast<float>(cam.x), static_cast<float>(cam.z)) +
            4 * map.cell_size;
    cam.ax = 0.2;
    if (o.fixed_camera)
        cam = Camera{o.camera[0], o.camera[1], o.camera[2], o.camera[3], o.camera[4]};

    using clock = std::chrono::steady_clock;
    lnd_render_stats last{};
    double last_ms = 0;
    int rc = 0;
    // Benchmark branch: it draws as fast as possible and prints totals. No key handling is done,
    // so only closing the window ends it early.
    if (o.flythrough > 0) {
        long long tri = 0, tri_culled = 0, obj = 0, obj_culled = 0;
        const auto start = clock::now();
        for (int i = 0; i < o.flythrough && !g_quit; ++i) {
            plat_msg m;
            // PM_NOYIELD drains pending messages without giving up the time slice, which keeps the
            // timing tight.
            while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD)) {
                if (m.message == WM_QUIT) g_quit = true;
                plat_msg_translate(&m);
                plat_msg_dispatch(&m);
            }
            if (o.fixed_camera) {
                apply_camera(cam);
            } else {
                // u runs from 0 to (N-1)/N, so the closed path doesn't repeat its first frame.
                // With N = 4 it samples 0, 0.25, 0.5 and 0.75.
                const view_camera vc = view_flight_camera(&map, double(i) / o.flythrough);
                apply_camera(Camera{vc.x, vc.y, vc.z, vc.angle_x, vc.angle_y});
            }
            // Exactly one update and one texture step per frame, whatever time has passed, so
            // every run with the same N draws the same frames.
            lnd_update(1.0f);
            gen_tex_animate(0.01f);
            // last_ms covers only lnd_render. Updates, swap and GPU wait are outside it.
            const auto t0 = clock::now();
            lnd_render(&map);
            last = lnd_render_get_stats();
            last_ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            print_overlay(have_font, last_ms, last);
            // Saved on the last frame before the swap, as the interactive snapshot below also
            // does.
            if (i == o.flythrough - 1 && !o.snapshot.empty() &&
                !wt_bit_save(&view, o.snapshot.c_str(), nullptr, 0)) {
                std::fprintf(stderr, "kwendo-view: cannot write %s\n", o.snapshot.c_str());
                rc = 1;
            }
            plat_gl_swap(wnd);
            // Waits for the GPU so that the total time counts finished frames, not just queued
            // commands.
            glFinish();
            tri += last.triangles_drawn;
            tri_culled += last.triangles_culled;
            obj += last.objects_drawn;
            obj_culled += last.objects_culled;
        }
        // Wall time for the whole loop, including message pumping, updates and swaps, divided by
        // the requested frame count.
        const double ms =
            std::chrono::duration<double, std::milli>(clock::now() - start).count() / o.flythrough;
        std::printf("frames %d ms_per_frame %.3f triangles_drawn %lld triangles_culled %lld "
                    "objects_drawn %lld objects_culled %lld\n",
                    o.flythrough, ms, tri, tri_culled, obj, obj_culled);
    } else {
        // Interactive branch: it runs until Escape, WM_CLOSE or WM_QUIT.
        auto prev = clock::now();
        int title_frames = 0;
        while (!g_quit) {
            plat_msg m;
            while (plat_msg_peek(&m, PM_REMOVE)) {
                if (m.message == WM_QUIT) g_quit = true;
                plat_msg_translate(&m);
                plat_msg_dispatch(&m);
                bool snap = false;
                // Handled after each message, so every new key press is acted on before the next
                // message can replace g_toggle.
                if (g_toggle) handle_key(g_toggle, cw, ch, &snap);
                g_toggle = 0;
                if (snap) {
                    // Draw the frame again and save it before it is shown.
                    lnd_render(&map);
                    print_overlay(have_font, last_ms, last);
                    char name[32] = "";
                    wt_snapshot_next_name(name, sizeof name);
                    if (wt_snapshot_of(&view)) std::printf("saved %s\n", name);
                }
            }
            const auto now = clock::now();
            // The time since the previous frame drives both camera speed and the number of
            // animation steps.
            const double seconds = std::chrono::duration<double>(now - prev).count();
            prev = now;
            move_camera(cam, &map, seconds);
            apply_camera(cam);
            // About 100 updates per second, clamped to 1 to 15 per frame. A 0.033 s frame gives 3
            // steps, a 0.002 s frame gives 1, and a 0.5 s stall gives 15 instead of 50.
            const int steps = std::min(15, std::max(1, static_cast<int>(seconds * 100)));
            for (int s = 0; s < steps; ++s) {
                lnd_update(1.0f);
                gen_tex_animate(0.01f);
            }
            const auto t0 = clock::now();
            lnd_render(&map);
            last = lnd_render_get_stats();
            last_ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            print_overlay(have_font, last_ms, last);
            plat_gl_swap(wnd);
            if (++title_frames % 30 == 0) {
                // The counts also go to the title bar, for data without the engine font.
                char title[160];
                std::snprintf(title, sizeof title,
                              "kwendo-view  %.1f ms  triangles %d (culled %d)  objects %d "
                              "(culled %d)",
                              last_ms, last.triangles_drawn, last.triangles_culled,
                              last.objects_drawn, last.objects_culled);
                plat_window_set_title(wnd, title);
            }
        }
        // With --snapshot, the scene is drawn once more after quitting and that frame is saved,
        // without the overlay.
        if (!o.snapshot.empty()) {
            lnd_render(&map);
            if (!wt_bit_save(&view, o.snapshot.c_str(), nullptr, 0)) rc = 1;
        }
    }
    if (gen_error_reported())
        std::fprintf(stderr, "kwendo-view: reports were written to error.txt\n");

    // Teardown runs in the reverse order of setup: objects, then map, engine and platform.
    gen_obj_destroy_all();
    lnd_map_free(&map);
    lnd_deinit();
    plat_shutdown();
    return rc;
}
