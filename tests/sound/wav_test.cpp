// The WAV reader: accepted layouts, what is taken from the file, and the
// refusals with their codes and the file name as context.
#include "sound/wt_wav.h"
#include "sound_fixture.h"

#include <cstring>

using sndtest::Wav;

namespace {

class WavTest : public kwtest::ToolkitTest {
  protected:
    void SetUp() override {
        kwtest::ToolkitTest::SetUp();
        ASSERT_EQ(start_io(), 1);
    }
    void TearDown() override {
        // A successful read leaves its sample buffer in e.data, which is freed here.
        if (e.data) wt_mem_free(e.data);
        kwtest::ToolkitTest::TearDown();
    }
    int read(const std::string& image, const char* name = "snd\\t.wav") {
        kwtest::write_file("snd/t.wav", image);
        // Clearing the effect makes data start out null, so a refusal can be checked for leaving
        // it null and no field survives from an earlier read.
        std::memset(&e, 0, sizeof e);
        std::snprintf(e.name, sizeof e.name, "%s", name);
        return wt_wav_read(&e);
    }
    int code() { return wt_error_current_code(); }
    wt_snd_effect e{};
};

Wav chunked(const std::string& between) {
    Wav w;
    w.between = between;
    return w;
}

TEST_F(WavTest, RefusesEachBrokenLayoutWithItsCode) {
    struct Case {
        const char* what;
        std::string image;
        int code;
    };
    // The baseline is the default Wav: mono, 8 bits and 100 data bytes. Each broken case below
    // changes one part of it.
    std::string riff = sndtest::wav_image(Wav{});
    std::string not_riff = riff, not_wave = riff, fmt_later = riff;
    not_riff[0] = 'X';
    // Offset 8 holds "WAVE" and offset 12 holds "fmt ", after the 4-byte tag and size of the RIFF
    // header.
    not_wave[8] = 'X';
    fmt_later.replace(12, 4, "LIST");
    Wav float_tag;
    float_tag.tag = 3;
    std::string list = "LIST";
    // A LIST chunk with a size of 4 holding "INFO", placed between the format chunk and the data
    // chunk.
    sndtest::put32(list, 4);
    list += "INFO";
    std::string fact = "fact";
    sndtest::put32(fact, 4);
    sndtest::put32(fact, 100);
    const Case cases[] = {
        {"not RIFF", not_riff, 20},
        {"not WAVE", not_wave, 21},
        {"format chunk not first", fmt_later, 21},
        {"cut inside the header", riff.substr(0, 10), 21},
        {"empty file", "", 20},
        {"float samples", sndtest::wav_image(float_tag), 22},
        {"LIST chunk before data", sndtest::wav_image(chunked(list)), 23},
        {"fact chunk before data", sndtest::wav_image(chunked(fact)), 23},
        {"no data chunk", riff.substr(0, 36), 23},
    };
    // Every refusal must return 0, name the sound module, use the file name as context, leave data
    // null and close the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.image), 0);
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(wt_error_current_module(), wt_snd_module());
        EXPECT_STREQ(wt_error_context, "snd\\t.wav");
        EXPECT_EQ(e.data, nullptr);
        EXPECT_EQ(wt_io_open_count(), 0) << "the file must be closed";
    }
}

TEST_F(WavTest, MissingFileAndMissingEffect) {
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.name, sizeof e.name, "snd\\none.wav");
    EXPECT_EQ(wt_wav_read(&e), 0);
    // A missing file gives code 19 and a null effect gives code 3, apart from the 20 to 23 of the
    // layout refusals.
    EXPECT_EQ(code(), 19);
    EXPECT_EQ(wt_wav_read(nullptr), 0);
    EXPECT_EQ(code(), 3);
    EXPECT_STREQ(wt_error_message(wt_snd_module(), 23), "This file contains an invalid data chunk");
}

TEST_F(WavTest, TakesFormatAndSamplesUnconverted) {
    Wav stereo;
    stereo.channels = 2;
    stereo.bits = 16;
    stereo.rate = 44100;
    stereo.data = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    ASSERT_EQ(read(sndtest::wav_image(stereo)), 1);
    // The format fields are taken from the file as they are. With a 16-byte format chunk cb_size
    // stays 0, and the average rate is 44100 x 4 bytes.
    EXPECT_EQ(e.format.format_tag, 1);
    EXPECT_EQ(e.format.channels, 2);
    EXPECT_EQ(e.format.samples_per_sec, 44100u);
    EXPECT_EQ(e.format.avg_bytes_per_sec, 44100u * 4);
    EXPECT_EQ(e.format.block_align, 4);
    EXPECT_EQ(e.format.bits_per_sample, 16);
    EXPECT_EQ(e.format.cb_size, 0);
    ASSERT_EQ(e.size, 8u);
    EXPECT_EQ(std::memcmp(e.data, stereo.data.data(), 8), 0);
    EXPECT_EQ(wt_io_open_count(), 0);
}

TEST_F(WavTest, EighteenByteFormatChunkPutsDataAtThirtyEight) {
    Wav w;
    w.fmt_size = 18;
    w.data = "abc";
    std::string image = sndtest::wav_image(w);
    // An 18-byte format body moves the data tag to 12 + 8 + 18 = 38.
    ASSERT_EQ(image.substr(38, 4), "data");
    ASSERT_EQ(read(image), 1);
    ASSERT_EQ(e.size, 3u);
    EXPECT_EQ(std::memcmp(e.data, "abc", 3), 0);
}

TEST_F(WavTest, DataSizePastTheEndIsCutToTheBytesPresent) {
    // A claimed size beyond the file, up to 0xFFFFFFFF, is cut to the 3 bytes that are there.
    for (int64_t claimed : {int64_t{1000}, int64_t{0xFFFFFFFF}}) {
        Wav w;
        w.data = "xyz";
        w.data_size = claimed;
        ASSERT_EQ(read(sndtest::wav_image(w)), 1);
        ASSERT_EQ(e.size, 3u);
        EXPECT_EQ(std::memcmp(e.data, "xyz", 3), 0);
        // Freed on each round because read clears e and would lose the pointer. Setting it to null
        // keeps TearDown from freeing it again.
        wt_mem_free(e.data);
        e.data = nullptr;
    }
}

TEST_F(WavTest, ReadsAnArchiveMember) {
    const std::string image = sndtest::wav_image(Wav{});
    kwtest::write_file("RES.DAT", kwtest::make_archive({{"SND\\A.WAV", "", image, 0x21}}));
    // The file layer is restarted on the archive. The member is stored in upper case and is found
    // under a lower-case name.
    wt_io_file_deinit();
    ASSERT_EQ(start_io("RES.DAT"), 1);
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.name, sizeof e.name, "snd\\a.wav");
    ASSERT_EQ(wt_wav_read(&e), 1);
    // 100 is the size of the default Wav's data.
    EXPECT_EQ(e.size, 100u);
}

} // namespace
