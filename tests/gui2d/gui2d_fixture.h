// A temporary current directory for the bitmap tests, and small helpers.
#pragma once

#include "gui2d/wt_bit.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KWENDO_HEADLESS", "1", 1);
        setenv("KWENDO_UNATTENDED", "1", 1);
    }
    static std::vector<unsigned char> read_file(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
    }
    static void write_file(const std::string& name, const std::vector<unsigned char>& data) {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
    }
    // Runs a shell command; true when it exits 0.
    static bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

    kwtest::TempDir dir{"gui2d"};
};

// An 8-bit bitmap of w x h from a list of pixels (row by row).
inline wt_bitmap make_bitmap(int w, int h, const std::vector<unsigned char>& px) {
    wt_bitmap b{};
    wt_rect r{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    EXPECT_EQ(wt_bit_create(&b, &r), 1);
    for (size_t i = 0; i < px.size() && i < size_t(w * h); ++i)
        b.pixels[i] = px[i];
    return b;
}
