/*
 * Loads a module through the toolkit file layer. The fixture creates a temporary directory with a
 * Music folder, starts file I/O before each test and stops it afterwards. The test writes a built
 * S3M image there and loads it by a data name. It then checks the song, a failed load, that no
 * file stays open, and that the pool empties once the song is released.
 */
#include "music/mus_load.h"
#include "music/mus_pool.h"
#include "s3m_build.h"
#include "toolkit/wt_io.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class MusicFile : public testing::Test {
  protected:
    kwtest::TempDir temp{"music"};
    std::filesystem::path dir = temp.path();
    WT_IO_CONFIG io{0, nullptr, nullptr};
    void SetUp() override {
        std::filesystem::create_directories(dir / "Music");
        wt_io_file_init(&io);
    }
    // Deinit runs in TearDown, so file I/O is shut down even when an ASSERT ends the test early.
    void TearDown() override { wt_io_file_deinit(); }
};

TEST_F(MusicFile, LoadsThroughTheFileLayer) {
    s3m::Module m;
    m.samples.push_back(s3m::loop_sample());
    m.patterns[0].push_back({0, 0, 0x40, 1});
    std::vector<uint8_t> img = s3m::build(m);
    std::ofstream(dir / "Music" / "Song.s3m", std::ios::binary)
        .write(reinterpret_cast<const char*>(img.data()), img.size());

    mus_pool* pool = mus_pool_create();
    mus_song* s = mus_load_file("MUSIC\\song.S3M", 2, pool); // data names: any case, backslashes
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instrument_count, 1);
    EXPECT_EQ(s->patterns[0].count[0], 1);
    // A name with no file behind it gives null rather than an empty song.
    EXPECT_EQ(mus_load_file("MUSIC\\missing.s3m", 2, pool), nullptr);
    // Counts both the successful and the failed load, so neither may leave its file handle open.
    EXPECT_EQ(wt_io_open_count(), 0);
    mus_release_song(s, pool);
    EXPECT_EQ(mus_pool_destroy(pool), 1); // the file image was freed too
}

} // namespace
