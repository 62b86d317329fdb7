// The OpenGL context on a real display (Xvfb): its set-up after a mode is
// applied, the renderer classification, and snapshots as PNG files (the
// default) and TGA files that hold the frame buffer's pixels.
#include "shell/shell_fixture.h"
#include "shell/wt_snapshot.h"

#include <GL/gl.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <fstream>

namespace {

class ContextGl : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
    int view_width() override { return 400; }
    int view_height() override { return 300; }
};

TEST_F(ContextGl, ModeApplicationLeavesAClearedBufferAndTheViewViewport) {
    ASSERT_EQ(wt_gl_active(), 1);
    EXPECT_EQ(wt_gl_ready(), 1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(wt_gl_dedicated(),
              wt_gl_classify(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    EXPECT_EQ((mode_copy.kind & 8) != 0, wt_gl_dedicated() == 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    wt_dsp_apply_mode();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], 400);
    EXPECT_EQ(vp[3], 300);
    unsigned char px[4] = {1, 1, 1, 1};
    glReadPixels(200, 150, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    float depth = 0;
    glReadPixels(200, 150, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    // Every driver shares the screen: menus open (the game pauses) whatever
    // the classification.
    send(WM_ACTIVATE, WA_ACTIVE);
    plat_msg_clear();
    send(WM_ENTERMENULOOP);
    EXPECT_EQ(active, 0);
    EXPECT_FALSE(has(drain(), WM_EXITMENULOOP));
}

TEST_F(ContextGl, WithoutVsyncTheFrameCapSpacesTheSwaps) {
    ASSERT_EQ(wt_gl_active(), 1);
    wt_dsp_set_vsync(0);
    EXPECT_EQ(wt_gl_vsync_active(), 0);
    wt_gl_set_pacing(0, 50);
    wt_gl_swap();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) wt_gl_swap();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - t0)
                        .count();
    EXPECT_GE(ms, 190); // ten frames at 50 a second
    // Without a cap the swaps do not wait for it.
    wt_gl_set_pacing(0, 0);
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) wt_gl_swap();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(2));
}

// A picture with distinct rows and columns: four coloured quarters and a
// stripe near the left edge. Returns the frame buffer as OpenGL reads it
// (rows bottom first, red green blue).
std::vector<unsigned char> draw_asymmetric(int w, int h) {
    glEnable(GL_SCISSOR_TEST);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        glScissor((i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2);
        glClearColor(colours[i][0], colours[i][1], colours[i][2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glScissor(10, 0, 3, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<unsigned char> frame(size_t(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

TEST_F(ContextGl, SnapshotIsAPngOfTheFrameBufferTopRowFirst) {
    ASSERT_EQ(wt_gl_active(), 1);
    const int w = 400, h = 300;
    const std::vector<unsigned char> frame = draw_asymmetric(w, h);

    std::ofstream("Snap0000.png") << "taken";
    std::ofstream("Snap0001.tga") << "another format";
    send(WM_KEYDOWN, VK_F9);
    ASSERT_TRUE(std::filesystem::exists("Snap0001.png"));
    EXPECT_FALSE(std::filesystem::exists("Snap0002.tga"));

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, "Snap0001.png"), 0) << image.message;
    EXPECT_EQ(image.width, png_uint_32(w));
    EXPECT_EQ(image.height, png_uint_32(h));
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> png(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr), 0) << image.message;
    ASSERT_EQ(png.size(), size_t(w) * h * 3);
    // The file's first row is the top of the screen: OpenGL's last row.
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            bad += png[size_t(y) * w * 3 + x] != frame[size_t(h - 1 - y) * w * 3 + x];
    EXPECT_EQ(bad, 0);
    // Top left is the blue quarter, bottom right the green one.
    const unsigned char top_left[3] = {0, 0, 255}, bottom_right[3] = {0, 255, 0};
    EXPECT_EQ(std::memcmp(&png[size_t(5) * 3], top_left, 3), 0);
    EXPECT_EQ(std::memcmp(&png[(size_t(h) * w - 1) * 3], bottom_right, 3), 0);
}

class ContextGlTga : public ContextGl {
  protected:
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"SnapshotFormat", "tga"}};
    }
};

TEST_F(ContextGlTga, SnapshotIsATgaOfTheFrameBufferWhenChosen) {
    ASSERT_EQ(wt_gl_active(), 1);
    const int w = 400, h = 300;
    const std::vector<unsigned char> frame = draw_asymmetric(w, h);

    std::ofstream("Snap0000.tga") << "taken";
    send(WM_KEYDOWN, VK_F9);
    ASSERT_TRUE(std::filesystem::exists("Snap0001.tga"));
    std::ifstream f("Snap0001.tga", std::ios::binary);
    std::vector<unsigned char> tga((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
    ASSERT_EQ(tga.size(), 18u + size_t(w) * h * 3);
    const unsigned char head[18] = {0, 0, 2, 0,       0,      0,       0,      0,  0,
                                    0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 24, 0};
    EXPECT_EQ(std::memcmp(tga.data(), head, 18), 0);
    // Rows bottom-up, blue green red.
    int bad = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c)
            bad += tga[18 + i * 3 + c] != frame[i * 3 + 2 - c];
    EXPECT_EQ(bad, 0);

    // ImageMagick keeps the file's bottom-up rows and tags them BottomLeft;
    // -auto-orient turns them top-down.
    if (std::system("convert Snap0001.tga -auto-orient snap.ppm 2>/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick missing";
    std::ifstream p("snap.ppm", std::ios::binary);
    std::vector<unsigned char> ppm((std::istreambuf_iterator<char>(p)),
                                   std::istreambuf_iterator<char>());
    std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + size_t(w) * h * 3);
    bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            bad +=
                ppm[header.size() + size_t(y) * w * 3 + x] != frame[size_t(h - 1 - y) * w * 3 + x];
    EXPECT_EQ(bad, 0);
}

} // namespace
