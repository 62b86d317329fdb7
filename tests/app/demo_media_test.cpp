// The movie entry's steps: frames at the movie's speed with the palette made
// the display palette, the fade to black after the last frame, the end of the
// movie, and the frame's colours through the colour maps; a demo list playing
// a movie entry through the seams.
#include "app/app_flags.h"
#include "app/demo_media.h"
#include "engine/lnd_test_support.h"
#include "gui2d/flic_build.h"
#include "gui2d/wt_pal.h"

#include <gtest/gtest.h>

#include <vector>

using flic::Bytes;

namespace {

uint32_t g_now = 0;
uint32_t test_clock() {
    return g_now;
}

// 4 x 2 pixels, 10 ms a frame: frame 1 sets every palette entry to
// (255, 255, 255 - i / 2) and fills with 7, frame 2 fills with 20.
Bytes two_frame_movie() {
    Bytes colours = {1, 0, 0, 0};
    for (int i = 0; i < 256; i++)
        colours.insert(colours.end(), {255, 255, static_cast<unsigned char>(255 - i / 2)});
    auto fill = [](unsigned char v) { return flic::sub(15, {1, 4, v, 1, 4, v}); };
    return flic::file(flic::header(flic::kFlc, 2, 4, 2, 10),
                      {flic::frame({flic::sub(4, colours), fill(7)}), flic::frame({fill(20)})});
}

class MovieStep : public ::testing::Test {
  protected:
    void SetUp() override {
        wt_movie_set_clock(test_clock);
        g_now = 1000;
        data = two_frame_movie();
        ASSERT_EQ(wt_movie_open_memory(&movie, data.data(), data.size(), "m.flc"), 1);
    }
    void TearDown() override {
        wt_movie_close(&movie);
        wt_movie_set_clock(nullptr);
    }
    std::vector<unsigned char> rgba() {
        std::vector<unsigned char> out(static_cast<size_t>(movie.pixel_count) * 4);
        movie_frame_to_rgba(&movie, out.data());
        return out;
    }
    Bytes data;
    wt_movie movie{};
};

} // namespace

TEST_F(MovieStep, PlaysAtTheMoviesSpeedFadesToBlackThenEnds) {
    EXPECT_EQ(movie_step(&movie, 1), 1);
    EXPECT_EQ(movie.frame_number, 1);
    EXPECT_EQ(movie.palette_changed, 0) << "taken over by the step";
    EXPECT_EQ(wt_pal_is_set(), 1);
    EXPECT_EQ(std::vector<unsigned char>(wt_pal_display(), wt_pal_display() + 768),
              std::vector<unsigned char>(movie.palette, movie.palette + 768));
    EXPECT_EQ(rgba()[0 * 4 + 2], 255 - 7 / 2);
    EXPECT_EQ(rgba()[3], 255) << "opaque";

    g_now = 1009;
    EXPECT_EQ(movie_step(&movie, 1), 1);
    EXPECT_EQ(movie.frame_number, 1) << "the movie's own speed is kept";
    g_now = 1010;
    EXPECT_EQ(movie_step(&movie, 1), 1);
    EXPECT_EQ(movie.frame_number, 2);
    EXPECT_EQ(rgba()[2], 255 - 20 / 2);

    // Every frame shown: a component of 255 needs 26 steps of 10 to reach 0.
    int fading = 0;
    while (movie_step(&movie, 1) == 1 && fading < 100) {
        if (fading == 0) {
            EXPECT_EQ(rgba()[0], 245) << "the maps follow the fade";
        }
        fading++;
    }
    EXPECT_EQ(fading, 26);
    for (int i = 0; i < 256; i++) {
        const bool faded = i >= 10 && i <= 245;
        EXPECT_EQ(wt_pal_display()[i * 3], faded ? 0 : 255) << i;
        EXPECT_EQ(movie.palette[i * 3 + 1], faded ? 0 : 255) << i;
    }
    EXPECT_EQ(std::vector<unsigned char>(movie.frame, movie.frame + 8), std::vector<unsigned char>(8, 0))
        << "the frame is cleared at the end";
}

