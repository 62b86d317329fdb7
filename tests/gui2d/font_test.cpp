// Fonts without a display: loading a font file and its picture, missing and
// mapped characters, repeated characters, refused counts, text sizes, the
// layout of a text in a box (fixed, proportional, cut, stretched) and
// software drawing of characters above 127.
#include "gui2d/flic_build.h"
#include "gui2d/gui2d_fixture.h"
#include "gui2d/wt_font.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_mem.h"

#include <cstring>
#include <numeric>

namespace {

// Cells of 4 x 4. Row 0: 'A' fills its cell with 1, 'B' has two columns of 2
// at x 1..2, 0xE9 ('é') one column of 3 at x 0. Row 1: 'C' the top-left pixel 4.
void write_font_picture(const std::string& name, int rows = 2) {
    std::vector<unsigned char> px(12 * 4 * rows, 0);
    auto set = [&](int x, int y, int v) { px[y * 12 + x] = static_cast<unsigned char>(v); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            set(x, y, 1);
        set(5, y, 2);
        set(6, y, 2);
        set(8, y, 3);
    }
    if (rows > 1) set(0, 4, 4);
    wt_bitmap b = make_bitmap(12, 4 * rows, px);
    std::vector<unsigned char> pal(768, 0);
    for (int i = 0; i < 768; ++i)
        pal[i] = static_cast<unsigned char>(i / 3);
    b.palette = pal.data();
    ASSERT_EQ(wt_bit_save(&b, name.c_str(), nullptr, WT_BIT_TO_BITMAP), 1);
    b.palette = nullptr;
    wt_bit_free(&b);
}

class Fonts : public TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        wt_error_init(&off);
        ASSERT_EQ(font_module_start(&off), 1);
        std::filesystem::create_directories("fonts");
        write_font_picture("fonts/cells.pcx");
    }
    void TearDown() override {
        font_free(&font);
        TempDir::TearDown();
    }
    // A font file in fonts/ with the given line texts and extra text.
    void write_font(const std::string& lines_section, const std::string& extra = "",
                    const std::string& props = "Width=4\r\nHeight=4\r\nNbFiles=1\r\n") {
        std::string t = "[Font Properties]\r\nName=Test\r\n" + props +
                        "Palette=cells.pcx\r\n[File001]\r\nName=cells.pcx\r\nType=1\r\n" +
                        lines_section + extra;
        write_file("fonts/test.fnt", std::vector<unsigned char>(t.begin(), t.end()));
    }
    int load(int options = 3) { return font_load(&font, "fonts/test.fnt", options); }

    std::vector<int> widths(const char* text, wt_rect box, int options) {
        std::vector<font_placement> p(64);
        const int n = font_layout(&font, text, 320, 240, &box, options, p.data(), 64);
        std::vector<int> w;
        for (int i = 0; i < n; ++i)
            w.push_back(p[i].target.width);
        return w;
    }

    static inline const int off = 0;
    wt_font font{};
};

TEST_F(Fonts, CutsEachCharacterFromItsCellAndFillsTheRestWithSpace) {
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(2), 1);
    EXPECT_STREQ(font.name, "Test");
    wt_bitmap* a = font_glyph(&font, 'A', 0);
    wt_bitmap* b = font_glyph(&font, 'B', 0);
    wt_bitmap* e = font_glyph(&font, 0xE9, 0);
    wt_bitmap* c = font_glyph(&font, 'C', 0);
    ASSERT_TRUE(a && b && e && c);
    EXPECT_EQ(a->pixels[15], 1);
    EXPECT_EQ(b->pixels[1], 2);
    EXPECT_EQ(b->pixels[0], 0);
    EXPECT_EQ(c->pixels[0], 4);
    EXPECT_EQ(e->pixels[0], 3);
    // Trimmed: visible widths 4, 2, 1, 1; the font's palette by default.
    EXPECT_EQ(a->box_columns[2], 4);
    EXPECT_EQ(b->box_columns[2], 2);
    EXPECT_EQ(b->box_columns[0], 1);
    EXPECT_EQ(e->box_columns[2], 1);
    EXPECT_EQ(b->palette, font.palette);
    // No space in any line: a blank full cell, shared by every missing code.
    wt_bitmap* space = font_glyph(&font, ' ', 0);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->box_columns[2], 4);
    EXPECT_EQ(font_glyph(&font, 'z', 0), space);
    EXPECT_EQ(font_glyph(&font, 0xFF, 3), space);
}

