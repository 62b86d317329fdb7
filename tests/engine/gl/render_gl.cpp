// Terrain renderer, sprites, models and the engine font drawn into a real
// window (Xvfb, Mesa) and checked pixel by pixel.
#include "engine/gen_batch.h"
#include "engine/gen_bitmap.h"
#include "engine/gen_gl.h"
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_font.h"
#include "engine/lnd_map.h"
#include "engine/lnd_render.h"
#include "platform/plat_gl.h"
#include "platform/plat_window.h"

#include "temp_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int W = 180; // aspect 1.8, as the projection assumes: square pixels
constexpr int H = 100;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

const Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, BLACK{0, 0, 0}, WHITE{255, 255, 255},
    MAGENTA{255, 0, 255};

plat_lresult test_proc(plat_hwnd h, uint32_t m, plat_wparam w, plat_lparam l) {
    return plat_def_window_proc(h, m, w, l);
}

// A window with a context, the engine started, inside a temporary folder.
class RenderGl : public ::testing::Test {
  protected:
    void SetUp() override {
        plat_init(PLAT_AUTO);
        if (plat_headless()) GTEST_SKIP() << "no display";
        wnd_ = plat_window_create("render test", -1, -1, win_w_, win_h_, test_proc);
        ASSERT_NE(wnd_, 0u);
        plat_window_show(wnd_, 1);
        ASSERT_EQ(plat_gl_create(wnd_), 1) << plat_gl_error();
        gen_gl_set_ready(1);
        int x, y, w, h;
        plat_window_client_rect(wnd_, &x, &y, &w, &h);
        ASSERT_EQ(w, win_w_);
        ASSERT_EQ(h, win_h_);
        glViewport(0, 0, win_w_, win_h_);
        lnd_init();
        engine_ = true;
        gen_global_var_set(LNDVAR_FOG_RED, 0);
        gen_global_var_set(LNDVAR_FOG_GREEN, 0);
        gen_global_var_set(LNDVAR_FOG_BLUE, 1);
    }
    void TearDown() override {
        if (map_.allocated) lnd_map_free(&map_);
        if (engine_) lnd_deinit();
        gen_gl_set_ready(0);
        plat_shutdown();
    }

    // Texture slot from rows of colours (top row first).
    static int texture(const char* name, int w, int h, const std::vector<Rgb>& px) {
        const int slot = gen_tex_create_var(name, 0);
        EXPECT_GE(slot, 0);
        gen_bitmap bmp{};
        bmp.width = w, bmp.height = h, bmp.depth = 32;
        bmp.pixels = static_cast<unsigned char*>(gen_mem_alloc(w * h * 4, "test texture"));
        for (int i = 0; i < w * h; ++i) {
            const Rgb& c = px[i % px.size()];
            bmp.pixels[i * 4 + 0] = static_cast<unsigned char>(c.r);
            bmp.pixels[i * 4 + 1] = static_cast<unsigned char>(c.g);
            bmp.pixels[i * 4 + 2] = static_cast<unsigned char>(c.b);
            bmp.pixels[i * 4 + 3] = 255;
        }
        const uint32_t gl = gen_tex_gl_create();
        gen_tex_gl_upload(gl, &bmp);
        gen_texture tex{};
        gen_tex_get_info(slot, &tex);
        tex.gl_texture = gl;
        tex.width = w, tex.height = h, tex.depth = 32;
        gen_tex_set_info(slot, &tex);
        gen_bit_free(&bmp);
        return slot;
    }

    // A flat map of n x n cells of `slot`, cell size 20, at altitude 0.
    void flat_map(int n, int slot) {
        gen_global_var_set(LNDVAR_CELL_SIZE, 20);
        ASSERT_EQ(lnd_map_alloc(&map_, n, n, 20.0f), 0);
        for (int i = 0; i < n * n; ++i)
            map_.cells[i].texture = static_cast<int16_t>(slot);
    }

    // Object type `type` of category `category` drawing resource `resource`.
    static void object_type(int type, int category, int resource, float sx, float sy) {
        gen_obj_init_type(type, 0);
        gen_object_type t{};
        ASSERT_EQ(gen_obj_get_type(type, &t), 1);
        t.category = static_cast<uint8_t>(category);
        t.resource = resource;
        t.scale_x = sx, t.scale_y = sy;
        ASSERT_EQ(gen_obj_set_type(type, &t), 1);
    }