TEST_F(MovieStep, NotPlayingEndsAtOnce) {
    EXPECT_EQ(movie_step(&movie, 1), 1);
    EXPECT_EQ(movie_step(&movie, 0), 0);
    EXPECT_EQ(movie.frame_number, 1);
    EXPECT_EQ(movie.frame[0], 0);
}

TEST(DemoMovie, EntriesThatCannotOpenAreRefused) {
    EXPECT_EQ(demo_movie_open("no such movie.flc"), 0);
    EXPECT_EQ(demo_movie_playing(), 0);
    EXPECT_EQ(demo_movie_step(), 0);
    EXPECT_EQ(demo_movie(), nullptr);
    EXPECT_EQ(demo_picture_open("no such picture.pcx"), 0);
    demo_picture_draw(nullptr, nullptr);
    demo_picture_close();
    demo_movie_close();
}

namespace {
uint32_t g_list_now = 5000;
uint32_t list_clock() {
    return g_list_now;
}
} // namespace

class DemoMediaList : public lndtest::EngineTest {
  protected:
    void TearDown() override {
        demo_list_free(list_);
        demo_list_set_hooks(nullptr);
        wt_movie_set_clock(nullptr);
        demo_movie_close();
        EngineTest::TearDown();
    }
    demo_list* list_ = nullptr;
};

TEST_F(DemoMediaList, AMovieEntryEndsWhenItsFadeIsDoneAndAMissingPictureIsSkipped) {
    const Bytes movie = two_frame_movie();
    lndtest::write_file("CLIP.FLC", std::string(movie.begin(), movie.end()));
    lndtest::write_file("demos.ini", "[Demos]\r\nNbDemos=2\r\n"
                                     "Demo_01=clip.flc\r\nType_01=3\r\nTime_01=100000\r\n"
                                     "Demo_02=none.pcx\r\nType_02=2\r\nTime_02=100000\r\n");
    wt_movie_set_clock(test_clock);
    demo_list_hooks hooks{};
    hooks.now = list_clock;
    list_ = demo_list_load("demos.ini", "Demos");
    ASSERT_NE(list_, nullptr);
    demo_media_fill_hooks(&hooks, list_);
    demo_list_set_hooks(&hooks);

    // The program's movie_playing flag holds the game's steps while the
    // movie is on the screen.
    movie_playing = 0;
    demo_list_step(list_); // opens the movie
    ASSERT_NE(demo_movie(), nullptr);
    EXPECT_EQ(demo_movie_playing(), 1);
    EXPECT_EQ(movie_playing, 1);
    // Two frames 10 ms apart, 26 fade steps, then the step that ends it.
    int steps = 0, flag_off = 0;
    for (; steps < 100 && demo_movie_playing(); steps++) {
        flag_off += movie_playing != 1;
        g_now += 10;
        demo_list_step(list_);
    }
    EXPECT_EQ(steps, 2 + 26 + 1);
    EXPECT_EQ(flag_off, 0);
    EXPECT_EQ(movie_playing, 0);
    // The next step closes it, passes over the picture that cannot be loaded
    // and opens the movie afresh.
    demo_list_step(list_);
    EXPECT_EQ(list_->current, 0);
    ASSERT_NE(demo_movie(), nullptr);
    EXPECT_EQ(demo_movie()->frame_number, 0);
    EXPECT_EQ(demo_movie_playing(), 1);
    EXPECT_EQ(movie_playing, 1);
    // Stopping the list (a mission starts) closes the movie and frees the steps.
    demo_list_set(list_, 0);
    EXPECT_EQ(demo_movie(), nullptr);
    EXPECT_EQ(movie_playing, 0);
}