TEST_F(Fonts, MapsMissingCharactersButNeverReplacesAGlyph) {
    write_font("NbLines=1\r\nLine001=AB\r\n",
               "[Character Properties]\r\nMapSrc=abB\r\nMapDst=ABA\r\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(font_glyph(&font, 'a', 0), font_glyph(&font, 'A', 0));
    EXPECT_EQ(font_glyph(&font, 'b', 0), font_glyph(&font, 'B', 0));
    EXPECT_NE(font_glyph(&font, 'B', 0), font_glyph(&font, 'A', 0));
}

TEST_F(Fonts, ARepeatedCharacterKeepsItsFirstGlyphOrBecomesAFrame) {
    write_font("NbLines=2\r\nLine001=AB\r\nLine002=A\r\n");
    ASSERT_EQ(load(0), 1);
    EXPECT_EQ(font_glyph(&font, 'A', 0)->pixels[0], 1);
    EXPECT_EQ(wt_error_current_code(), FONT_ERR_CHARACTERS);
    font_free(&font);
    ASSERT_EQ(load(FONT_ANIMATED), 1);
    EXPECT_EQ(font.glyphs[static_cast<unsigned char>('A')]->count, 2);
    EXPECT_EQ(font_glyph(&font, 'A', 1)->pixels[0], 4);
    EXPECT_EQ(font_glyph(&font, 'A', 2)->pixels[0], 1); // wraps
}

TEST_F(Fonts, CellsOutsideThePictureAreNotCut) {
    // Line 3 lies below the 8-pixel picture; line 1 runs past its right edge.
    write_font("NbLines=3\r\nLine001=ABCDEFG\r\nLine002=H\r\nLine003=I\r\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(wt_error_current_code(), FONT_ERR_CHARACTERS);
    EXPECT_NE(font_glyph(&font, 'C', 0), font_glyph(&font, ' ', 0));
    EXPECT_EQ(font_glyph(&font, 'D', 0), font_glyph(&font, ' ', 0));
    EXPECT_EQ(font_glyph(&font, 'I', 0), font_glyph(&font, ' ', 0));
}

TEST_F(Fonts, SourcePalettesAreOwnedByTheFontOnce) {
    // Many glyphs use the picture's palette; freeing the font frees it once
    // (the memory total tells, and the sanitizer a double free).
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(FONT_SOURCE_PALETTE | FONT_TRIM), 1);
    font_free(&font);
    const int before = wt_mem_total();
    ASSERT_EQ(load(FONT_SOURCE_PALETTE | FONT_TRIM), 1);
    font_free(&font);
    EXPECT_EQ(wt_mem_total(), before);
    ASSERT_EQ(load(FONT_SOURCE_PALETTE | FONT_TRIM), 1);
    ASSERT_NE(font_glyph(&font, 'A', 0)->palette, nullptr);
    EXPECT_EQ(font_glyph(&font, 'A', 0)->palette, font_glyph(&font, 'C', 0)->palette);
    EXPECT_NE(font_glyph(&font, 'A', 0)->palette, font.palette);
    EXPECT_EQ(font.extra_count, 1);
}

TEST_F(Fonts, RefusesBadFilesBeforeAllocating) {
    struct Case {
        const char* what;
        std::string props;
        int code;
    } cases[] = {
        {"huge cell", "Width=100000\r\nHeight=4\r\nNbFiles=1\r\n", FONT_ERR_FORMAT},
        {"negative files", "Width=4\r\nHeight=4\r\nNbFiles=-3\r\n", FONT_ERR_FORMAT},
        {"huge files", "Width=4\r\nHeight=4\r\nNbFiles=2000000000\r\n", FONT_ERR_FORMAT},
        {"no height", "Width=4\r\nNbFiles=1\r\n", FONT_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        write_font("NbLines=1\r\nLine001=A\r\n", "", c.props);
        EXPECT_EQ(load(), 0) << c.what;
        EXPECT_EQ(wt_error_current_code(), c.code) << c.what;
        EXPECT_EQ(font.name, nullptr) << c.what;
    }
    // Huge or negative line counts fail that file only.
    write_font("NbLines=-5\r\nLine001=A\r\n");
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(font_glyph(&font, 'A', 0), font_glyph(&font, ' ', 0));
    font_free(&font);
    EXPECT_EQ(font_load(&font, "fonts/none.fnt", 3), 0);
    EXPECT_EQ(wt_error_current_code(), FONT_ERR_NO_FILE);
}

TEST_F(Fonts, TextSizeFixedAndProportional) {
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(), 1);
    int w = 0, h = 0;
    font_text_size(&font, "AB\xE9", 0, &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 4);
    // Visible widths 4, 2, 1 plus one each; height of the tallest glyph.
    font_text_size(&font, "AB\xE9", FONT_PROPORTIONAL, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 4);
    font_text_size(&font, "C", FONT_PROPORTIONAL, &w, &h);
    EXPECT_EQ(h, 1);
}

TEST_F(Fonts, LayoutWidths) {
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(), 1);
    struct Case {
        const char* what;
        const char* text;
        wt_rect box;
        int options;
        std::vector<int> widths;
    } cases[] = {
        {"fixed, cut at the edge", "AAA", {0, 0, 10, 4}, 0, {4, 4, 2}},
        {"proportional, cut", "AB\xE9", {0, 0, 6, 4}, FONT_PROPORTIONAL, {4, 1}},
        {"stretch ABC into 10", "ABC", {0, 0, 10, 8}, FONT_STRETCH, {3, 3, 4}},
        {"stretch, width a multiple of the count", "ABC", {0, 0, 9, 8}, FONT_STRETCH, {3, 3, 3}},
        {"stretch, remainder spread", "ABCDE", {0, 0, 13, 8}, FONT_STRETCH, {3, 3, 3, 2, 2}},
        {"stretch keeping the cell's shape", "AB", {0, 0, 40, 8}, FONT_STRETCH | FONT_KEEP_ASPECT,
         {8, 8}},
        // Natural width 10 into 20: 8, 4, 2 plus gaps 2 make 16; the 4 pixels
        // left are more than the count: one each, the last one to the 3rd.
        {"proportional stretch, wider", "AB\xE9", {0, 0, 20, 8}, FONT_STRETCH | FONT_PROPORTIONAL,
         {9, 5, 4}},
        // Into 5: 2, 1, 0 plus gaps 2 = 5.
        {"proportional stretch, narrower", "AB\xE9", {0, 0, 5, 8},
         FONT_STRETCH | FONT_PROPORTIONAL, {2, 1}},
        {"empty box", "AB", {0, 0, 0, 8}, FONT_STRETCH, {}},
        {"box outside the target", "AB", {400, 0, 20, 8}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widths(c.text, c.box, c.options), c.widths) << c.what;
}

TEST_F(Fonts, StretchedWidthsFillTheBox) {
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(), 1);
    const char* text = "AB\xE9" "CAB\xE9" "C";
    for (int w = 8; w <= 200; ++w) {
        std::vector<int> fixed = widths(text, {0, 0, static_cast<int16_t>(w), 8}, FONT_STRETCH);
        EXPECT_EQ(std::accumulate(fixed.begin(), fixed.end(), 0), w) << w;
        std::vector<int> prop = widths(text, {0, 0, static_cast<int16_t>(w), 8},
                                       FONT_STRETCH | FONT_PROPORTIONAL);
        int total = std::accumulate(prop.begin(), prop.end(), 0);
        total += static_cast<int>(prop.size()) - 1;
        EXPECT_LE(total, w) << w;
        if (prop.size() == 8) {
            EXPECT_EQ(total, w) << w;
        }
    }
}

