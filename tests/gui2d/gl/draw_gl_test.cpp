// Drawing bitmaps on the screen through OpenGL, checked by reading the frame
// buffer back (runs under Xvfb): opaque, stretched, centred, colour-0
// transparency, fade, translucency, clipping at the view's edge, and the
// 320 x 240 design screen mapped onto a 640 x 480 view.
#include "gui2d/wt_bit.h"
#include "gui2d/wt_pal.h"
#include "shell/shell_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <deque>

namespace {

enum { K = 0, R = 1, G = 2, B = 3, W = 4 };

class DrawGl : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
    int view_width() override { return 640; }
    int view_height() override { return 480; }

    void SetUp() override {
        ShellWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(wt_gl_active(), 1);
        unsigned char pal[768] = {};
        const unsigned char colours[5][3] = {
            {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int i = 0; i < 5; ++i)
            for (int c = 0; c < 3; ++c)
                pal[i * 3 + c] = colours[i][c];
        wt_pal_set(pal);
        clear(0, 0, 0);
    }
    void TearDown() override {
        for (wt_bitmap& b : made)
            wt_bit_free(&b);
        wt_bit_set_fade(0);
        ShellWindow::TearDown();
    }

    void clear(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A w x h bitmap filled by a function of the pixel position.
    template <class F> wt_bitmap* bitmap(int w, int h, F colour) {
        made.push_back(wt_bitmap{});
        wt_bitmap* b = &made.back();
        wt_rect r{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        EXPECT_EQ(wt_bit_create(b, &r), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b->pixels[y * w + x] = static_cast<unsigned char>(colour(x, y));
        return b;
    }

    // The colour at view pixel (x, y), y counted from the top.
    struct rgb {
        int r, g, b;
    };
    rgb at(int x, int y) {
        glFinish();
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, 480 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return rgb{p[0], p[1], p[2]};
    }
    void expect(int x, int y, int r, int g, int b, int tolerance = 0) {
        rgb c = at(x, y);
        EXPECT_LE(std::abs(c.r - r), tolerance) << "at " << x << "," << y << " red " << c.r;
        EXPECT_LE(std::abs(c.g - g), tolerance) << "at " << x << "," << y << " green " << c.g;
        EXPECT_LE(std::abs(c.b - b), tolerance) << "at " << x << "," << y << " blue " << c.b;
    }

    std::deque<wt_bitmap> made;
};

TEST_F(DrawGl, OpaqueBitmapLandsAtItsTargetPixels) {
    wt_bitmap* b = bitmap(16, 16, [](int x, int) { return x < 8 ? R : G; });
    wt_rect t{100, 50, 16, 16};
    wt_bit_draw(wt_dsp_view(), b, &t, nullptr, 0);
    EXPECT_EQ(b->depth, 32); // converted on its first draw
    EXPECT_NE(b->texture, 0);
    expect(100, 50, 255, 0, 0);
    expect(107, 65, 255, 0, 0);
    expect(108, 50, 0, 255, 0);
    expect(115, 65, 0, 255, 0);
    expect(99, 50, 0, 0, 0);
    expect(116, 50, 0, 0, 0);
    expect(100, 66, 0, 0, 0);
    // A smaller target shows the top-left part of the source.
    clear(0, 0, 0);
    wt_rect small{10, 10, 4, 4};
    wt_bit_draw(wt_dsp_view(), b, &small, nullptr, 0);
    expect(13, 13, 255, 0, 0);
    expect(14, 13, 0, 0, 0);
}

TEST_F(DrawGl, StretchAndCentre) {
    wt_bitmap* q = bitmap(2, 2, [](int x, int y) { return y == 0 ? (x ? G : R) : (x ? W : B); });
    wt_rect t{200, 100, 40, 40};
    wt_bit_draw(wt_dsp_view(), q, &t, nullptr, WT_BIT_STRETCH);
    expect(200, 100, 255, 0, 0);
    expect(219, 119, 255, 0, 0);
    expect(220, 100, 0, 255, 0);
    expect(200, 120, 0, 0, 255);
    expect(239, 139, 255, 255, 255);
    expect(240, 139, 0, 0, 0);

    clear(0, 0, 0);
    wt_bitmap* s = bitmap(4, 4, [](int, int) { return R; });
    wt_bit_draw(wt_dsp_view(), s, nullptr, nullptr, WT_BIT_CENTER);
    expect(318, 238, 255, 0, 0);
    expect(321, 241, 255, 0, 0);
    expect(317, 240, 0, 0, 0);
    expect(322, 240, 0, 0, 0);
    expect(0, 0, 0, 0, 0);
}

TEST_F(DrawGl, ColourZeroIsTransparentOnlyForTheTransparentDraw) {
    wt_bitmap* back = bitmap(8, 8, [](int, int) { return G; });
    wt_bitmap* ring =
        bitmap(8, 8, [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? K : R; });
    wt_rect left{10, 10, 8, 8}, right{30, 10, 8, 8};
    wt_bit_draw(wt_dsp_view(), back, &left, nullptr, 0);
    wt_bit_draw(wt_dsp_view(), back, &right, nullptr, 0);
    wt_bit_draw_transparent(wt_dsp_view(), ring, &left, nullptr, 0);
    wt_bit_draw(wt_dsp_view(), ring, &right, nullptr, 0);
    expect(10, 10, 255, 0, 0);
    expect(13, 13, 0, 255, 0); // the hole shows what was under it
    expect(30, 10, 255, 0, 0);
    expect(33, 13, 0, 0, 0); // drawn opaque: black
    EXPECT_EQ(ring->has_transparency, 1);
}

TEST_F(DrawGl, FadeAndTranslucency) {
    wt_bitmap* red = bitmap(8, 8, [](int, int) { return R; });
    clear(1, 1, 1);
    wt_rect a{10, 10, 8, 8}, b{30, 10, 8, 8}, c{50, 10, 8, 8}, d{70, 10, 8, 8};
    wt_bit_set_fade(30);
    wt_bit_draw(wt_dsp_view(), red, &a, nullptr, WT_BIT_FADED);
    wt_bit_draw(wt_dsp_view(), red, &b, nullptr, 0); // no fade without the flag
    wt_bit_set_fade(100);
    wt_bit_draw(wt_dsp_view(), red, &c, nullptr, WT_BIT_FADED);
    wt_bit_set_fade(0);
    wt_bit_draw(wt_dsp_view(), red, &d, nullptr, WT_BIT_TRANSLUCENT);
    // 70 % red over white.
    expect(12, 12, 255, 77, 77, 3);
    expect(32, 12, 255, 0, 0);
    // Fade 100 draws nothing.
    expect(52, 12, 255, 255, 255);
    // Half red over white.
    expect(72, 12, 255, 128, 128, 3);
    // Blending is off afterwards.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
}

TEST_F(DrawGl, TargetHalfOutsideTheViewIsCutWithItsTexture) {
    // Left half red, right half green.
    wt_bitmap* b = bitmap(16, 16, [](int x, int) { return x < 8 ? R : G; });
    wt_rect left{-8, 10, 16, 16};
    wt_bit_draw(wt_dsp_view(), b, &left, nullptr, 0);
    expect(0, 10, 0, 255, 0);
    expect(7, 25, 0, 255, 0);
    expect(8, 10, 0, 0, 0);
    wt_rect right{632, 100, 16, 16};
    wt_bit_draw(wt_dsp_view(), b, &right, nullptr, 0);
    expect(632, 100, 255, 0, 0);
    expect(639, 115, 255, 0, 0);
    // Stretched twice as large and half outside at the top.
    wt_rect top{300, -16, 32, 32};
    wt_bit_draw(wt_dsp_view(), b, &top, nullptr, WT_BIT_STRETCH);
    expect(300, 0, 255, 0, 0);
    expect(315, 15, 255, 0, 0);
    expect(316, 0, 0, 255, 0);
    expect(331, 15, 0, 255, 0);
    expect(300, 16, 0, 0, 0);
    // Entirely outside: nothing.
    wt_rect gone{640, 0, 16, 16};
    wt_bit_draw(wt_dsp_view(), b, &gone, nullptr, 0);
    expect(639, 0, 0, 0, 0);
}

TEST_F(DrawGl, DesignScreenMapsOntoTheView) {
    ASSERT_EQ(wt_dsp_view()->width, 640);
    ASSERT_EQ(wt_dsp_view()->height, 480);
    // A panel placed at (10, 20, 110, 70) on the 320 x 240 design screen.
    wt_rect panel{10, 20, 110, 70};
    ASSERT_EQ(wt_rect_register(&panel), 1);
    EXPECT_EQ(panel.x, 20);
    EXPECT_EQ(panel.y, 40);
    EXPECT_EQ(panel.width, 220);
    EXPECT_EQ(panel.height, 140);
    wt_bitmap* b = bitmap(4, 4, [](int, int) { return W; });
    wt_bit_draw(wt_dsp_view(), b, &panel, nullptr, WT_BIT_STRETCH);
    expect(20, 40, 255, 255, 255);
    expect(239, 179, 255, 255, 255);
    expect(19, 40, 0, 0, 0);
    expect(20, 39, 0, 0, 0);
    expect(240, 179, 0, 0, 0);
    expect(239, 180, 0, 0, 0);
    wt_rect_unregister(&panel);
}

} // namespace
