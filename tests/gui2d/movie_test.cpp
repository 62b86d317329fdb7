// The FLIC player: header fields and speed, each kind of sub-chunk, the
// movie's clock, the restart after the last frame, and damaged files.
#include "flic_build.h"
#include "gui2d_fixture.h"

#include "gui2d/wt_movie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using flic::Bytes;

namespace {

// Only the MovieClock fixture installs this clock; the other tests ask for frames with now = 1,
// which does not wait.
uint32_t g_now = 0;
uint32_t test_clock() {
    return g_now;
}

// Opens the bytes in place, and the destructor closes even after a failed open, so a refused case
// can still check frame and file_image. pixels() copies the current width x height picture.
struct Movie {
    wt_movie m{};
    bool ok = false;
    explicit Movie(const Bytes& data) {
        ok = wt_movie_open_memory(&m, data.data(), data.size(), "test.flc") == 1;
    }
    ~Movie() { wt_movie_close(&m); }
    Bytes pixels() const { return Bytes(m.frame, m.frame + m.pixel_count); }
};

// A byte-run frame filling every one of h lines of 8 pixels with value v.
Bytes fill_8(int h, unsigned char v) {
    Bytes run;
    for (int y = 0; y < h; y++) {
        // Each line is one packet: a positive count of 8 repeats the next byte eight times.
        run.push_back(1);
        run.push_back(8);
        run.push_back(v);
    }
    return flic::sub(15, run);
}

// Joins the rows of a frame into one byte string, for comparing with pixels().
Bytes rows(std::initializer_list<Bytes> lines) {
    Bytes all;
    for (const Bytes& l : lines)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

class MovieClock : public ::testing::Test {
  protected:
    void SetUp() override { wt_movie_set_clock(test_clock); }
    void TearDown() override { wt_movie_set_clock(nullptr); }
};

} // namespace

TEST(MovieHeader, SizeCountKindAndDelay) {
    struct Case {
        const char* what;
        unsigned magic;
        uint32_t speed;
        uint16_t kind;
        int32_t delay;
    };
    // FLI speed counts 1/70 s and becomes truncated milliseconds: 5 x 1000 / 70 = 71, and 0 is
    // taken as 1, giving 14. FLC speed is already in milliseconds, but only its low 16 bits count,
    // so 0x10028 gives 0x28 = 40.
    const Case cases[] = {
        {"FLI speed in 1/70 s", flic::kFli, 5, WT_MOVIE_FLI, 71},
        {"FLI speed 0 counts as 1", flic::kFli, 0, WT_MOVIE_FLI, 14},
        {"FLC speed in ms", flic::kFlc, 40, WT_MOVIE_FLC, 40},
        {"FLC speed 0 counts as 1", flic::kFlc, 0, WT_MOVIE_FLC, 1},
        {"FLC keeps the low 16 bits", flic::kFlc, 0x10028, WT_MOVIE_FLC, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A header of 3 frames of 8 x 4 and no chunks; opening reads only the header, so
        // frame_number stays 0.
        Movie mv(flic::file(flic::header(c.magic, 3, 8, 4, c.speed), {}));
        ASSERT_TRUE(mv.ok);
        EXPECT_EQ(mv.m.kind, c.kind);
        EXPECT_EQ(mv.m.delay, c.delay);
        EXPECT_EQ(mv.m.width, 8);
        EXPECT_EQ(mv.m.height, 4);
        EXPECT_EQ(mv.m.pixel_count, 32);
        EXPECT_EQ(mv.m.frame_count, 3);
        EXPECT_EQ(mv.m.frame_number, 0);
        EXPECT_STREQ(mv.m.name, "test.flc");
    }
}

TEST(MovieHeader, RefusesWhatCannotBeAMovie) {
    Bytes good = flic::file(flic::header(flic::kFlc, 1, 8, 4, 10), {});
    Bytes wrong_magic = good, no_width = good, too_big = good;
    // Each copy changes a single part of a valid header: byte 5 for the magic, bytes 8 and 9 for
    // the width, and bytes 8 to 11 for both sizes.
    wrong_magic[5] = 0xAE;
    no_width[8] = no_width[9] = 0;
    for (int i = 8; i < 12; i++)
        too_big[i] = 0xFF; // 65535 x 65535 pixels do not fit the pixel count
    // The first 100 bytes only, which cut the file inside its header.
    Bytes short_file(good.begin(), good.begin() + 100);
    for (const Bytes* b : {&wrong_magic, &no_width, &too_big, &short_file}) {
        Movie mv(*b);
        // A refused file leaves neither a frame buffer nor a file image behind.
        EXPECT_FALSE(mv.ok);
        EXPECT_EQ(mv.m.frame, nullptr);
        EXPECT_EQ(mv.m.file_image, nullptr);
    }
}

TEST_F(TempDir, MovieOpensFilesThroughTheFileLayerInModes1And2) {
    // The file is written in upper case and opened in mixed case, so the file layer matches names
    // in any letter case.
    write_file("MOVIE.FLC", flic::file(flic::header(flic::kFlc, 1, 8, 4, 10),
                                       {flic::frame({fill_8(4, 3)})}));
    for (int mode : {0, 1, 2, 3}) {
        wt_movie m;
        const int ok = wt_movie_open(&m, "Movie.flc", mode);
        // Only modes 1 and 2 open; modes 0 and 3 are refused.
        EXPECT_EQ(ok, mode == 1 || mode == 2 ? 1 : 0) << mode;
        if (!ok) continue;
        EXPECT_EQ(wt_movie_next(&m, 1), 1);
        // The single frame fills every pixel with 3, so the last one, at index 31, shows the frame
        // was decoded.
        EXPECT_EQ(m.frame[31], 3);
        wt_movie_close(&m);
    }
    wt_movie m;
    EXPECT_EQ(wt_movie_open(&m, "missing.flc", 2), 0);
}

TEST(MovieChunks, PalettesOfBothDepths) {
    // Type 4 packets: a count of two, then skip 0 and one triple for entry 0, then skip 2 and one
    // triple. The first packet ended at entry 1, so the second lands on entry 3.
    Bytes c256 = {2, 0, 0, 1, 10, 20, 30, 2, 1, 40, 50, 60};
    // Type 11 values run from 0 to 63 and are multiplied by 4, so 63 becomes 252 and 1 becomes 4.
    Bytes c64 = {1, 0, 0, 0}; // one packet of 256 entries
    for (int i = 0; i < 256 * 3; i++)
        c64.push_back(i % 3 == 0 ? 63 : 1);
    // A packet that starts at entry 250 and runs ten entries past the end.
    Bytes past_end = {1, 0, 250, 10};
    for (int i = 0; i < 30; i++)
        past_end.push_back(7);
    // Three frames that hold only palette data, one per case.
    Movie mv(flic::file(flic::header(flic::kFli, 3, 8, 4, 1),
                        {flic::frame({flic::sub(11, c64)}), flic::frame({flic::sub(4, c256)}),
                         flic::frame({flic::sub(4, past_end)})}));
    ASSERT_TRUE(mv.ok);
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.m.palette_changed, 1);
    EXPECT_EQ(mv.m.palette[0], 252);
    EXPECT_EQ(mv.m.palette[1], 4);
    EXPECT_EQ(mv.m.palette[765], 252);
    EXPECT_EQ(mv.pixels(), Bytes(32, 0)) << "the frame starts black";
    // The flag is cleared by hand so the next frame can be seen setting it again.
    mv.m.palette_changed = 0;
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.m.palette_changed, 1);
    // Entries 1 and 2 were skipped and keep the type 11 colours 252, 4, 4.
    EXPECT_EQ(Bytes(mv.m.palette, mv.m.palette + 12), (Bytes{10, 20, 30, 252, 4, 4, 252, 4, 4, 40, 50, 60}));
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    // Only entries 250 to 255 are written; the ten triples that run past 255 are dropped, and
    // entry 249 is untouched.
    EXPECT_EQ(mv.m.palette[249 * 3], 252);
    EXPECT_EQ(mv.m.palette[250 * 3], 7);
    EXPECT_EQ(mv.m.palette[255 * 3 + 2], 7);
}