TEST_F(Fonts, DrawsIntoABitmapCharactersAbove127Included) {
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(0), 1);
    wt_bitmap target = make_bitmap(16, 4, std::vector<unsigned char>(64, 9));
    font_draw_text(&font, "\xE9" "B?", &target, nullptr, 0);
    EXPECT_EQ(target.pixels[0], 3);  // é
    EXPECT_EQ(target.pixels[1], 9);  // its transparent pixels keep the ground
    EXPECT_EQ(target.pixels[5], 2);  // B
    EXPECT_EQ(target.pixels[10], 9); // '?' has no glyph: a blank space
    // Stretched into twice the size, pixel for pixel twice as wide.
    wt_bitmap big = make_bitmap(8, 8, std::vector<unsigned char>(64, 0));
    wt_rect box{0, 0, 8, 8};
    font_draw_text(&font, "B", &big, &box, FONT_STRETCH);
    EXPECT_EQ(big.pixels[1], 0);
    EXPECT_EQ(big.pixels[2], 2);
    EXPECT_EQ(big.pixels[5], 2);
    EXPECT_EQ(big.pixels[6], 0);
    wt_bit_free(&target);
    wt_bit_free(&big);
}

// What the glyph observer saw of each text drawn.
struct Seen {
    int calls = 0;
    std::string text;
    std::vector<font_drawn_glyph> glyphs;
};
void record(void* user, const wt_font*, const char* text, const wt_bitmap*,
            const font_drawn_glyph* glyphs, int count) {
    auto* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->text = text;
    seen->glyphs.assign(glyphs, glyphs + count);
}

