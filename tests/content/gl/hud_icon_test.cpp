// The energy icon of the head-up display, drawn as the game draws it: after a
// landscape frame, with the camera at the origin and no projection. The engine
// draws a model only when a corner of its stored bounding box lies more than one
// unit in front of the camera, so this checks that the icon model satisfies that
// rule and shows three hearts at the top left of the screen.
#include "engine/gen_gl.h"
#include "engine/gen_object.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_map.h"
#include "engine/lnd_render.h"
#include "platform/plat_gl.h"
#include "platform/plat_window.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "tools/content/core/build.h"

#include "temp_dir.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

plat_lresult proc(plat_hwnd h, uint32_t m, plat_wparam w, plat_lparam l) {
    return plat_def_window_proc(h, m, w, l);
}

constexpr int W = 320, H = 240;

} // namespace

TEST(HudIcon, ThreeEnergyHeartsShowAtTheTopLeft) {
    // The game's data is built into the temporary folder, which is the data folder.
    kwtest::TempDir dir("hud-icon");
    content::BuildSummary s;
    std::string err;
    ASSERT_EQ(content::build_content(dir.path().string(), s, err), 1) << err;

    plat_init(PLAT_AUTO);
    if (plat_headless()) {
        plat_shutdown();
        GTEST_SKIP() << "no display";
    }
    plat_hwnd wnd = plat_window_create("hud icon", -1, -1, W, H, proc);
    ASSERT_NE(wnd, 0u);
    plat_window_show(wnd, 1);
    ASSERT_EQ(plat_gl_create(wnd), 1);
    gen_gl_set_ready(1);
    glViewport(0, 0, W, H);

    static const int off = 0;
    wt_error_init(&off);
    wt_list_init(&off);
    wt_mem_init(&off);
    wt_string_init(&off);
    WT_IO_CONFIG io{0, nullptr, nullptr};
    wt_io_file_init(&io);
    lnd_init();
    lnd_load_def("DATA\\BASE.DEF");

    // One landscape frame first: it leaves the state the game draws its overlay in.
    lnd_map map{};
    ASSERT_EQ(lnd_map_alloc(&map, 4, 4, 20.0f), 0);
    gen_global_var_set(LNDVAR_CAMERA_X, 40);
    gen_global_var_set(LNDVAR_CAMERA_Y, 30);
    gen_global_var_set(LNDVAR_CAMERA_Z, 40);
    lnd_render(&map);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 3; i++) {
        gen_object o{};
        gen_obj_asign_type_to_object(52, &o);
        o.x = i * o.scale_x - 0.9;
        o.y = 0.9;
        o.z = 0;
        gen_obj_draw(&o, 0, 0, 0, 0, 0, 0);
    }
    std::vector<unsigned char> px(W * H * 3);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());

    // Red pixels per icon: icon i is centred at x = i * 0.12 - 0.9, y = 0.9 (NDC).
    int red[3] = {0, 0, 0}, elsewhere = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const unsigned char* c = &px[(y * W + x) * 3];
            if (!(c[0] > 120 && c[1] < 90 && c[2] < 90)) continue;
            double nx = (x + 0.5) / W * 2 - 1, ny = (y + 0.5) / H * 2 - 1;
            int i = static_cast<int>(std::lround((nx + 0.9) / 0.12));
            if (ny > 0.8 && i >= 0 && i < 3 && std::fabs(nx - (i * 0.12 - 0.9)) < 0.075)
                red[i]++;
            else
                elsewhere++;
        }
    for (int i = 0; i < 3; i++)
        EXPECT_GT(red[i], 40) << "icon " << i;
    EXPECT_EQ(elsewhere, 0);

    lnd_map_free(&map);
    lnd_deinit();
    gen_gl_set_ready(0);
    plat_shutdown();
}
