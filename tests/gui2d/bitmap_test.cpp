// Bitmaps without a display: PCX loading and saving (checked against
// ImageMagick), blank bitmaps, filling, the drawn box and software drawing.
#include "gui2d/gui2d_fixture.h"
#include "gui2d/wt_pal.h"

#include <cstring>

namespace {

// A 256-colour palette with distinct entries.
std::vector<unsigned char> test_palette() {
    // Red equals the palette index, so red alone identifies the index a pixel used, which the
    // ImageMagick check in the next test relies on.
    std::vector<unsigned char> p(768);
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = static_cast<unsigned char>(i);
        p[i * 3 + 1] = static_cast<unsigned char>(255 - i);
        p[i * 3 + 2] = static_cast<unsigned char>((i * 7) & 255);
    }
    return p;
}

using BitmapFiles = TempDir;

TEST_F(BitmapFiles, PcxRunsAreEncodedPerRow) {
    // Row 0: 70 equal bytes; row 1: one byte of 200, then 69 bytes of 5.
    std::vector<unsigned char> px(140, 9);
    px[70] = 200;
    for (int i = 71; i < 140; ++i)
        px[i] = 5;
    wt_bitmap b = make_bitmap(70, 2, px);
    std::vector<unsigned char> pal = test_palette();
    b.palette = pal.data();
    ASSERT_EQ(wt_bit_save(&b, "runs.pcx", nullptr, WT_BIT_TO_BITMAP), 1);
    std::vector<unsigned char> f = read_file("runs.pcx");
    // 128 header bytes, then 4 bytes for row 0 and 6 for row 1, then a marker byte and 768 palette
    // bytes; the sizes show that no run crosses the row boundary.
    ASSERT_EQ(f.size(), 128u + 4u + 6u + 769u);
    // Manufacturer 10, version 5, RLE encoding, 8 bits per pixel, x and y minimum 0, x maximum 69
    // and y maximum 1 as little-endian 16-bit values, then 70 and 2.
    const unsigned char head[] = {10, 5, 1, 8, 0, 0, 0, 0, 69, 0, 1, 0, 70, 0, 2, 0};
    EXPECT_EQ(std::memcmp(f.data(), head, sizeof head), 0);
    // Offsets 65, 66 and 68 hold the plane count, bytes per line and palette info of the PCX
    // header.
    EXPECT_EQ(f[65], 1);
    EXPECT_EQ(f[66], 70);
    EXPECT_EQ(f[68], 1);
    // 70 = 63 + 7 gives runs 0xFF and 0xC7; 200 is at least 0xC0, so even a single 200 needs a run
    // byte 0xC1; 69 = 63 + 6 gives 0xFF and 0xC6.
    const unsigned char data[] = {0xFF, 9, 0xC7, 9, 0xC1, 200, 0xFF, 5, 0xC6, 5};
    EXPECT_EQ(std::memcmp(f.data() + 128, data, sizeof data), 0);
    EXPECT_EQ(f[128 + 10], 12);
    EXPECT_EQ(std::memcmp(f.data() + 128 + 11, pal.data(), 768), 0);
    // Both readers give the pixels back.
    wt_bitmap back{};
    ASSERT_EQ(wt_bit_load_pcx(&back, "runs.pcx", 0), 1);
    EXPECT_EQ(std::memcmp(back.pixels, px.data(), px.size()), 0);
    wt_bit_free(&back);
    // The raw RGB output only has its red channel checked against the pixel, because red equals
    // the index.
    if (run("convert runs.pcx -depth 8 rgb:runs.rgb 2>/dev/null")) {
        // Palette entry v has red v.
        std::vector<unsigned char> rgb = read_file("runs.rgb");
        ASSERT_EQ(rgb.size(), px.size() * 3);
        for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(rgb[i * 3], px[i]) << i;
    }
    // The palette belongs to pal, so it is detached before wt_bit_free.
    b.palette = nullptr;
    wt_bit_free(&b);
}