TEST_F(Fonts, TheGlyphObserverReportsWhereEachGlyphsPixelsLanded) {
    // 'A' fills its cell with 1, 'B' has columns 1..2 of 2, 'C' the top-left pixel 4.
    write_font("NbLines=2\r\nLine001=AB\xE9\r\nLine002=C\r\n");
    ASSERT_EQ(load(2), 1);
    Seen seen;
    font_set_glyph_observer(record, &seen);
    struct Case {
        wt_rect box;
        int options;
    } cases[] = {
        {{2, 1, 30, 4}, 0},                                   // fixed pitch, natural size
        {{2, 1, 30, 4}, FONT_PROPORTIONAL},                   // trimmed glyphs
        {{0, 0, 24, 12}, FONT_STRETCH | FONT_PROPORTIONAL},   // three times as tall
        {{1, 2, 17, 7}, FONT_STRETCH},                        // uneven stretch
        {{3, 0, 10, 4}, 0},                                   // cut by the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << " box width " << c.box.width);
        wt_bitmap target = make_bitmap(40, 16, std::vector<unsigned char>(40 * 16, 0));
        seen = Seen{};
        font_draw_text(&font, "CAB B", &target, &c.box, c.options);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.text, "CAB B");
        ASSERT_GE(seen.glyphs.size(), 3u);
        // Each glyph's ink is the box of the pixels of its value inside its cell.
        for (const font_drawn_glyph& g : seen.glyphs) {
            const int value = g.code == 'A' ? 1 : g.code == 'B' ? 2 : g.code == 'C' ? 4 : 0;
            int x0 = 99, y0 = 99, x1 = -1, y1 = -1;
            for (int y = std::max<int>(g.cell.y, 0); y < std::min(g.cell.y + g.cell.height, 16); ++y)
                for (int x = std::max<int>(g.cell.x, 0); x < std::min(g.cell.x + g.cell.width, 40); ++x)
                    if (value && target.pixels[y * 40 + x] == value) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
            if (x1 < 0) {
                EXPECT_EQ(g.ink.width, 0) << g.code;
                continue;
            }
            EXPECT_EQ(g.ink.x, x0) << g.code;
            EXPECT_EQ(g.ink.y, y0) << g.code;
            EXPECT_EQ(g.ink.width, x1 - x0 + 1) << g.code;
            EXPECT_EQ(g.ink.height, y1 - y0 + 1) << g.code;
        }
        // Cells follow each other from the box's left edge.
        EXPECT_EQ(seen.glyphs[0].cell.x, c.box.x);
        for (size_t i = 1; i < seen.glyphs.size(); ++i)
            EXPECT_GT(seen.glyphs[i].cell.x, seen.glyphs[i - 1].cell.x);
        wt_bit_free(&target);
    }
    // The box ten pixels wide holds three cells of four, the third cut.
    EXPECT_EQ(seen.glyphs.size(), 3u);
    EXPECT_EQ(seen.glyphs[2].cell.width, 2);

    // Switched off, drawing reports nothing.
    font_set_glyph_observer(nullptr, nullptr);
    wt_bitmap target = make_bitmap(40, 16, std::vector<unsigned char>(40 * 16, 0));
    seen = Seen{};
    font_draw_text(&font, "AB", &target, nullptr, 0);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(target.pixels[0], 1);
    wt_bit_free(&target);
}

} // namespace