    static void camera(double x, double y, double z, double ax, double ay, double az = 0) {
        gen_global_var_set(LNDVAR_CAMERA_X, x);
        gen_global_var_set(LNDVAR_CAMERA_Y, y);
        gen_global_var_set(LNDVAR_CAMERA_Z, z);
        gen_global_var_set(LNDVAR_CAMERA_ANGLE_X, ax);
        gen_global_var_set(LNDVAR_CAMERA_ANGLE_Y, ay);
        gen_global_var_set(LNDVAR_CAMERA_ANGLE_Z, az);
    }

    // Reads the frame drawn so far (row 0 at the bottom).
    void grab() {
        pixels_.assign(W * H * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }
    Rgb at(int x, int y) const {
        const unsigned char* p = &pixels_[(y * W + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }

    kwtest::TempDir dir_{"render"};
    int win_w_ = W, win_h_ = H; // the window's client size
    plat_hwnd wnd_ = 0;
    bool engine_ = false;
    lnd_map map_{};
    std::vector<unsigned char> pixels_;
};

TEST_F(RenderGl, FlatTexturedMapFromAbove) {
    // 2 x 2 checker texture: every pixel of the ground is red or green.
    const int slot = texture("CHECK", 2, 2, {RED, GREEN, GREEN, RED});
    flat_map(20, slot);
    camera(210, 100, 210, 1.57, 0); // looking straight down
    lnd_render(&map_);
    grab();
    int red = 0, green = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = at(x, y);
            ASSERT_TRUE(c == RED || c == GREEN) << c << " at " << x << "," << y;
            red += c == RED, green += c == GREEN;
        }
    EXPECT_GT(red, W * H / 4);
    EXPECT_GT(green, W * H / 4);
    EXPECT_GT(lnd_render_get_stats().triangles_drawn, 0);
    EXPECT_EQ(lnd_render_get_stats().triangles_back, 0);
}

TEST_F(RenderGl, CellWithoutTextureLeavesBackground) {
    const int slot = texture("RED", 1, 1, {RED});
    flat_map(20, slot);
    map_.cells[10 + 10 * 20].texture = -1; // the cell under the camera
    gen_global_var_set(LNDVAR_TERRAIN_VISIBILITY, 1);
    camera(210, 100, 210, 1.57, 0);
    lnd_render(&map_);
    grab();
    EXPECT_EQ(at(W / 2, H / 2), BLUE);
    EXPECT_EQ(at(2, 2), RED);
    EXPECT_EQ(at(W - 3, H - 3), RED);
}

TEST_F(RenderGl, EditorOverlayHighlightsTheCursorCell) {
    const int slot = texture("RED", 1, 1, {RED});
    flat_map(20, slot);
    camera(210, 100, 210, 1.57, 0);
    gen_global_var_set(LNDVAR_EDITOR_CELL_X, 10);
    gen_global_var_set(LNDVAR_EDITOR_CELL_Z, 10);
    gen_global_var_set(LNDVAR_EDITOR_CURSOR_COLOR, 0.5);
    auto count = [&](int* dark, int* white) {
        lnd_render(&map_);
        grab();
        *dark = *white = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb c = at(x, y);
                *dark += c.r >= 120 && c.r <= 135 && c.g == 0 && c.b == 0;
                *white += c == WHITE;
            }
    };
    int dark, white;
    count(&dark, &white);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(white, 0);
    gen_enable(3);
    count(&dark, &white);
    // The cell is about 17 x 17 pixels: darkened, with its triangles outlined.
    EXPECT_GT(dark, 150);
    EXPECT_LT(dark, 17 * 17 + 40);
    EXPECT_GT(white, 17);
    EXPECT_EQ(at(2, 2), RED);
}

TEST_F(RenderGl, FadeStartingAtViewRadiusLowersNoAlpha) {
    const int slot = texture("RED", 1, 1, {RED});
    flat_map(64, slot);
    gen_global_var_set(LNDVAR_VIEW_DISTANCE, 30);
    gen_enable(2);
    camera(640, 10, 1270, 0.05, 0); // low over the ground, looking along -z
    auto faded_pixels = [&] {
        lnd_render(&map_);
        grab();
        int faded = 0, ground = 0;
        for (int y = 0; y < H; ++y) {
            const Rgb c = at(W / 2, y);
            if (c == BLUE) continue;
            ++ground;
            if (!(c == RED)) ++faded;
        }
        EXPECT_GT(ground, H / 4);
        return faded;
    };
    gen_global_var_set(LNDVAR_FOG_START, 100);
    EXPECT_EQ(faded_pixels(), 0);
    gen_global_var_set(LNDVAR_FOG_START, 20);
    EXPECT_GT(faded_pixels(), 0) << "a nearer fade start blends the far ground";
    gen_disable(2);
    EXPECT_EQ(faded_pixels(), 0) << "switch 2 off";
}

TEST_F(RenderGl, ObjectBehindHillIsCulledOnlyWithObjectVisibility) {
    const int ground = texture("RED", 1, 1, {RED});
    const int sprite = texture("GREEN", 1, 1, {GREEN});
    flat_map(30, ground);
    for (int x = 0; x <= 30; ++x)
        lnd_set_altitude(&map_, x, 10, 100); // ridge at z = 200
    object_type(5, GEN_OBJ_CATEGORY_SPRITE, sprite, 10, 10);
    gen_obj_create(5, 300, 30, 100); // behind the ridge
    gen_global_var_set(LNDVAR_VIEW_DISTANCE, 30);
    camera(300, 20, 500, 0, 0);

    gen_global_var_set(LNDVAR_OBJECTS_VISIBILITY, 1);
    lnd_render(&map_);
    EXPECT_EQ(lnd_render_get_stats().objects_collected, 1);
    EXPECT_EQ(lnd_render_get_stats().objects_drawn, 0);
    EXPECT_EQ(lnd_render_get_stats().objects_culled, 1);
    EXPECT_GT(lnd_render_get_stats().triangles_culled, 0) << "terrain culled as well";

    gen_global_var_set(LNDVAR_OBJECTS_VISIBILITY, 0);
    lnd_render(&map_);
    EXPECT_EQ(lnd_render_get_stats().objects_drawn, 1);
    EXPECT_EQ(lnd_render_get_stats().objects_culled, 0);
    EXPECT_EQ(lnd_render_get_stats().triangles_culled, 0);

    // In front of the ridge it is drawn, and seen, with the culling on.
    gen_obj_destroy_all();
    gen_obj_create(5, 300, 30, 300);
    gen_global_var_set(LNDVAR_OBJECTS_VISIBILITY, 1);
    lnd_render(&map_);
    EXPECT_EQ(lnd_render_get_stats().objects_drawn, 1);
    grab();
    int green = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            green += at(x, y) == GREEN;
    EXPECT_GT(green, 0);
}

// The sky, hills fading at the edge of the view and sprites in front of and
// behind them give the same pixels on every drawing path: looking along the
// ground, down onto it, and from beyond the map's edge with no terrain in
// reach (the grouped path then draws the sky alone before the objects).
TEST_F(RenderGl, EveryDrawingPathDrawsTheSameSkyTerrainAndSprites) {
    const int ground = texture("CHECK", 2, 2, {RED, GREEN, GREEN, RED});
    const int rock = texture("ROCK", 1, 1, {MAGENTA});
    const int sky = texture("SKY", 2, 2, {BLUE, WHITE, WHITE, BLUE});
    const int sprite = texture("WHITE", 1, 1, {WHITE});
    flat_map(40, ground);
    for (int z = 0; z < 40; ++z)
        for (int x = 0; x < 40; ++x) {
            if ((x + z) % 5 == 0) map_.cells[x + z * 40].texture = static_cast<int16_t>(rock);
            lnd_set_altitude(&map_, x, z, static_cast<float>(20 * std::sin(x * 0.7) * std::cos(z * 0.5)));
        }
    object_type(5, GEN_OBJ_CATEGORY_SPRITE, sprite, 12, 12);
    gen_obj_create(5, 400, 30, 600);
    gen_obj_create(5, 380, 10, 300);
    gen_obj_create(5, 400, 60, 2200); // beyond the map's edge
    gen_global_var_set(LNDVAR_VIEW_DISTANCE, 20);
    gen_global_var_set(LNDVAR_FOG_START, 60);
    gen_global_var_set(LNDVAR_SKY_TEXTURE_NUMBER, sky);
    gen_global_var_set(LNDVAR_SKY_DEPTH, 600);
    gen_global_var_set(LNDVAR_SKY_ALTITUDE, 200);
    gen_global_var_set(LNDVAR_SKY_FOG_START, 50);
    gen_global_var_set(LNDVAR_SKY_INCLINATION, 1);
    gen_global_var_set(LNDVAR_SKY_TEXTURE_PROPORTION, 1);
    gen_enable(1);
    gen_enable(2);
    struct View {
        const char* name;
        double z, ax, ay;
        bool terrain;
    } const views[] = {{"along the ground", 750, 0.1, 0.2, true},
                       {"down", 750, 0.8, 0.2, true},
                       {"off the map", 2000, -0.1, 3.14, false}};
    struct Path {
        const char* name;
        int path, buffers;
    } const paths[] = {{"client arrays", GEN_DRAW_ARRAYS, 1},
                       {"grouped, buffer objects", GEN_DRAW_GROUPED, 1},
                       {"grouped, client arrays", GEN_DRAW_GROUPED, 0}};
    for (const View& v : views) {
        camera(400, 40, v.z, v.ax, v.ay);
        gen_batch_set_path(GEN_DRAW_CALLS);
        lnd_render(&map_);
        grab();
        const std::vector<unsigned char> calls = pixels_;
        const lnd_render_stats stats = lnd_render_get_stats();
        EXPECT_EQ(stats.triangles_drawn > 0, v.terrain) << v.name;
        EXPECT_GT(stats.objects_drawn, 0) << v.name;
        for (const Path& p : paths) {
            gen_batch_set_path(p.path);
            gen_gl_allow_buffers(p.buffers);
            lnd_render(&map_);
            grab();
            int differ = 0;
            for (size_t i = 0; i < calls.size(); ++i)
                differ += calls[i] != pixels_[i];
            EXPECT_EQ(differ, 0) << v.name << ", " << p.name;
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE) << "left for the 2D drawing";
        }
    }
    gen_batch_set_path(GEN_DRAW_GROUPED);
    gen_gl_allow_buffers(1);
    gen_disable(1); // the switches outlive the engine's restart
    gen_disable(2);
}