TEST_F(BitmapFiles, SavedPcxRoundTripsThroughTheReaderAndImageMagick) {
    const int w = 37, h = 11;
    std::vector<unsigned char> px(w * h);
    for (int i = 0; i < w * h; ++i)
        px[i] = static_cast<unsigned char>((i / 5) % 3 == 0 ? 200 : (i * 13) & 255);
    wt_bitmap b = make_bitmap(w, h, px);
    std::vector<unsigned char> pal = test_palette();
    b.palette = pal.data();
    ASSERT_EQ(wt_bit_save(&b, "rt.pcx", nullptr, WT_BIT_TO_BITMAP), 1);

    wt_bitmap back{};
    // With flags 1 the loader also reads the palette, and the bitmap owns it, as owns_palette
    // shows.
    ASSERT_EQ(wt_bit_load_pcx(&back, "rt.pcx", 1), 1);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    EXPECT_EQ(back.owns_palette, 1);
    EXPECT_EQ(std::memcmp(back.pixels, px.data(), px.size()), 0);
    EXPECT_EQ(std::memcmp(back.palette, pal.data(), 768), 0);

    // A saved part of a bitmap is clipped to it.
    wt_rect part{30, 5, 20, 20};
    ASSERT_EQ(wt_bit_save(&b, "part.pcx", &part, WT_BIT_TO_BITMAP), 1);
    wt_bitmap p{};
    ASSERT_EQ(wt_bit_load_pcx(&p, "part.pcx", 0), 1);
    EXPECT_EQ(p.width, 7);
    EXPECT_EQ(p.height, 6);
    EXPECT_EQ(p.pixels[0], px[5 * w + 30]);
    // Starting at column 40, past the width of 37, nothing is left to save, so the call returns 0
    // and creates no file.
    wt_rect outside{40, 0, 5, 5};
    EXPECT_EQ(wt_bit_save(&b, "none.pcx", &outside, WT_BIT_TO_BITMAP), 0);
    EXPECT_FALSE(std::filesystem::exists("none.pcx"));

    if (!run("convert rt.pcx rt.ppm 2>/dev/null")) GTEST_SKIP() << "ImageMagick missing";
    std::vector<unsigned char> ppm = read_file("rt.ppm");
    // ImageMagick writes this exact P6 header, so the pixel bytes start right after it and each
    // channel must equal the palette entry.
    std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + size_t(w * h * 3));
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(ppm[header.size() + i * 3 + c], pal[px[i] * 3 + c]) << "pixel " << i;
    wt_bit_free(&back);
    wt_bit_free(&p);
    b.palette = nullptr;
    wt_bit_free(&b);
}

TEST_F(BitmapFiles, LoaderTakesTheSizeFromTheMaximaOnly) {
    // x max 319, y max 199, bytes per line 100 and x min 5: still 320 x 200.
    std::vector<unsigned char> f(128, 0);
    f[0] = 10;
    f[4] = 5;
    // x maximum 319 is stored little-endian: low byte 63, high byte 1.
    f[8] = 319 & 255;
    f[9] = 319 >> 8;
    f[10] = 199;
    f[66] = 100;
    // 320 * 200 = 64000 pixels of value 3: 1015 runs of 63 and one of 55.
    for (int i = 0; i < 1015; ++i) {
        f.push_back(0xFF);
        f.push_back(3);
    }
    f.push_back(0xC0 | 55);
    f.push_back(3);
    // Extra data past the picture is ignored; a run past the end is cut.
    f.push_back(0xFF);
    f.push_back(4);
    f.push_back(12);
    for (int i = 0; i < 768; ++i)
        f.push_back(static_cast<unsigned char>(i));
    write_file("big.pcx", f);
    wt_bitmap b{};
    ASSERT_EQ(wt_bit_load_pcx(&b, "big.pcx", 1), 1);
    EXPECT_EQ(b.width, 320);
    EXPECT_EQ(b.height, 200);
    EXPECT_EQ(b.base_width, 320);
    EXPECT_EQ(b.depth, 8);
    EXPECT_EQ(b.pixels[0], 3);
    EXPECT_EQ(b.pixels[63999], 3);
    EXPECT_EQ(b.palette[767], 255);
    wt_bit_free(&b);
}

