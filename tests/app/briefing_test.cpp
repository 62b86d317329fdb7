// The briefing picture cut into a 256 x 256 and a 64 x 256 bitmap, and the
// briefing drawn in software over a target bitmap.
#include "app/app_fixture.h"
#include "app/briefing.h"

#include <vector>

namespace {

using Briefing = AppDir;

// Each pixel's colour comes from its position: columns below 256 hold 1 + row % 7 (row 239 gives
// 2), and later columns hold 100 + (column - 256), so column 319 holds 163.
wt_bitmap picture(int w, int h) {
    wt_bitmap b{};
    wt_rect r{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    EXPECT_EQ(wt_bit_create(&b, &r), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.pixels[y * w + x] = static_cast<unsigned char>(x < 256 ? 1 + y % 7 : 100 + x - 256);
    return b;
}

// Both halves are 256 rows high even though the picture has 240, so rows 240 to 255 of the left
// bitmap keep 0; right column 63 is picture column 319, value 163.
TEST_F(Briefing, CutsThePictureAtColumn256) {
    wt_bitmap pic = picture(320, 240), left{}, right{};
    ASSERT_EQ(briefing_cut(&pic, &left, &right), 1);
    EXPECT_EQ(left.width, 256);
    EXPECT_EQ(left.height, 256);
    EXPECT_EQ(right.width, 64);
    EXPECT_EQ(right.height, 256);
    EXPECT_EQ(left.pixels[239 * 256 + 255], 1 + 239 % 7);
    EXPECT_EQ(right.pixels[0], 100);
    EXPECT_EQ(right.pixels[10 * 64 + 63], 163);
    EXPECT_EQ(left.pixels[240 * 256], 0); // below the picture
    wt_bit_free(&left);
    wt_bit_free(&right);
    wt_bit_free(&pic);
}

// At widths of 256 or less the right bitmap gets no picture pixels, so its first byte stays 0; an
// empty bitmap makes briefing_cut return 0.
TEST_F(Briefing, ANarrowOrTallPictureIsCopiedWithinItsBounds) {
    for (auto [w, h] : {std::pair{100, 50}, std::pair{300, 400}, std::pair{1, 1}}) {
        wt_bitmap pic = picture(w, h), left{}, right{};
        ASSERT_EQ(briefing_cut(&pic, &left, &right), 1) << w << "x" << h;
        EXPECT_EQ(left.pixels[0], 1);
        EXPECT_EQ(right.pixels[0], w > 256 ? 100 : 0);
        wt_bit_free(&left);
        wt_bit_free(&right);
        wt_bit_free(&pic);
    }
    wt_bitmap none{}, left{}, right{};
    EXPECT_EQ(briefing_cut(&none, &left, &right), 0);
}

TEST_F(Briefing, DrawsThePictureOverTheWholeTarget) {
    wt_bitmap pic = picture(320, 240);
    // The picture is saved as a PCX because draw_briefing_screen takes file names, not bitmaps.
    ASSERT_EQ(wt_bit_save(&pic, "brief.pcx", nullptr, WT_BIT_TO_BITMAP), 1);
    wt_bit_free(&pic);
    wt_bitmap target{};
    wt_rect r{0, 0, 640, 480};
    ASSERT_EQ(wt_bit_create(&target, &r), 1);
    briefing_params p{};
    p.picture = "brief.pcx";
    p.level_picture = "missing.pcx"; // falls back to the default picture
    p.current_level = 29;
    p.target = &target;
    // The 320 x 240 picture covers the 640 x 480 target: target columns 512 and 639 show picture
    // columns 256 and 319 (100 and 163), and row 479 shows picture row 239.
    EXPECT_EQ(draw_briefing_screen(p), 1);
    EXPECT_EQ(target.pixels[0], 1);
    EXPECT_EQ(target.pixels[479 * 640 + 10], 1 + 239 % 7);   // the last row reaches the bottom
    EXPECT_EQ(target.pixels[100 * 640 + 512], 100);          // the right part starts at 512
    EXPECT_EQ(target.pixels[100 * 640 + 639], 163);
    wt_bit_free(&target);
}

} // namespace