TEST(MovieChunks, ByteRunByteDeltaBlackAndLiteral) {
    // First line: two packets. 0xFD is -3 and copies the three bytes 2, 3, 4, then a count of 5
    // repeats 6 five times.
    const Bytes run = rows({{2, 0xFD, 2, 3, 4, 5, 6}, {1, 8, 1}, {1, 8, 1}, {1, 8, 1}});
    // From line 1, two lines: skip 1, copy 3 4; skip 1, repeat 5 three times; then no packets.
    const Bytes delta = {1, 0, 2, 0, 2, 1, 2, 3, 4, 1, 0xFD, 5, 0};
    Bytes literal;
    for (int i = 0; i < 32; i++)
        literal.push_back(static_cast<unsigned char>(100 + i));
    Movie mv(flic::file(flic::header(flic::kFli, 3, 8, 4, 1),
                        {flic::frame({flic::sub(15, run)}), flic::frame({flic::sub(12, delta)}),
                         flic::frame({flic::sub(16, literal), flic::sub(13, {})})}));
    ASSERT_TRUE(mv.ok);
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    const Bytes first = rows({{2, 3, 4, 6, 6, 6, 6, 6}, Bytes(8, 1), Bytes(8, 1), Bytes(8, 1)});
    EXPECT_EQ(mv.pixels(), first);
    // A frame with picture data only leaves palette_changed at 0.
    EXPECT_EQ(mv.m.palette_changed, 0);
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.pixels(), rows({{2, 3, 4, 6, 6, 6, 6, 6}, {1, 3, 4, 1, 5, 5, 5, 1}, Bytes(8, 1),
                                 Bytes(8, 1)}));
    // Sub-chunks apply in order: the literal picture, then black over it.
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.pixels(), Bytes(32, 0));
}