TEST_F(BitmapFiles, DamagedFilesFailCleanly) {
    // x and y maximum 3 describe a 4 x 4 picture.
    std::vector<unsigned char> head(128, 0);
    head[8] = 3;
    head[10] = 3;
    struct {
        const char* name;
        std::vector<unsigned char> data;
        int flags;
        int result;
    } cases[] = {
        {"empty.pcx", {}, 0, 0},
        {"short.pcx", std::vector<unsigned char>(100, 0xC5), 0, 0},
        {"nopal.pcx", head, 1, 0}, // too short to hold a palette
        {"head.pcx", head, 0, 1},  // no data: a blank 4 x 4 picture
        {"runs.pcx",
         [&] {
             // 900 bytes of 0xFF are runs of 63 pixels of value 0xFF; the first one already fills
             // all 16 pixels.
             auto v = head;
             v.insert(v.end(), 900, 0xFF);
             return v;
         }(),
         1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.name, c.data);
        wt_bitmap b{};
        EXPECT_EQ(wt_bit_load_pcx(&b, c.name, c.flags), c.result);
        // A successful load must give pixels, and a failed one must leave pixels and palette null.
        if (c.result) {
            EXPECT_EQ(b.width, 4);
            EXPECT_NE(b.pixels, nullptr);
        } else {
            EXPECT_EQ(b.pixels, nullptr);
            EXPECT_EQ(b.palette, nullptr);
        }
        wt_bit_free(&b);
    }
    // Sizes beyond a 16-bit width are refused.
    std::vector<unsigned char> huge(128 + 769, 0);
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    write_file("huge.pcx", huge);
    wt_bitmap b{};
    EXPECT_EQ(wt_bit_load_pcx(&b, "huge.pcx", 0), 0);
    EXPECT_EQ(wt_bit_load_pcx(&b, "missing.pcx", 0), 0);
}

TEST_F(BitmapFiles, CorpusPicturesMatchImageMagick) {
    std::filesystem::path corpus = std::filesystem::path(KWENDO_CORPUS_DIR) / "pcx";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus";
    if (!run("convert -version >/dev/null 2>&1")) GTEST_SKIP() << "ImageMagick missing";
    for (const char* name : {"rose.pcx", "wizard.pcx", "logo.pcx"}) {
        SCOPED_TRACE(name);
        std::string path = (corpus / name).string();
        wt_bitmap b{};
        ASSERT_EQ(wt_bit_load_pcx(&b, path.c_str(), 1), 1);
        ASSERT_TRUE(run("convert '" + path + "' out.ppm"));
        std::vector<unsigned char> ppm = read_file("out.ppm");
        std::string header =
            "P6\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n255\n";
        ASSERT_EQ(ppm.size(), header.size() + size_t(b.width * b.height * 3));
        int bad = 0;
        // Every channel of every pixel is compared through the loaded palette, and the mismatches
        // are counted rather than stopping at the first.
        for (int i = 0; i < b.width * b.height; ++i)
            for (int c = 0; c < 3; ++c)
                bad += ppm[header.size() + i * 3 + c] != b.palette[b.pixels[i] * 3 + c];
        EXPECT_EQ(bad, 0);
        wt_bit_free(&b);
    }
}

TEST(Bitmap, CreateFillAndBox) {
    wt_bitmap b{};
    // A zero width is refused.
    wt_rect bad{0, 0, 0, 5};
    EXPECT_EQ(wt_bit_create(&b, &bad), 0);
    wt_rect r{7, 9, 10, 8};
    ASSERT_EQ(wt_bit_create(&b, &r), 1);
    EXPECT_EQ(b.x, 7);
    EXPECT_EQ(b.y, 9);
    EXPECT_EQ(b.depth, 8);
    // Empty: the box is the whole bitmap.
    wt_rect box;
    ASSERT_EQ(wt_bit_find_box(&b, nullptr, &box), 1);
    EXPECT_EQ(box.width, 10);
    EXPECT_EQ(box.height, 8);
    // Filling is clipped to the bitmap.
    wt_rect fill{8, 6, 5, 5};
    wt_bit_fill(&b, &fill, 4);
    EXPECT_EQ(b.pixels[6 * 10 + 8], 4);
    EXPECT_EQ(b.pixels[7 * 10 + 9], 4);
    EXPECT_EQ(b.pixels[6 * 10 + 7], 0);
    // Non-zero pixels are now (3, 2) and the filled block at columns 8..9, rows 6..7: x 3..9 and y
    // 2..7, giving box {3, 2, 7, 6}; box_columns spans those columns over the full height,
    // box_rows those rows over the full width.
    b.pixels[2 * 10 + 3] = 1;
    ASSERT_EQ(wt_bit_set_box(&b, nullptr), 1);
    const int16_t want_box[4] = {3, 2, 7, 6}, cols[4] = {3, 0, 7, 8}, rows[4] = {0, 2, 10, 6};
    EXPECT_EQ(std::memcmp(b.box, want_box, sizeof want_box), 0);
    EXPECT_EQ(std::memcmp(b.box_columns, cols, sizeof cols), 0);
    EXPECT_EQ(std::memcmp(b.box_rows, rows, sizeof rows), 0);
    // Limited to a rectangle.
    wt_rect left{0, 0, 5, 8};
    wt_bit_find_box(&b, &left, &box);
    EXPECT_EQ(box.x, 3);
    EXPECT_EQ(box.width, 1);
    // A null rectangle fills the whole bitmap.
    wt_bit_fill(&b, nullptr, 0);
    EXPECT_EQ(b.pixels[6 * 10 + 8], 0);
    wt_bit_free(&b);
    EXPECT_EQ(b.pixels, nullptr);
}

