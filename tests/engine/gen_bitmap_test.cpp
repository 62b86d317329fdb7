// Engine bitmaps: PCX decoding rules (bytes per line, runs, cut runs,
// damaged and oversized headers), the palette, 8 to 32 bit conversion, alpha
// maps and the resize.
#include "lnd_test_support.h"

#include "engine/gen_bitmap.h"

#include <cstring>

using namespace lndtest;

namespace {

// A header for a width x height picture with the given bytes per line.
std::string header(int width, int height, int bytes_per_line, int x_min = 2, int y_min = 3) {
    // The header is 128 bytes, all zero except the fields set below, so any field not written
    // reads as 0.
    std::string h(128, '\0');
    // Stores a 16-bit value little-endian, low byte first.
    auto put16 = [&](int at, int v) {
        h[at] = char(v & 0xFF);
        h[at + 1] = char((v >> 8) & 0xFF);
    };
    // These are the PCX header fields: format marker, version, run-length encoding and 8 bits per
    // pixel. Byte 65 holds one colour plane, and bytes 66 and 67 hold the bytes per line.
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    put16(4, x_min);
    put16(6, y_min);
    // The bounds are inclusive. For width 3 with x_min 2, x_max is 4, and the decoder gets the
    // width back as 4 - 2 + 1.
    put16(8, x_min + width - 1);
    put16(10, y_min + height - 1);
    h[65] = 1;
    put16(66, bytes_per_line);
    return h;
}

// Copies only width x height pixels (four bytes each at depth 32). Padding bytes are not counted,
// so a match shows that the decoded rows are packed without their padding.
std::vector<unsigned char> pixels_of(const gen_bitmap& b) {
    return std::vector<unsigned char>(b.pixels, b.pixels + size_t(b.width) * b.height *
                                                               (b.depth == 32 ? 4 : 1));
}

int decode(const std::string& file, gen_bitmap& out) {
    return gen_bit_pcx_decode(&out, reinterpret_cast<const unsigned char*>(file.data()),
                              file.size());
}

TEST(GenBitmapDecode, LinesRunsAndPadding) {
    struct Case {
        const char* what;
        int width, height, bytes_per_line;
        std::string data;
        std::vector<unsigned char> pixels;
    };
    // A byte of 192 or more starts a run: its low six bits are the count and the next byte is the
    // value. In the cut-run case, 0xC5 asks for five 8s on a line of two. Only two are kept and
    // the rest is dropped, so the second line starts fresh with 1, 2.
    const Case cases[] = {
        {"padding byte of each line dropped",
         3,
         2,
         4,
         "\x01\x02\x03\x09\x04\x05\x06\x09",
         {1, 2, 3, 4, 5, 6}},
        {"run of three", 3, 1, 3, std::string("\xC3\x07", 2), {7, 7, 7}},
        {"run of zero gives no pixel", 3, 1, 3, std::string("\xC0\x05\x01\x02\x03", 5), {1, 2, 3}},
        {"run cut at the end of its line",
         2,
         2,
         2,
         std::string("\xC5\x08\x01\x02", 4),
         {8, 8, 1, 2}},
        {"byte 191 is a pixel, 192 starts a run",
         2,
         1,
         2,
         std::string("\xBF\xC1\xC2", 3),
         {191, 194}},
        {"run covering the padding", 3, 1, 4, std::string("\xC4\x0A", 2), {10, 10, 10}},
    };
    for (const Case& c : cases) {
        gen_bitmap b;
        const std::string file = header(c.width, c.height, c.bytes_per_line) + c.data;
        ASSERT_EQ(decode(file, b), GEN_PCX_OK) << c.what;
        EXPECT_EQ(b.width, c.width) << c.what;
        EXPECT_EQ(b.height, c.height) << c.what;
        EXPECT_EQ(b.depth, 8);
        EXPECT_EQ(b.has_transparency, 0);
        EXPECT_EQ(pixels_of(b), c.pixels) << c.what;
        gen_bit_free(&b);
    }
}

// The first line decodes to 3, 4. The run marker 0xC2 has no value byte after it, so the second
// line keeps the zeroes the buffer started with, and the decode still succeeds.
TEST(GenBitmapDecode, TruncatedDataLeavesZeros) {
    gen_bitmap b;
    // Two lines claimed, the second run's byte missing.
    ASSERT_EQ(decode(header(2, 2, 2) + "\x03\x04\xC2", b), GEN_PCX_OK);
    EXPECT_EQ(pixels_of(b), (std::vector<unsigned char>{3, 4, 0, 0}));
    gen_bit_free(&b);
}

TEST(GenBitmapDecode, RefusesHeadersTheDataCannotHold) {
    struct Case {
        const char* what;
        std::string file;
        int result;
    };
    std::string reversed = header(4, 4, 4) + std::string(16, '\x01');
    // header(4, 4, 4) puts x_min 2 and x_max 5. Clearing byte 8 sets x_max to 0, below x_min.
    reversed[8] = 0; // x maximum below x minimum
    const Case cases[] = {
        {"short header", std::string(100, '\0'), GEN_PCX_DAMAGED},
        {"empty", std::string(), GEN_PCX_DAMAGED},
        {"x maximum below x minimum", reversed, GEN_PCX_DAMAGED},
        {"bytes per line below the width", header(4, 1, 3) + "\x01\x02\x03", GEN_PCX_DAMAGED},
        {"fewer bytes than lines", header(1, 1000, 2) + std::string(10, '\x01'), GEN_PCX_DAMAGED},
        {"65535 x 65535", header(65535, 65535, 65535, 0, 0) + std::string(10, '\xFF'),
         GEN_PCX_TOO_LARGE},
    };
    for (const Case& c : cases) {
        gen_bitmap b;
        // The pointer is set to a non-null dummy. The check below then proves the decoder itself
        // resets pixels on failure, instead of passing only because the field started null.
        b.pixels = reinterpret_cast<unsigned char*>(&b); // must be cleared
        EXPECT_EQ(decode(c.file, b), c.result) << c.what;
        EXPECT_EQ(b.pixels, nullptr) << c.what;
        EXPECT_EQ(b.width, 0) << c.what;
    }
}

TEST(GenBitmapDecode, PaletteFromTheLast768Bytes) {
    // The file holds ten filler bytes, a marker byte, then 768 palette bytes. The bytes are
    // interleaved per entry: byte i lands in channel i % 3 of entry i / 3. So p[0][255] is byte
    // 765 and p[2][255] is byte 767.
    std::string file = std::string(10, '\x55') + '\x0C';
    for (int i = 0; i < 768; i++)
        file += char(i % 251);
    gen_palette p;
    gen_bit_pcx_palette_decode(p, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    EXPECT_EQ(p[0][0], 0);
    EXPECT_EQ(p[1][0], 1);
    EXPECT_EQ(p[2][0], 2);
    EXPECT_EQ(p[0][255], (765 % 251));
    EXPECT_EQ(p[2][255], (767 % 251));
    // A block shorter than a palette fills what it has.
    const unsigned char tiny[4] = {9, 8, 7, 6};
    // Four bytes fill entry 0 with 9, 8, 7 and set the red of entry 1 to 6. p[1][1] would still
    // hold 4 from the decode above, so reading 0 shows the rest is cleared.
    gen_bit_pcx_palette_decode(p, tiny, 4);
    EXPECT_EQ(p[0][0], 9);
    EXPECT_EQ(p[0][1], 6);
    EXPECT_EQ(p[1][1], 0);
}

// EngineTest supplies write_file and records reports and exits, so a failed load can be checked
// without ending the test.
class GenBitmapFile : public EngineTest {};

TEST_F(GenBitmapFile, LoadsThroughTheFileLayerInAnyCase) {
    write_file("pic.pcx", make_plain_pcx(5, 3, 200));
    gen_bitmap b;
    // The file was written in lower case and is opened as "PIC.PCX" and "Pic.pcx", so the file
    // layer matches names without regard to case.
    ASSERT_EQ(gen_bit_pcx_load(&b, "PIC.PCX"), 1);
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(pixels_of(b), std::vector<unsigned char>(15, 200));
    gen_palette p;
    ASSERT_EQ(gen_bit_pcx_load_palette(p, "Pic.pcx"), 1);
    EXPECT_EQ(p[0][200], 200);
    EXPECT_EQ(p[1][200], 55);
    EXPECT_EQ(p[2][200], 100);
    gen_bit_free(&b);
    // A successful load must neither report nor request an exit.
    EXPECT_TRUE(exits().empty());
    EXPECT_TRUE(reports().empty());
}

TEST_F(GenBitmapFile, UnreadableFilesEndTheProgram) {
    struct Case {
        const char* file;
        // An empty string means no file is written, so opening it fails.
        std::string bytes; // empty: no file
        std::string report;
    };
    const Case cases[] = {
        {"missing.pcx", "", "cant open the pcx file missing.pcx"},
        {"short.pcx", std::string(60, '\x0A'), "cant read the pcx file short.pcx"},
        {"huge.pcx", header(40000, 40000, 40000) + std::string(10, '\x00'),
         "not enough memory for loading the file huge.pcx"},
    };
    for (const Case& c : cases) {
        clear_reports();
        exits().clear();
        if (!c.bytes.empty()) write_file(c.file, c.bytes);
        gen_bitmap b;
        // Each failure reports once, and that same text goes to the exit with code 1. Exits are
        // recorded, so the loop runs on to the next case.
        EXPECT_EQ(gen_bit_pcx_load(&b, c.file), 0);
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(reports(), std::vector<std::string>{c.report});
        ASSERT_EQ(exits().size(), 1u) << c.file;
        EXPECT_EQ(exits()[0].first, 1);
        EXPECT_EQ(exits()[0].second, c.report);
    }
    gen_palette p;
    EXPECT_EQ(gen_bit_pcx_load_palette(p, "missing.pcx"), 0);
    // exits() was last cleared before the final case, which left one exit. The failed palette load
    // adds a second.
    EXPECT_EQ(exits().size(), 2u);
}

TEST_F(GenBitmapFile, EightToThirtyTwoWithTransparentIndex) {
    // Each colour channel can be traced back to its index: red = i, green = i ^ 0x55, blue = 3.
    gen_palette p = {};
    for (int i = 0; i < 256; i++) {
        p[0][i] = (unsigned char)i;
        p[1][i] = (unsigned char)(i ^ 0x55);
        p[2][i] = 3;
    }
    // Width 3 with 4 bytes per line. The data is 0x00, a run of one 0xFF, 0x07 and one padding
    // byte, so the pixels are indices 0, 255 and 7. For example, index 255 gives 255, 0xAA, 3.
    const std::string file = header(3, 1, 4) + std::string("\x00\xC1\xFF\x07\x00", 5);
    struct Case {
        int transparent;
        std::vector<unsigned char> rgba;
        int has_transparency;
    };
    // Only a transparent index that occurs in the picture (255 or 0) gets alpha 0 and sets
    // has_transparency. Both -1 and 0xFFFF match no index, so all alpha stays at 255.
    const Case cases[] = {
        {255, {0, 0x55, 3, 255, 255, 0xAA, 3, 0, 7, 0x52, 3, 255}, 1},
        {-1, {0, 0x55, 3, 255, 255, 0xAA, 3, 255, 7, 0x52, 3, 255}, 0},
        {0xFFFF, {0, 0x55, 3, 255, 255, 0xAA, 3, 255, 7, 0x52, 3, 255}, 0}, // 16-bit -1
        {0, {0, 0x55, 3, 0, 255, 0xAA, 3, 255, 7, 0x52, 3, 255}, 1},
    };
    for (const Case& c : cases) {
        gen_bitmap b;
        ASSERT_EQ(decode(file, b), GEN_PCX_OK);
        // Setting the flag first proves the conversion clears it when no pixel is transparent.
        b.has_transparency = 1; // recomputed by the conversion
        gen_bit_8_to_32(&b, p, c.transparent);
        EXPECT_EQ(b.depth, 32);
        EXPECT_EQ(pixels_of(b), c.rgba) << c.transparent;
        EXPECT_EQ(b.has_transparency, c.has_transparency) << c.transparent;
        gen_bit_free(&b);
    }
}

TEST_F(GenBitmapFile, AlphaMapChecks) {
    gen_palette p = {};
    // Every pixel is 0x21. The 32-bit versions use an all-zero palette with no transparent index,
    // so they come out black with alpha 255.
    auto make = [&](int w, int h, int depth) {
        gen_bitmap b;
        decode(header(w, h, w) + std::string(size_t(w) * h, '\x21'), b);
        if (depth == 32) gen_bit_8_to_32(&b, p, -1);
        return b;
    };
    gen_bitmap rgba = make(2, 2, 32), alpha = make(2, 2, 8), small = make(1, 2, 8),
               rgba2 = make(2, 2, 32);
    // The 8-bit index of each alpha pixel becomes the fourth byte of the matching RGBA pixel.
    gen_bit_modify_alpha(&rgba, &alpha);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(rgba.pixels[i * 4 + 3], 0x21);
    EXPECT_TRUE(reports().empty());
    gen_bit_modify_alpha(&alpha, &alpha);
    gen_bit_modify_alpha(&rgba, &rgba2);
    // The three calls misuse the alpha map in three ways: an 8-bit source, a 32-bit alpha map, and
    // a size mismatch. Each gives one report, in call order, and leaves the target unchanged, so
    // rgba2 keeps alpha 255.
    gen_bit_modify_alpha(&rgba2, &small);
    const std::vector<std::string> expected = {
        "gen_bit_modify_alpha: source bitmap must be in RGBA format",
        "gen_bit_modify_alpha: alpha bitmap must be in 8 bits format",
        "gen_bit_modify_alpha: width and height of the alpha map should be the same that the "
        "texture"};
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(rgba2.pixels[3], 255);
    for (gen_bitmap* b : {&rgba, &alpha, &small, &rgba2})
        gen_bit_free(b);
}

TEST_F(GenBitmapFile, ResizeTakesNearestSamples) {
    // 5 x 5, pixel value = row * 10 + column.
    std::string data;
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            data += char(y * 10 + x);
    gen_bitmap b;
    ASSERT_EQ(decode(header(5, 5, 5) + data, b), GEN_PCX_OK);
    // Nearest sampling with a step of 5 / 2 picks source columns and rows 0 and 2. That gives
    // values 0, 2, 20, 22.
    gen_bit_resize(&b, 2, 2);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(pixels_of(b), (std::vector<unsigned char>{0, 2, 20, 22}));
    gen_bit_free(&b);

    // 256 x 256 to 128 x 128: every second pixel from (0, 0).
    std::string big;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            big += char((x * 7 + y * 3) & 0x7F);
    ASSERT_EQ(decode(header(256, 256, 256) + big, b), GEN_PCX_OK);
    gen_bit_resize(&b, 128, 128);
    bool all = true;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            all = all && b.pixels[y * 128 + x] == (((2 * x) * 7 + (2 * y) * 3) & 0x7F);
    EXPECT_TRUE(all);

    // 32-bit pixels move as whole pixels; growing stays inside the source.
    gen_palette p = {};
    for (int i = 0; i < 256; i++)
        p[0][i] = (unsigned char)i;
    // Red equals the 8-bit index, so pixels[0] of each 32-bit pixel still shows the source value.
    gen_bit_8_to_32(&b, p, -1);
    gen_bit_resize(&b, 1000, 3);
    EXPECT_EQ(b.width, 1000);
    EXPECT_EQ(b.pixels[0], 0);
    // Output column 999 of 1000 maps to source column 127. After the halving, that column came
    // from original column 254 of row 0, so red is (254 * 7) & 0x7F.
    EXPECT_EQ(b.pixels[(999) * 4], (((127 * 2) * 7) & 0x7F));
    b.depth = 16;
    gen_bit_resize(&b, 2, 2);
    EXPECT_EQ(count_reports("gen_bit_resize: wrong bits_depth -> 16"), 1);
    EXPECT_EQ(b.width, 1000);
    // Puts back the depth the pixel buffer really has before it is freed.
    b.depth = 32;
    gen_bit_free(&b);
}

} // namespace
