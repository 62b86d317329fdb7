// The 8 to 32-bit conversion, palette files and fades, and the registered
// rectangles that follow the view's size.
#include "gui2d/gui2d_fixture.h"
#include "gui2d/wt_pal.h"
#include "shell/wt_dsp.h"

#include <cstring>

namespace {

TEST(Palette, ConversionUsesTheOwnOrTheDisplayPaletteAndTheSignedTransparentIndex) {
    // own cycles through 0 to 250 while disp counts down, so each channel read back shows which
    // palette the conversion used.
    std::vector<unsigned char> own(768, 0), disp(768, 0);
    for (int i = 0; i < 768; ++i) {
        own[i] = static_cast<unsigned char>(i % 251);
        disp[i] = static_cast<unsigned char>(255 - i % 256);
    }
    // Bitmaps without a palette of their own are converted through this display palette.
    wt_pal_set(disp.data());
    EXPECT_EQ(wt_pal_is_set(), 1);
    struct {
        const char* name;
        bool own_palette;
        int8_t transparent;
        std::vector<unsigned char> px;
        std::vector<unsigned char> alpha;
        int has;
    } cases[] = {
        {"index 0 transparent", true, 0, {0, 5}, {0, 255}, 1},
        {"display palette", false, 0, {0, 5}, {0, 255}, 1},
        {"-1 matches 255", true, -1, {255, 254}, {0, 255}, 1},
        {"no match", true, 7, {1, 2}, {255, 255}, 0},
    };
    // transparent is signed, so -1 is matched against index 255. A pixel equal to it gets alpha 0
    // and sets has_transparency; every other pixel gets 255.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        wt_bitmap b = make_bitmap(2, 1, c.px);
        b.transparent = c.transparent;
        if (c.own_palette) b.palette = own.data();
        ASSERT_EQ(wt_bit_convert(&b, 32), 1);
        EXPECT_EQ(b.depth, 32);
        const unsigned char* pal = c.own_palette ? own.data() : disp.data();
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(b.pixels[i * 4 + k], pal[c.px[i] * 3 + k]);
            EXPECT_EQ(b.pixels[i * 4 + 3], c.alpha[i]);
        }
        EXPECT_EQ(b.has_transparency, c.has);
        // Already 32 bits: nothing changes.
        std::vector<unsigned char> before(b.pixels, b.pixels + 8);
        EXPECT_EQ(wt_bit_convert(&b, 32), 1);
        EXPECT_EQ(std::memcmp(b.pixels, before.data(), 8), 0);
        // The palette pointer is cleared before wt_bit_free, leaving the bytes to the vector that
        // holds them.
        b.palette = nullptr;
        wt_bit_free(&b);
    }
    wt_pal_clear();
    EXPECT_EQ(wt_pal_is_set(), 0);
}

TEST(Palette, UnsupportedDepthsLeaveTheBitmapAlone) {
    setenv("KWENDO_UNATTENDED", "1", 1);
    for (int depth : {8, 16, 24, 15, 0}) {
        wt_bitmap b = make_bitmap(2, 2, {1, 2, 3, 4});
        b.depth = 8;
        // Converting to 8, the depth the bitmap already has, returns 1. Depths 16, 24, 15 and 0
        // return 0 and leave the depth and pixels as they were.
        int r = wt_bit_convert(&b, depth);
        EXPECT_EQ(r, depth == 8 ? 1 : 0) << depth;
        EXPECT_EQ(b.depth, 8);
        EXPECT_EQ(b.pixels[3], 4);
        wt_bit_free(&b);
    }
    EXPECT_EQ(wt_bit_convert(nullptr, 32), 0);
}

TEST(Palette, FadeStepsTowardOneColour) {
    unsigned char pal[768] = {};
    const unsigned char target[3] = {20, 20, 20};
    int seen[4];
    for (int k = 0; k < 4; ++k) {
        // Each step moves the entry at most 8 toward 20 and returns how many entries changed: 8,
        // 16, then 20 with the last move cut to 4, and 0 once the target is reached.
        int changed = wt_pal_fade_step(pal, 0, 1, target, 8);
        seen[k] = pal[0];
        if (k < 3) {
            EXPECT_EQ(changed, 1);
        } else {
            EXPECT_EQ(changed, 0);
        }
    }
    EXPECT_EQ(seen[0], 8);
    EXPECT_EQ(seen[1], 16);
    EXPECT_EQ(seen[2], 20);
    EXPECT_EQ(seen[3], 20);

    // A movie's end: entries 10..245 toward black with step 10.
    std::memset(pal, 255, sizeof pal);
    const unsigned char black[3] = {0, 0, 0};
    int calls = 0;
    // 255 reaches 0 in ceil(255 / 10) = 26 steps; the 27th call returns 0 and ends the loop.
    // Entries 9 and 246, just outside the range, stay at 255.
    while (wt_pal_fade_step(pal, 10, 236, black, 10) > 0)
        ++calls;
    EXPECT_EQ(calls, 26);
    EXPECT_EQ(pal[10 * 3], 0);
    EXPECT_EQ(pal[245 * 3 + 2], 0);
    EXPECT_EQ(pal[9 * 3 + 2], 255);
    EXPECT_EQ(pal[246 * 3], 255);
    // The range stops at entry 255; a zero step changes nothing.
    std::memset(pal, 100, sizeof pal);
    // From entry 250, a count of 200 is cut to entries 250 to 255, so six entries change.
    EXPECT_EQ(wt_pal_fade_step(pal, 250, 200, black, 1), 6);
    EXPECT_EQ(wt_pal_fade_step(pal, 0, 10, black, 0), 0);
}