TEST(MovieChunks, WordDeltaSkipsLinesSetsTheLastPixelAndCountsEmptyLines) {
    // The first word counts only the lines that carry packets. The skip word and the last-pixel
    // word are not counted, while a line with zero packets is.
    const Bytes delta = {
        3,    0,          // three lines
        0xFF, 0xFF,       // skip one line
        0x09, 0x80,       // last pixel of line 1 is 9
        1,    0,          // line 1: one packet
        2,    1,    5, 6, // skip 2, copy one word
        0,    0,          // line 2: no packets, still a line
        1,    0,          // line 3: one packet
        0,    0xFE, 7, 8, // repeat one word twice
    };
    Movie mv(flic::file(flic::header(flic::kFlc, 2, 8, 4, 1),
                        {flic::frame({fill_8(4, 1)}), flic::frame({flic::sub(7, delta)})}));
    ASSERT_TRUE(mv.ok);
    // The first call lays down the all-1 picture that the delta changes.
    wt_movie_next(&mv.m, 1);
    ASSERT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.pixels(), rows({Bytes(8, 1), {1, 1, 5, 6, 1, 1, 1, 9}, Bytes(8, 1),
                                 {7, 8, 7, 8, 1, 1, 1, 1}}));
}

TEST_F(MovieClock, FramesComeAtTheMoviesSpeedUnlessAskedNow) {
    // FLI speed 5 gives a 71 ms delay between frames.
    Movie mv(flic::file(flic::header(flic::kFli, 10, 8, 4, 5),
                        {flic::frame({}), flic::frame({}), flic::frame({}), flic::frame({}),
                         flic::frame({}), flic::frame({})}));
    ASSERT_TRUE(mv.ok);
    g_now = 1000;
    EXPECT_EQ(wt_movie_next(&mv.m, 0), 1) << "the first frame does not wait";
    g_now = 1070;
    // 70 ms after the first frame is one short of the delay, so no frame is decoded and the count
    // stays at 1.
    EXPECT_EQ(wt_movie_next(&mv.m, 0), 0);
    EXPECT_EQ(mv.m.frame_number, 1);
    g_now = 1071;
    EXPECT_EQ(wt_movie_next(&mv.m, 0), 1);
    EXPECT_EQ(wt_movie_next(&mv.m, 1), 1) << "now = 1 does not wait";
    EXPECT_EQ(mv.m.frame_number, 3);
    EXPECT_EQ(mv.m.last_time, 1071u);
    // The millisecond clock wraps around to 0 after 49 days.
    g_now = 0xFFFFFFF0u;
    // The elapsed time is counted modulo 2^32: from 0xFFFFFFF0 to 0x36 is 16 + 54 = 70 ms, still
    // short, and 0x37 reaches 71.
    wt_movie_next(&mv.m, 1);
    g_now = 0x36;
    EXPECT_EQ(wt_movie_next(&mv.m, 0), 0);
    g_now = 0x37;
    EXPECT_EQ(wt_movie_next(&mv.m, 0), 1);
}

TEST(MovieRestart, AfterTheLastFrameTheFirstIsDecodedAgainAndTheRingFrameIsNot) {
    const Bytes delta = {0, 0, 1, 0, 1, 3, 0xFF, 9};
    // The header says 2 frames; the 0xF100 chunk comes before the first frame and the black frame
    // after the second.
    Movie mv(flic::file(flic::header(flic::kFli, 2, 8, 4, 1),
                        {flic::chunk(0xF100, {1, 2, 3, 4}), flic::frame({fill_8(4, 1)}),
                         flic::frame({flic::sub(12, delta)}), flic::frame({flic::sub(13, {})})}));
    ASSERT_TRUE(mv.ok);
    const Bytes first(32, 1);
    Bytes second = first;
    second[3] = 9;
    // After frame 2 the next call goes back to frame 1 and decodes it again, and the black third
    // frame is never shown, so both rounds give the same pictures.
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(wt_movie_next(&mv.m, 1), 1);
        EXPECT_EQ(mv.m.frame_number, 1);
        EXPECT_EQ(mv.pixels(), first) << round;
        EXPECT_EQ(wt_movie_next(&mv.m, 1), 1);
        EXPECT_EQ(mv.m.frame_number, 2);
        EXPECT_EQ(mv.pixels(), second) << round;
    }
    // Rewind resets the count and clear blacks the picture, so the next picture can only come from
    // decoding the file again.
    wt_movie_rewind(&mv.m);
    EXPECT_EQ(mv.m.frame_number, 0);
    wt_movie_clear(&mv.m);
    EXPECT_EQ(mv.pixels(), Bytes(32, 0));
    EXPECT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.pixels(), first) << "rewind starts at the prefix chunk again";
}