// Views wider than a thousand columns: a window 1280 wide, and views of
// 1920 and 3840 columns in it (the viewport reaches past the window's edge).
class RenderWideGl : public RenderGl {
  protected:
    RenderWideGl() { win_w_ = 1280, win_h_ = 120; }
};

TEST_F(RenderWideGl, WideViewsDrawWithCoverageCulling) {
    const int ground = texture("RED", 1, 1, {RED});
    flat_map(64, ground);
    for (int x = 0; x <= 64; ++x)
        lnd_set_altitude(&map_, x, 40, 100); // a ridge across the view hides the ground behind it
    gen_global_var_set(LNDVAR_VIEW_DISTANCE, 30);
    gen_global_var_set(LNDVAR_TERRAIN_VISIBILITY, 1);
    camera(640, 30, 1200, 0.1, 0);
    gen_mem_reset_run();
    for (int width : {1280, 1920, 3840}) {
        SCOPED_TRACE(width);
        glViewport(0, 0, width, win_h_);
        lnd_render(&map_);
        EXPECT_EQ(gen_error_reported(), 0);
        EXPECT_EQ(lnd_visibility_width(), width);
        EXPECT_GT(lnd_render_get_stats().triangles_drawn, 0);
        EXPECT_GT(lnd_render_get_stats().triangles_culled, 0) << "the table culls at this width";
        std::vector<unsigned char> px(static_cast<size_t>(win_w_) * win_h_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, win_w_, win_h_, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        int red = 0;
        for (size_t i = 0; i < px.size(); i += 3)
            red += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 0;
        EXPECT_GT(red, win_w_ * win_h_ / 4) << "the ground fills the lower part of the picture";
    }
}

// Length of the run of `colour` through (x, y) along x (dx = 1) or y.
int run(const std::function<Rgb(int, int)>& px, int x, int y, bool along_x, Rgb colour) {
    if (!(px(x, y) == colour)) return 0;
    int n = 1;
    for (int i = 1; along_x ? x + i < W : y + i < H; ++i, ++n)
        if (!(px(along_x ? x + i : x, along_x ? y : y + i) == colour)) break;
    for (int i = 1; along_x ? x - i >= 0 : y - i >= 0; ++i, ++n)
        if (!(px(along_x ? x - i : x, along_x ? y : y - i) == colour)) break;
    return n;
}

TEST_F(RenderGl, CameraFacingSpriteIsSquareOnScreen) {
    const int none = texture("RED", 1, 1, {RED});
    flat_map(4, none);
    for (int i = 0; i < 16; ++i)
        map_.cells[i].texture = -1;
    const int sprite = texture("GREEN", 1, 1, {GREEN});
    object_type(5, GEN_OBJ_CATEGORY_SPRITE, sprite, 20, 20);
    object_type(6, GEN_OBJ_CATEGORY_FLAT_SPRITE, sprite, 20, 20);

    // Forward direction of a camera turned by 0.8 and tilted down by 0.3: the
    // third row of its rotation, negated.
    const double ax = 0.3, ay = 0.8;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(static_cast<float>(ax * 180 / 3.14), 1, 0, 0);
    glRotatef(static_cast<float>(ay * 180 / 3.14), 0, 1, 0);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const double fwd[3] = {-m[2], -m[6], -m[10]};
    camera(0, 0, 0, ax, ay);
    auto px = [this](int x, int y) { return at(x, y); };

    const int obj =
        gen_obj_create(5, static_cast<float>(100 * fwd[0]), static_cast<float>(100 * fwd[1]),
                       static_cast<float>(100 * fwd[2]));
    lnd_render(&map_);
    grab();
    // 20 units at distance 100: 20 * P11 * (H / 2) / 100 = 17.3 pixels each way.
    const int wide = run(px, W / 2, H / 2, true, GREEN);
    const int high = run(px, W / 2, H / 2, false, GREEN);
    EXPECT_NEAR(wide, 17.3, 1.5);
    EXPECT_NEAR(high, 17.3, 1.5);

    // The same quad fixed in the world is seen at a slant.
    gen_obj_destroy(obj);
    gen_obj_create(6, static_cast<float>(100 * fwd[0]), static_cast<float>(100 * fwd[1]),
                   static_cast<float>(100 * fwd[2]));
    lnd_render(&map_);
    grab();
    EXPECT_LT(run(px, W / 2, H / 2, true, GREEN), 15);
}

void put32(std::string& s, int32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}
void putf(std::string& s, float v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// A version-6 model: one 8 x 8 skin of index 1, a 20 x 20 square facing +z,
// two frames "move1" and "move2" 40 units apart along x.
std::string square_model() {
    std::string s = "IDPO";
    put32(s, 6);
    for (float v : {1.0f, 1.0f, 1.0f})
        putf(s, v); // scale
    for (float v : {-40.0f, -10.0f, 0.0f})
        putf(s, v); // origin
    putf(s, 30.0f);
    for (float v : {0.0f, 0.0f, 0.0f})
        putf(s, v);
    for (int v : {1, 8, 8, 4, 2, 2, 0, 0})
        put32(s, v); // skins, size, vertices, triangles, frames
    putf(s, 1.0f);
    put32(s, 0);
    s.append(64, '\1');
    for (int i = 0; i < 4; ++i) {
        put32(s, 0);
        put32(s, (i == 1 || i == 2) ? 7 : 0);
        put32(s, (i >= 2) ? 7 : 0);
    }
    for (int v : {1, 0, 2, 1, 1, 0, 3, 2})
        put32(s, v); // faces front, vertices
    for (int f = 0; f < 2; ++f) {
        const uint8_t x0 = f ? 40 : 0, x1 = f ? 60 : 20;
        put32(s, 0);
        const uint8_t bmin[4] = {x0, 0, 0, 0}, bmax[4] = {x1, 20, 0, 0};
        s.append(reinterpret_cast<const char*>(bmin), 4);
        s.append(reinterpret_cast<const char*>(bmax), 4);
        char name[16] = {};
        std::strcpy(name, f ? "move2" : "move1");
        s.append(name, 16);
        const uint8_t v[4][4] = {{x0, 0, 0, 0}, {x1, 0, 0, 0}, {x1, 20, 0, 0}, {x0, 20, 0, 0}};
        s.append(reinterpret_cast<const char*>(v), 16);
    }
    return s;
}

void write_file(const char* name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
}

TEST_F(RenderGl, ModelBetweenTwoFramesDrawsTheBlend) {
    std::string palette(768, '\0');
    palette[3] = '\xff', palette[5] = '\xff'; // index 1 magenta
    write_file("model.pal", palette);
    write_file("square.mdl", square_model());
    gen_mdl_load_palette("model.pal");
    const int slot = gen_mdl_load("SQUARE", "square.mdl", 0);
    ASSERT_GE(slot, 0);
    const int none = texture("RED", 1, 1, {RED});
    flat_map(4, none);
    for (int i = 0; i < 16; ++i)
        map_.cells[i].texture = -1;
    object_type(7, GEN_OBJ_CATEGORY_MDL, slot, 1, 1);
    const int obj = gen_obj_create(7, 0, 0, -100);
    camera(0, 0, 0, 0, 0);
    gen_object rec;
    auto draw_phase = [&](float phase) {
        ASSERT_EQ(gen_obj_get(obj, &rec), 1);
        rec.animation = 0;
        rec.animation_phase = phase;
        ASSERT_EQ(gen_obj_set(obj, &rec), 1);
        lnd_render(&map_);
        grab();
    };
    // Columns of x = -30 (frame 1), -10 (the blend) and +10 (frame 2) at z = -100.
    const int c1 = 64, cb = 81, c2 = 99;
    draw_phase(0.0f);
    EXPECT_EQ(at(c1, H / 2), MAGENTA);
    EXPECT_EQ(at(cb, H / 2), BLUE);
    draw_phase(0.5f);
    EXPECT_EQ(at(c1, H / 2), BLUE);
    EXPECT_EQ(at(cb, H / 2), MAGENTA);
    EXPECT_EQ(at(c2, H / 2), BLUE);
    draw_phase(1.5f); // the fractional part counts
    EXPECT_EQ(at(cb, H / 2), MAGENTA);
    EXPECT_EQ(at(c1, H / 2), BLUE);
}

// A 64 x 64 PCX, every pixel index 1 (white): each character is a full cell.
std::string white_font_pcx() {
    std::string s(128, '\0');
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 8;
    const uint16_t dims[4] = {0, 0, 63, 63};
    std::memcpy(&s[4], dims, 8);
    s[65] = 1;
    s[66] = 64, s[67] = 0;
    s[68] = 1;
    for (int y = 0; y < 64; ++y) {
        s += static_cast<char>(0xC0 | 63);
        s += '\1';
        s += static_cast<char>(0xC1);
        s += '\1';
    }
    s += '\x0c';
    std::string pal(768, '\0');
    pal[3] = pal[4] = pal[5] = '\xff';
    return s + pal;
}

TEST_F(RenderGl, CentredPrintIsCentred) {
    write_file("font.pcx", white_font_pcx());
    lnd_engine_font_load("font.pcx");
    const int none = texture("RED", 1, 1, {RED});
    flat_map(2, none);
    for (int i = 0; i < 4; ++i)
        map_.cells[i].texture = -1;
    gen_global_var_set(LNDVAR_FOG_BLUE, 0);
    camera(0, 0, 0, 0, 0);
    lnd_render(&map_); // leaves both matrices at identity
    lnd_engine_print(-9998, 0.0f, 0.05f, 0.05f, 0.05f, "saving_demo");
    grab();
    // Eleven cells of 0.05 from x = -0.275: columns 65.25 .. 114.75 of 180.
    const int y = H / 2 + 1;
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x)
        if (at(x, y) == WHITE) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_NEAR(first, 65.25, 1.0);
    EXPECT_NEAR(last, 114.75, 1.0);
    EXPECT_LE(std::abs(first - (W - 1 - last)), 1);
    EXPECT_EQ(at(W / 2, y - 3), BLACK) << "below the line";

    // Fifty characters do not fit: the advance and width shrink to 1.9 / 50,
    // from x = -0.95 to 0.95 (columns 4.5 .. 175.5).
    lnd_render(&map_);
    lnd_engine_print(-9998, 0.0f, 0.05f, 0.05f, 0.05f, "%s", std::string(50, 'a').c_str());
    grab();
    first = last = -1;
    for (int x = 0; x < W; ++x)
        if (at(x, y) == WHITE) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_NEAR(first, 4.5, 1.5);
    EXPECT_NEAR(last, 175.5, 1.5);
}

} // namespace

TEST_F(RenderGl, FrameTouchesOnlyTheViewport) {
    // A view in the middle of the window, as in full screen: the background
    // colour fills the viewport, and what the caller drew around it stays.
    const int slot = texture("RED", 1, 1, {RED});
    flat_map(20, slot);
    map_.cells[10 + 10 * 20].texture = -1; // the background shows through this cell
    camera(210, 100, 210, 1.57, 0);
    glClearColor(1, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(W / 4, H / 4, W / 2, H / 2);
    lnd_render(&map_);
    glViewport(0, 0, W, H);
    grab();
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(at(W / 2, H / 2), BLUE);
    EXPECT_EQ(at(W / 4 + 2, H / 4 + 2), RED);
    for (const auto& [x, y] : {std::pair{1, 1}, {W - 2, H - 2}, {W / 4 - 2, H / 2}, {W / 2, H / 4 - 2},
                               {3 * W / 4 + 1, H / 2}, {W / 2, 3 * H / 4 + 1}})
        EXPECT_EQ(at(x, y), MAGENTA) << x << "," << y;
}