namespace {

// A movie of two 16 x 8 frames: frame f has the value 10 + f at (x, y) where
// x = 2 + f and y = 1 (row 0 of cells) and at (5, 5) (row 1), the rest 0.
struct FakeMovie {
    int opened = 0, closed = 0;
};
FakeMovie g_movie;
void* movie_open(const char* path) {
    if (!std::strstr(path, "anim.flc")) return nullptr;
    ++g_movie.opened;
    return &g_movie;
}
int movie_frames(void*) {
    return 2;
}
int movie_width(void*) {
    return 16;
}
int movie_height(void*) {
    return 8;
}
int movie_read(void*, int index, unsigned char* px, const unsigned char** palette) {
    static unsigned char pal[768] = {1, 2, 3};
    std::memset(px, 0, 16 * 8);
    px[1 * 16 + 2 + index] = static_cast<unsigned char>(10 + index);
    px[5 * 16 + 5] = 7;
    *palette = pal;
    return 1;
}
void movie_close(void*) {
    ++g_movie.closed;
}
const font_movie_source kMovies{movie_open, movie_frames, movie_width, movie_height, movie_read,
                                movie_close};

TEST_F(Fonts, MovieFilesGiveEachCharacterOneFramePerMovieFrame) {
    font_set_movie_source(&kMovies);
    g_movie = FakeMovie{};
    // Type 4: region (0, 0, 4, 8), two lines of 4 x 4 cells.
    write_font("NbLines=2\r\nLine001=A\r\nLine002=B\r\n", "[File002]\r\nName=anim.flc\r\nType=4\r\n"
               "NbLines=2\r\nLine001=a\r\nLine002=b\r\n",
               "Width=4\r\nHeight=4\r\nNbFiles=2\r\n");
    ASSERT_EQ(load(FONT_ANIMATED | FONT_SOURCE_PALETTE), 1);
    EXPECT_EQ(g_movie.opened, 1);
    EXPECT_EQ(g_movie.closed, 1);
    ASSERT_EQ(font.glyphs[static_cast<unsigned char>('a')]->count, 2);
    EXPECT_EQ(font_glyph(&font, 'a', 0)->pixels[1 * 4 + 2], 10);
    EXPECT_EQ(font_glyph(&font, 'a', 1)->pixels[1 * 4 + 3], 11);
    EXPECT_EQ(font_glyph(&font, 'a', 0)->palette[2], 3);
    EXPECT_EQ(font_glyph(&font, 'b', 0)->pixels[0], 0);
    font_free(&font);
    // Type 5 with no size: the box of the lit pixels over all frames,
    // (2, 1) to (5, 5), is 4 x 5; one line, so one 4 x 5 cell.
    write_font("NbLines=1\r\nLine001=A\r\n", "[File002]\r\nName=anim.flc\r\nType=5\r\nNbLines=1\r\n"
               "Line001=z\r\nX=0\r\nY=0\r\nWidth=0\r\nHeight=0\r\n",
               "Width=4\r\nHeight=4\r\nNbFiles=2\r\n");
    ASSERT_EQ(load(0), 1);
    const wt_bitmap* z = font_glyph(&font, 'z', 0);
    EXPECT_EQ(z->width, 4);
    EXPECT_EQ(z->height, 5);
    EXPECT_EQ(z->pixels[0], 10);
    EXPECT_EQ(z->pixels[4 * 4 + 3], 7);
    // Without option 4 the second frame is a repeat: reported, first kept.
    EXPECT_EQ(font.glyphs[static_cast<unsigned char>('z')]->count, 1);
    EXPECT_EQ(wt_error_current_code(), FONT_ERR_CHARACTERS);
    font_free(&font);
    // Without a movie source the file fails and the rest still loads.
    font_set_movie_source(nullptr);
    ASSERT_EQ(load(0), 1);
    EXPECT_EQ(font_glyph(&font, 'z', 0), font_glyph(&font, ' ', 0));
    EXPECT_NE(font_glyph(&font, 'A', 0), font_glyph(&font, ' ', 0));
}

} // namespace