TEST(MovieRestart, AChunkOfAnotherKindTakesATurnWithoutAFrame) {
    Movie mv(flic::file(flic::header(flic::kFlc, 2, 8, 4, 1),
                        {flic::chunk(0x1234, {0, 0, 0, 0}), flic::frame({fill_8(4, 4)})}));
    ASSERT_TRUE(mv.ok);
    // The unknown chunk uses up a call and raises frame_number, but it returns 0 and leaves the
    // picture black.
    EXPECT_EQ(wt_movie_next(&mv.m, 1), 0);
    EXPECT_EQ(mv.m.frame_number, 1);
    EXPECT_EQ(mv.pixels(), Bytes(32, 0));
    EXPECT_EQ(wt_movie_next(&mv.m, 1), 1);
    EXPECT_EQ(mv.pixels(), Bytes(32, 4));
}

// Damaged files: packets and counts that run past lines, the frame, the
// sub-chunk, the frame chunk or the file. The decoder keeps what fits
// (checked where the result is defined) and never reads or writes outside;
// the sanitizer build checks the latter.
TEST(MovieDamage, PacketsAndSizesRunningPastTheirBounds) {
    // Each count of 127 is clipped to the 8 pixels of a line, so the last pixel still gets 5.
    Bytes long_run; // every line repeats 127 pixels of 5 into an 8 x 4 frame
    for (int y = 0; y < 4; y++)
        long_run.insert(long_run.end(), {1, 127, 5});
    Bytes sub_too_long = flic::sub(15, {1, 8, 6});
    sub_too_long[0] = 200; // claims more than the frame chunk holds
    Bytes frame_too_long = flic::frame({flic::sub(16, Bytes(40, 2))});
    frame_too_long[1] = 0x10; // the frame chunk runs past the file
    struct Case {
        const char* what;
        Bytes chunk;
        int last_pixel; // -1: not checked
    };
    // 0x80 is -128, a literal with no bytes after it. 0xC000 and 0xFFF0 are negative skips of
    // 16384 and 16 lines. 0xFFFD skips 3 lines to the last line, where 0x81 (-127) repeats the
    // word 3, 3 across it. A copy of 100 has one byte left, 8, which lands on pixel 31. A size-0
    // sub-chunk or chunk keeps the fill after it from landing, while a frame chunk running past
    // the file still gives its literal 2.
    const Case cases[] = {
        {"byte run past the frame", flic::frame({flic::sub(15, long_run)}), 5},
        {"byte run cut short", flic::frame({flic::sub(15, {1, 0x80})}), -1},
        {"byte delta below the last line", flic::frame({flic::sub(12, {3, 0, 9, 0, 1, 7, 127, 1})}), -1},
        {"byte delta copy past the frame", flic::frame({flic::sub(12, {3, 0, 1, 0, 1, 7, 100, 8})}), 8},
        {"word delta skip past the frame", flic::frame({flic::sub(7, {2, 0, 0x00, 0xC0, 1, 0, 0, 1, 1, 1})}), -1},
        {"word delta repeat past the frame", flic::frame({flic::sub(7, {1, 0, 0xFD, 0xFF, 1, 0, 0, 0x81, 3, 3})}), 3},
        {"word delta last pixel on a skipped-away line", flic::frame({flic::sub(7, {1, 0, 0xF0, 0xFF, 0x05, 0x80})}), -1},
        {"colour triples cut short", flic::frame({flic::sub(4, {1, 0, 0, 0, 1, 2})}), -1},
        {"sub-chunk larger than its frame", flic::frame({sub_too_long, flic::sub(13, {})}), -1},
        {"sub-chunk of size 0", flic::frame({Bytes{0, 0, 0, 0, 15, 0}, fill_8(4, 1)}), 0},
        {"frame chunk past the file", frame_too_long, 2},
        {"chunk of size 0", Bytes{0, 0, 0, 0, 0xFA, 0xF1}, 0},
        {"half a chunk header", Bytes{9, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Movie mv(flic::file(flic::header(flic::kFlc, 3, 8, 4, 1), {c.chunk}));
        ASSERT_TRUE(mv.ok);
        // Four calls, one more than the header's three frames, also run the restart over the
        // damaged data.
        for (int i = 0; i < 4; i++)
            wt_movie_next(&mv.m, 1);
        if (c.last_pixel >= 0) {
            EXPECT_EQ(mv.m.frame[31], c.last_pixel);
        }
    }
}
