// The FLC writer against the game's player, and the intro movie: its size,
// length and kinds of frames, the palette entries it uses, and ffmpeg
// decoding it to the same frames as kwendo-inspect.
#include "gui2d/wt_movie.h"
#include "tools/content/movie/flc_writer.h"
#include "tools/content/movie/intro.h"
#include "tools/content/world/world.h"

#include "flic_agree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace content;

namespace {

uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
unsigned le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// The sub-chunk types of every frame chunk, in file order.
std::vector<std::vector<unsigned>> sub_chunk_types(const Bytes& f) {
    std::vector<std::vector<unsigned>> frames;
    for (size_t at = 128; at + 6 <= f.size();) {
        const uint32_t size = le32(f, at);
        if (size < 6) break;
        if (le16(f, at + 4) == 0xF1FA) {
            std::vector<unsigned> types;
            size_t sub = at + 16;
            for (unsigned k = 0; k < le16(f, at + 6) && sub + 6 <= f.size(); k++) {
                types.push_back(le16(f, sub + 4));
                sub += le32(f, sub);
            }
            frames.push_back(types);
        }
        at += size;
    }
    return frames;
}

// Decodes every frame with the player and checks pixels and palette.
void expect_player_shows(const Bytes& file, const std::vector<FlcFrame>& frames, int width) {
    wt_movie m;
    ASSERT_EQ(wt_movie_open_memory(&m, file.data(), file.size(), "movie"), 1);
    EXPECT_EQ(m.width, width);
    ASSERT_EQ(m.frame_count, frames.size());
    for (size_t f = 0; f < frames.size(); f++) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        EXPECT_EQ(wt_movie_next(&m, 1), 1);
        EXPECT_TRUE(std::equal(frames[f].px.begin(), frames[f].px.end(), m.frame));
        EXPECT_TRUE(std::equal(frames[f].pal.begin(), frames[f].pal.end(), m.palette));
    }
    wt_movie_close(&m);
}

} // namespace

TEST(FlcWriter, PlayerShowsEveryFrameAsWritten) {
    constexpr int W = 640, H = 40;
    Rng rng(5);
    std::vector<FlcFrame> frames(6);
    FlcFrame& f0 = frames[0];
    f0.px.resize(W * H);
    for (int i = 0; i < W * H; i++)
        f0.px[i] = static_cast<uint8_t>((i % W) / 7 + (i / W) * 3);
    for (int i = 0; i < 768; i++)
        f0.pal[i] = static_cast<uint8_t>(i * 7);
    // A new palette entry here and there, the same picture.
    frames[1] = f0;
    frames[1].pal[3 * 3] = 1;
    frames[1].pal[200 * 3 + 2] = 2;
    frames[1].pal[255 * 3] = 3;
    // A few changes far apart on one line, a stretch of equal words, lines left alone.
    frames[2] = frames[1];
    frames[2].px[10 * W + 2] = 99;
    frames[2].px[10 * W + 601] = 98;
    std::fill(frames[2].px.begin() + 20 * W + 100, frames[2].px.begin() + 20 * W + 400, 7);
    frames[2].px[(H - 1) * W + W - 1] = 5;
    // Noise everywhere, then the same picture again, then long runs.
    frames[3] = frames[2];
    for (auto& v : frames[3].px)
        v = static_cast<uint8_t>(rng.below(256));
    frames[4] = frames[3];
    frames[5] = frames[4];
    for (int y = 0; y < H; y++)
        std::fill(frames[5].px.begin() + y * W, frames[5].px.begin() + (y + 1) * W, y * 5);
    const Bytes file = flc_encode(W, H, 40, frames);
    expect_player_shows(file, frames, W);
    const auto types = sub_chunk_types(file);
    ASSERT_EQ(types.size(), 6u);
    EXPECT_EQ(types[0], (std::vector<unsigned>{4, 15}));
    EXPECT_EQ(types[1], (std::vector<unsigned>{4}));
    EXPECT_EQ(types[2], (std::vector<unsigned>{7}));
    EXPECT_TRUE(types[4].empty()) << "an unchanged frame carries nothing";
}

class IntroMovie : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const MapData map = make_showcase(make_object_types());
        const TextureSet tex = make_textures();
        frames_ = new std::vector<FlcFrame>(intro_frames(map, tex, game_palette()));
        file_ = new Bytes(intro_movie(map, tex, game_palette()));
    }
    static void TearDownTestSuite() {
        delete frames_;
        delete file_;
    }
    static inline std::vector<FlcFrame>* frames_ = nullptr;
    static inline Bytes* file_ = nullptr;
};

TEST_F(IntroMovie, IsATenSecondFlcOfPaletteByteRunAndDeltaFrames) {
    const Bytes& f = *file_;
    EXPECT_EQ(le16(f, 4), 0xAF12u);
    EXPECT_EQ(le16(f, 8), 320u);
    EXPECT_EQ(le16(f, 10), 240u);
    EXPECT_EQ(le32(f, 0), f.size());
    EXPECT_GE(le16(f, 6) * le32(f, 16), 10000u) << "frames x delay in ms";
    std::set<unsigned> kinds;
    for (const auto& frame : sub_chunk_types(f))
        kinds.insert(frame.begin(), frame.end());
    EXPECT_EQ(kinds, (std::set<unsigned>{4, 7, 15}));
    expect_player_shows(f, *frames_, 320);
}

TEST_F(IntroMovie, FadesInAndDrawsOnlyWithTheEntriesTheEndFadeReaches) {
    EXPECT_LE(*std::max_element(frames_->front().pal.begin(), frames_->front().pal.end()), 16);
    EXPECT_EQ(frames_->back().pal, game_palette());
    for (const FlcFrame& fr : *frames_)
        for (uint8_t v : fr.px)
            ASSERT_TRUE(v >= 10 && v <= 245) << int(v);
    // The flight moves: no two frames in a row are alike after the fade-in.
    for (size_t i = kIntroFadeFrames + 1; i < frames_->size(); i++)
        ASSERT_NE((*frames_)[i].px, (*frames_)[i - 1].px) << i;
}

TEST_F(IntroMovie, FfmpegDecodesTheSameFramesAsTheInspector) {
    const std::string inspect = KWENDO_BINARY_DIR "/bin/kwendo-inspect";
    if (!fs::exists(inspect)) GTEST_SKIP() << "kwendo-inspect is not built";
    if (!kwtest::have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path dir = fs::temp_directory_path() / ("kwendo_intro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path movie = dir / "INTRO.FLC";
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(file_->data()), static_cast<std::streamsize>(file_->size()));
    // A 256-level palette is taken as it is by both: no tolerance.
    const kwtest::FlicAgreement a = kwtest::flic_against_ffmpeg(inspect, movie.string(), dir, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(a.ok) << a.printed;
    EXPECT_EQ(a.printed, "size 320 240 frames 160 delay_ms 70\n");
    EXPECT_EQ(a.ours, kIntroFrames);
    EXPECT_EQ(a.theirs, kIntroFrames) << "no ring frame";
    EXPECT_EQ(a.differing, 0) << "first at frame " << a.first_differing;
}
