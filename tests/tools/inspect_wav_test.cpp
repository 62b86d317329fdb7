// kwendo-inspect wav against sox: WAV files written by sox and by ffmpeg in
// 8 and 16 bits, mono and stereo, at 11025, 22050 and 44100 Hz read to the
// same sample bytes as sox decodes them; refused files print the reader's
// message.
#include "test_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using kwtest::run;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks the shell whether the program is on the path; 0 from command -v means found.
bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class InspectWav : public ::testing::Test {
  protected:
    // Each test gets its own folder and works inside it, so relative names like ours.raw and
    // err.txt land there; old_ keeps the previous folder for TearDown.
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() / ("kwendo_inspect_wav_" + std::to_string(::getpid()) +
                                            "_" + std::to_string(counter++));
        fs::create_directories(dir_);
        old_ = fs::current_path();
        fs::current_path(dir_);
        inspect_ = (fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-inspect").string();
        ASSERT_TRUE(fs::exists(inspect_)) << "build kwendo-inspect first";
    }
    void TearDown() override {
        std::error_code ec;
        // The old folder is restored before dir_ is removed, so the process does not stay in a
        // deleted folder; the error_code overloads keep TearDown from throwing.
        fs::current_path(old_, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_, old_;
    std::string inspect_;
};

TEST_F(InspectWav, AgreesWithSoxOnFilesOfSoxAndFfmpeg) {
    if (!have("sox") || !have("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    int files = 0;
    // Two makers, two bit depths, two channel counts and three rates make the 24 files checked at
    // the end.
    for (const char* maker : {"sox", "ffmpeg"})
        for (int bits : {8, 16})
            for (int channels : {1, 2})
                for (int rate : {11025, 22050, 44100}) {
                    const std::string name = std::string(maker) + "_" + std::to_string(bits) + "_" +
                                             std::to_string(channels) + "_" + std::to_string(rate) +
                                             ".wav";
                    SCOPED_TRACE(name);
                    // sox options for a null input (-n) at the given rate, channel count and bit
                    // depth.
                    const std::string synth = "-n -r " + std::to_string(rate) + " -c " +
                                              std::to_string(channels) + " -b " +
                                              std::to_string(bits);
                    int status = -1;
                    if (std::string(maker) == "sox") {
                        run("sox " + synth + " " + name + " synth 0.3 sine 300-900 sine 440", &status);
                    } else {
                        // For ffmpeg, sox makes a source WAV and ffmpeg writes it again as
                        // unsigned 8-bit or signed 16-bit little-endian PCM.
                        run("sox " + synth + " -t wav src.wav synth 0.3 square 200 sine 500", &status);
                        ASSERT_EQ(status, 0);
                        run("ffmpeg -v error -y -i src.wav -fflags +bitexact -c:a " +
                                std::string(bits == 8 ? "pcm_u8" : "pcm_s16le") + " " + name,
                            &status);
                    }
                    ASSERT_EQ(status, 0);
                    const std::string printed =
                        run("'" + inspect_ + "' wav " + name + " --raw ours.raw", &status);
                    ASSERT_EQ(status, 0);
                    // These raw encodings are the WAV sample layouts, so sox's raw dump and the
                    // inspector's should be byte for byte the same.
                    const std::string enc = bits == 8 ? "-e unsigned -b 8" : "-e signed -b 16 -L";
                    run("sox " + name + " -t raw " + enc + " theirs.raw", &status);
                    ASSERT_EQ(status, 0);
                    const std::string ours = read_file("ours.raw"), theirs = read_file("theirs.raw");
                    // The byte count comes from sox's dump: 0.3 s of 16-bit stereo at 22050 Hz is
                    // 6615 frames of 4 bytes, 26460 bytes.
                    EXPECT_EQ(printed, "format 1 channels " + std::to_string(channels) + " rate " +
                                           std::to_string(rate) + " bits " + std::to_string(bits) +
                                           " bytes " + std::to_string(theirs.size()) + "\n");
                    // An empty dump from sox would make an equal comparison prove nothing.
                    ASSERT_FALSE(theirs.empty());
                    // EXPECT_TRUE is used, so a mismatch does not print kilobytes of sample bytes.
                    EXPECT_TRUE(ours == theirs);
                    files++;
                }
    EXPECT_EQ(files, 24);
}

TEST_F(InspectWav, RefusedFilePrintsTheReadersMessage) {
    {
        std::ofstream out("float.wav", std::ios::binary);
        // A 44-byte header whose format field is not plain PCM; the explicit length is needed
        // because the literal holds zero bytes that would otherwise end it early.
        std::string image("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x20\0data\0\0\0\0",
                          44);
        out << image;
    }
    int status = -1;
    // Only standard error goes to err.txt, and it must be exactly the file name, a colon and the
    // reader's message.
    run("'" + inspect_ + "' wav float.wav 2>err.txt", &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(read_file("err.txt"), "float.wav: This file is not in MicroSoft PCM format\n");
    run("'" + inspect_ + "' wav missing.wav 2>err.txt", &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(read_file("err.txt"), "missing.wav: Could not open wave file\n");
}

} // namespace
