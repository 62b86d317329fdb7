// Texture upload with a rendering context (run under Xvfb): the texture
// parameters, the one-bit-alpha internal format, the pixels, the clamp to the
// largest texture size and deletion by zone.
#include "engine/gen_bitmap.h"
#include "engine/gen_gl.h"
#include "engine/gen_texture.h"
#include "engine/lnd_test_support.h"
#include "platform/plat_gl.h"
#include "platform/plat_window.h"

#include <GL/gl.h>

using namespace lndtest;

namespace {

class GenTextureGl : public EngineTest {
  protected:
    // The window and context are made, and GL is marked ready, before EngineTest::SetUp, so
    // texture loads go on to a GL upload. Headless runs are skipped.
    void SetUp() override {
        plat_init(PLAT_AUTO);
        if (plat_headless()) GTEST_SKIP() << "no display";
        window_ = plat_window_create("texture test", -1, -1, 32, 32, plat_def_window_proc);
        ASSERT_NE(window_, 0u);
        ASSERT_EQ(plat_gl_create(window_), 1) << plat_gl_error();
        gen_gl_set_ready(1);
        EngineTest::SetUp();
    }
    void TearDown() override {
        // A skipped SetUp leaves window_ at 0, so TearDown undoes nothing that was never set up.
        if (window_ == 0) return;
        EngineTest::TearDown();
        gen_gl_set_ready(0);
        plat_shutdown();
    }
    plat_hwnd window_ = 0;
};

TEST_F(GenTextureGl, UploadsRepeatNearestOneBitAlpha) {
    // Index 0 black, 1 white, 2 red; index 2 is transparent.
    std::vector<unsigned char> palette(768, 0);
    palette[3] = palette[4] = palette[5] = 255;
    palette[6] = 255;
    // Top row indices 0 1 2 1, bottom row 2 2 0 0, with index 2 as the transparent colour.
    write_file("t.pcx", make_pcx(4, 2, {0, 1, 2, 1, 2, 2, 0, 0}, palette));
    gen_tex_set_transparent_color(2);
    const int slot = gen_tex_load("T", "t.pcx", nullptr, 0);
    gen_texture t;
    ASSERT_TRUE(gen_tex_get_info(slot, &t));
    ASSERT_NE(t.gl_texture, 0u);
    EXPECT_EQ(glIsTexture(t.gl_texture), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, t.gl_texture);
    GLint v = 0;
    const struct {
        GLenum name;
        GLint value;
    } params[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                  {GL_TEXTURE_WRAP_T, GL_REPEAT},
                  {GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                  {GL_TEXTURE_MAG_FILTER, GL_NEAREST}};
    for (const auto& p : params) {
        glGetTexParameteriv(GL_TEXTURE_2D, p.name, &v);
        EXPECT_EQ(v, p.value) << p.name;
    }
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
    // Transparency is on or off per pixel, which the one-bit-alpha internal format holds.
    EXPECT_EQ(v, GL_RGB5_A1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &v);
    EXPECT_EQ(v, 4);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &v);
    EXPECT_EQ(v, 2);
    unsigned char rgba[4 * 2 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Transparent pixels keep their red colour but get alpha 0; every other pixel is opaque. The
    // rows come back in the order they were written.
    const unsigned char expected[8][4] = {
        {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 0}, {255, 255, 255, 255},
        {255, 0, 0, 0}, {255, 0, 0, 0},       {0, 0, 0, 255}, {0, 0, 0, 255}};
    for (int i = 0; i < 8; i++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(rgba[i * 4 + c], expected[i][c]) << i << " " << c;
    EXPECT_EQ(t.has_alpha, 1);

    // Freeing an animation of another zone leaves its frames' textures alone.
    gen_global_var_set(LNDVAR_MEMORY_ZONE, 3);
    const int animation = gen_tex_create_animation("ANIM", 3);
    gen_tex_add_frame_to_animation(animation, "T", 0.5f);
    // The animation's frame refers to T, yet freeing zone 3 leaves T's GL texture in place. Only
    // freeing zone 0 deletes it.
    gen_tex_free_zone(3);
    EXPECT_EQ(glIsTexture(t.gl_texture), GL_TRUE);
    gen_tex_free_zone(0);
    EXPECT_EQ(glIsTexture(t.gl_texture), GL_FALSE);
}

// The picture is 2 pixels wider than the largest size the context allows, so the upload shrinks
// the bitmap in place to exactly that size.
TEST_F(GenTextureGl, WiderThanTheLargestTextureIsResized) {
    const int max = gen_gl_max_texture_size();
    ASSERT_GT(max, 0);
    std::vector<unsigned char> palette(768, 7);
    write_file("wide.pcx",
               make_pcx(max + 2, 1, std::vector<unsigned char>(size_t(max) + 2, 1), palette));
    gen_bitmap b;
    gen_palette p;
    ASSERT_EQ(gen_bit_pcx_load(&b, "wide.pcx"), 1);
    gen_bit_pcx_load_palette(p, "wide.pcx");
    gen_bit_8_to_32(&b, p, -1);
    // Uses the GL calls directly, without a texture slot, to check the resize on its own.
    const uint32_t texture = gen_tex_gl_create();
    gen_tex_gl_upload(texture, &b);
    EXPECT_EQ(b.width, max);
    EXPECT_EQ(b.height, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, max);
    gen_tex_gl_delete(texture);
    gen_bit_free(&b);

    gen_gl_set_ready(0); // without a context nothing is made
    EXPECT_EQ(gen_tex_gl_create(), 0u);
    gen_gl_set_ready(1);
}

} // namespace