namespace {

// A real FLC file of three 8 x 8 literal frames, where frame f lights the
// pixel (f, 1) with the value 20 + f; read with the game's own movie player,
// which is the font's movie source unless a test installs another.
TEST_F(Fonts, MovieCharactersComeFromTheFlicPlayerByDefault) {
    font_set_movie_source(nullptr);
    flic::Bytes pal = {1, 0, 0, 0}; // one packet: skip 0, copy 256 colours
    for (int i = 0; i < 256; ++i) {
        pal.push_back(static_cast<unsigned char>(i));
        pal.push_back(static_cast<unsigned char>(255 - i));
        pal.push_back(7);
    }
    auto literal = [](int f) {
        flic::Bytes px(64, 0);
        px[1 * 8 + f] = static_cast<unsigned char>(20 + f);
        return flic::sub(16, px);
    };
    flic::Bytes movie = flic::file(flic::header(flic::kFlc, 3, 8, 8, 10),
                                   {flic::frame({flic::sub(4, pal), literal(0)}),
                                    flic::frame({literal(1)}), flic::frame({literal(2)})});
    write_file("fonts/lit.flc", movie);
    // Type 4: region (0, 0, 4, 8) of the frame, two lines of 4 x 4 cells.
    write_font("NbLines=1\r\nLine001=A\r\n",
               "[File002]\r\nName=lit.flc\r\nType=4\r\nNbLines=2\r\nLine001=a\r\nLine002=b\r\n",
               "Width=4\r\nHeight=4\r\nNbFiles=2\r\n");
    ASSERT_EQ(load(FONT_ANIMATED | FONT_SOURCE_PALETTE), 1);
    ASSERT_EQ(font.glyphs[static_cast<unsigned char>('a')]->count, 3);
    ASSERT_EQ(font.glyphs[static_cast<unsigned char>('b')]->count, 3);
    for (int f = 0; f < 3; ++f) {
        const wt_bitmap* a = font_glyph(&font, 'a', f);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->pixels[1 * 4 + f], 20 + f) << "frame " << f;
        EXPECT_EQ(a->palette[3 * 5 + 1], 250);
    }
    // The second line is cut from rows 4..7, which stay dark in every frame.
    EXPECT_EQ(font_glyph(&font, 'b', 2)->pixels[1 * 4 + 2], 0);
}

} // namespace
