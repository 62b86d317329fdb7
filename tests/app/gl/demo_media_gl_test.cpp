// The demo list's media on the screen (runs under Xvfb): a movie frame fills
// the view through its palette, and a picture's two pieces cover the view
// down to its last row.
#include "app/demo_media.h"
#include "gui2d/flic_build.h"
#include "gui2d/wt_pal.h"
#include "shell/shell_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <fstream>

namespace {

class DemoMediaGl : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
    int view_width() override { return 640; }
    int view_height() override { return 480; }
    void SetUp() override {
        ShellWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(wt_gl_active(), 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        demo_movie_close();
        demo_picture_close();
        ShellWindow::TearDown();
    }
    // Expects the colour at view pixel (x, y), y counted from the top.
    void expect(int x, int y, int r, int g, int b) {
        glFinish();
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, 480 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        EXPECT_EQ(p[0], r) << "red at " << x << "," << y;
        EXPECT_EQ(p[1], g) << "green at " << x << "," << y;
        EXPECT_EQ(p[2], b) << "blue at " << x << "," << y;
    }
};

// Palette: 1 red, 2 green, 3 blue, 4 white.
const unsigned char kColours[5][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

} // namespace

TEST_F(DemoMediaGl, MovieFrameFillsTheViewThroughItsPalette) {
    flic::Bytes colours = {1, 0, 0, 5};
    for (const auto& c : kColours)
        colours.insert(colours.end(), c, c + 3);
    const flic::Bytes run = {2, 2, 1, 2, 2, 2, 2, 3, 2, 4};
    const flic::Bytes file = flic::file(flic::header(flic::kFlc, 1, 4, 2, 10),
                                        {flic::frame({flic::sub(4, colours), flic::sub(15, run)})});
    std::ofstream("M.FLC", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(demo_movie_open("m.flc"), 1);
    EXPECT_EQ(demo_movie_step(), 1);
    EXPECT_EQ(demo_movie_playing(), 1);
    // Each movie pixel covers 160 x 240 view pixels.
    expect(5, 5, 255, 0, 0);
    expect(310, 230, 255, 0, 0);
    expect(330, 5, 0, 255, 0);
    expect(635, 230, 0, 255, 0);
    expect(5, 250, 0, 0, 255);
    expect(635, 475, 255, 255, 255);
}

TEST_F(DemoMediaGl, PictureCoversTheViewInTwoPieces) {
    unsigned char pal[768] = {};
    for (int i = 0; i < 5; i++)
        for (int c = 0; c < 3; c++)
            pal[i * 3 + c] = kColours[i][c];
    wt_bitmap picture{};
    const wt_rect size{0, 0, 320, 240};
    ASSERT_EQ(wt_bit_create(&picture, &size), 1);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            picture.pixels[y * 320 + x] = y == 239 ? 3 : x < 256 ? 1 : 2;
    picture.palette = pal;
    ASSERT_EQ(wt_bit_save(&picture, "PICTURE.PCX", nullptr, WT_BIT_TO_BITMAP), 1);
    picture.palette = nullptr;
    wt_bit_free(&picture);

    ASSERT_EQ(demo_picture_open("picture.pcx"), 1);
    demo_picture_draw(nullptr, nullptr);
    expect(5, 5, 255, 0, 0);
    expect(509, 400, 255, 0, 0);
    expect(514, 5, 0, 255, 0);
    expect(635, 400, 0, 255, 0);
    // The picture's last row lands on the view's last rows: no empty rows of
    // the 256-row pieces are drawn.
    expect(5, 479, 0, 0, 255);
    expect(635, 479, 0, 0, 255);
}