using PaletteFiles = TempDir;

TEST_F(PaletteFiles, PaletteIsTheLast768Bytes) {
    // Bytes 232 to 999 are the last 768 of the 1000, each holding i x 3 truncated to a byte.
    std::vector<unsigned char> f(1000, 1);
    for (int i = 0; i < 768; ++i)
        f[232 + i] = static_cast<unsigned char>(i * 3);
    write_file("PAL.PCX", f);
    unsigned char* p = wt_pal_load("pal.pcx"); // any letter case
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[767], static_cast<unsigned char>(767 * 3));
    wt_pal_free(p);
    write_file("short.pcx", std::vector<unsigned char>(700, 1));
    // 700 bytes cannot hold 768, so the load gives null, as it does for a missing file.
    EXPECT_EQ(wt_pal_load("short.pcx"), nullptr);
    EXPECT_EQ(wt_pal_load("missing.pcx"), nullptr);
}

TEST(RegisteredRects, FollowTheViewSize) {
    ASSERT_EQ(wt_dsp_prepare(), 1);
    wt_bitmap* view = wt_dsp_view();
    ASSERT_EQ(view->width, 320);
    wt_rect a{10, 20, 110, 70}, b{1, 3, 5, 7};
    ASSERT_EQ(wt_rect_register(&a), 1);
    ASSERT_EQ(wt_rect_register(&b), 1);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.height, 70);
    // The sizes passed are added to the view's: 320 + 320 by 240 + 240 gives 640 x 480. Registered
    // rects are scaled by 2 from the values they had when registered.
    wt_dsp_resize(view, 320, 240, nullptr);
    ASSERT_EQ(view->width, 640);
    ASSERT_EQ(view->height, 480);
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(a.y, 40);
    EXPECT_EQ(a.width, 220);
    EXPECT_EQ(a.height, 140);
    // Truncated, not rounded.
    wt_dsp_resize(view, -160, 0, nullptr);
    // The view is now 480 x 480, so x scales by 1.5 and y by 2 from b's registered 1, 3, 5, 7: x
    // 1.5 and width 7.5 drop to 1 and 7, and y becomes 6.
    EXPECT_EQ(b.x, 1);     // 1.5
    EXPECT_EQ(b.width, 7); // 7.5
    EXPECT_EQ(b.y, 6);
    // A rectangle registered now is scaled at once.
    wt_rect c{100, 100, 10, 10};
    ASSERT_EQ(wt_rect_register(&c), 1);
    // Registered at 480 x 480, c is scaled at once by the same 1.5 and 2.
    EXPECT_EQ(c.x, 150);
    EXPECT_EQ(c.y, 200);
    // Once unregistered, b is left out of later resizes; a second unregister finds nothing and
    // returns 0.
    EXPECT_EQ(wt_rect_unregister(&b), 1);
    EXPECT_EQ(wt_rect_unregister(&b), 0);
    wt_dsp_resize(view, -160, -240, nullptr);
    // Back at 320 x 240, a returns to its registered values.
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(b.x, 1);
    wt_dsp_close();
    EXPECT_EQ(wt_rect_unregister(&a), 0); // freed at close
}

TEST(Fade, LevelIsClamped) {
    // The level is kept within 0 to 100; the last call leaves 0 for later tests.
    wt_bit_set_fade(130);
    EXPECT_EQ(wt_bit_get_fade(), 100);
    wt_bit_set_fade(-3);
    EXPECT_EQ(wt_bit_get_fade(), 0);
    wt_bit_set_fade(30);
    EXPECT_EQ(wt_bit_get_fade(), 30);
    wt_bit_set_fade(0);
}

} // namespace