// Software drawing between 8-bit bitmaps: each case draws a 4 x 2 source
// (values 1..8, with a 0 hole) into a blank 6 x 4 target.
TEST(Bitmap, SoftwareDrawing) {
    // When set is false a null rectangle is passed, so the whole bitmap is used.
    struct rect_opt {
        bool set;
        wt_rect r;
    };
    struct {
        const char* name;
        rect_opt target, source;
        int flags;
        bool transparent;
        // Expected strings are cut or padded with '.' to 24 characters by the loop below, so rows
        // may be left off or written too long.
        const char* want; // 24 chars, '.' = 0
    } cases[] = {
        {"opaque", {}, {}, 0, false, "12.4..5678................"},
        {"transparent keeps target", {}, {}, 0, true, "12x4..5678................"},
        {"offset and clipped", {true, {4, 3, 4, 4}}, {}, 0, false, "......................12"},
        {"negative target", {true, {-2, -1, 6, 4}}, {}, 0, false, "78...................."},
        {"source part",
         {true, {1, 1, 6, 4}},
         {true, {2, 0, 2, 2}},
         0,
         false,
         "........4....78........."},
        {"centred",
         {},
         {},
         WT_BIT_CENTER,
         false,
         "......"
         ".12.4."
         ".5678."
         "......"},
        {"stretched",
         {true, {0, 0, 6, 4}},
         {true, {0, 0, 2, 2}},
         WT_BIT_STRETCH,
         false,
         "111122111122555566555566"},
        {"proportional",
         {true, {0, 0, 4, 4}},
         {true, {0, 0, 4, 2}},
         WT_BIT_STRETCH | WT_BIT_PROPORTIONAL,
         false,
         "1122..1122..5566..5566.."},
    };
    // Rows are 1 2 0 4 and 5 6 7 8; the 0 is the hole a transparent draw skips.
    const std::vector<unsigned char> src_px = {1, 2, 0, 4, 5, 6, 7, 8};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        wt_bitmap src = make_bitmap(4, 2, src_px);
        wt_bitmap dst = make_bitmap(6, 4, {});
        // 'x' marks a target pixel that only a transparent draw leaves alone; the printout keeps
        // it as 'x'.
        if (c.transparent) dst.pixels[2] = 'x';
        if (c.transparent)
            wt_bit_draw_transparent(&dst, &src, c.target.set ? &c.target.r : nullptr,
                                    c.source.set ? &c.source.r : nullptr,
                                    c.flags | WT_BIT_TO_BITMAP);
        else
            wt_bit_draw(&dst, &src, c.target.set ? &c.target.r : nullptr,
                        c.source.set ? &c.source.r : nullptr, c.flags | WT_BIT_TO_BITMAP);
        std::string got;
        for (int i = 0; i < 24; ++i) {
            unsigned char v = dst.pixels[i];
            got += v == 0 ? '.' : v == 'x' ? 'x' : char('0' + v);
        }
        // For proportional stretching, the expected output shows both axes doubled, by the height
        // ratio 4 / 2, so only source columns 0 and 1 fit the 4-wide target.
        std::string want = std::string(c.want).substr(0, 24);
        want.resize(24, '.');
        EXPECT_EQ(got, want);
        wt_bit_free(&src);
        wt_bit_free(&dst);
    }
}

} // namespace
