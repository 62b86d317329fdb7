// Helpers shared by the engine core, definition-file, bitmap and texture
// tests: a temporary working folder, the reports written to error.txt, the
// run-time exits taken, and a small PCX writer.
#pragma once

#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "toolkit/wt_hooks.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lndtest {

namespace fs = std::filesystem;

// A fresh folder that is the current directory while the object lives.
using TempDir = kwtest::TempDir;

inline std::vector<std::pair<int, std::string>>& exits() {
    static std::vector<std::pair<int, std::string>> list;
    return list;
}

inline void record_exit(int code, const char* text) {
    exits().emplace_back(code, text ? text : "");
}

// The texts of the reports in error.txt of the current folder ("Error: " removed).
inline std::vector<std::string> reports() {
    std::vector<std::string> out;
    std::ifstream in("error.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Error: ", 0) == 0) out.push_back(line.substr(7));
    return out;
}

inline int count_reports(const std::string& text) {
    int n = 0;
    for (const std::string& r : reports())
        if (r == text) n++;
    return n;
}

// Starts every test in its own folder, with a fresh error log, run-time exits
// recorded instead of taken, and the engine started.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gen_mem_reset_run();
        exits().clear();
        wt_set_runtime_exit(record_exit);
        lnd_init();
        std::remove("error.txt");
        gen_mem_reset_run();
    }
    void TearDown() override {
        lnd_deinit();
        wt_set_runtime_exit(nullptr);
    }
    // Forgets the reports made so far.
    void clear_reports() {
        std::remove("error.txt");
        gen_mem_reset_run();
    }
    TempDir dir_;
};

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// Encodes an 8-bit, one-plane, run-length PCX with `bytes_per_line` bytes
// per line (padding bytes 0) and the 256-colour palette (r, g, b triples).
inline std::string make_pcx(int width, int height, const std::vector<unsigned char>& pixels,
                            const std::vector<unsigned char>& palette, int bytes_per_line = 0) {
    if (bytes_per_line == 0) bytes_per_line = width + (width & 1);
    std::string out(128, '\0');
    auto put16 = [&](int at, int v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char((v >> 8) & 0xFF);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, width - 1);
    put16(10, height - 1);
    out[65] = 1;
    put16(66, bytes_per_line);
    put16(68, 1);
    for (int y = 0; y < height; y++) {
        std::vector<unsigned char> line(bytes_per_line, 0);
        for (int x = 0; x < width; x++)
            line[x] = pixels[size_t(y) * width + x];
        for (int x = 0; x < bytes_per_line;) {
            int run = 1;
            while (x + run < bytes_per_line && run < 63 && line[x + run] == line[x])
                run++;
            if (run > 1 || line[x] >= 192) out += char(0xC0 | run);
            out += char(line[x]);
            x += run;
        }
    }
    out += char(12);
    std::string pal(768, '\0');
    for (size_t i = 0; i < palette.size() && i < 768; i++)
        pal[i] = char(palette[i]);
    return out + pal;
}

// A picture of one colour index with a palette where index i is (i, 255 - i, i / 2).
inline std::string make_plain_pcx(int width, int height, unsigned char index = 1) {
    std::vector<unsigned char> palette(768);
    for (int i = 0; i < 256; i++) {
        palette[i * 3] = (unsigned char)i;
        palette[i * 3 + 1] = (unsigned char)(255 - i);
        palette[i * 3 + 2] = (unsigned char)(i / 2);
    }
    return make_pcx(width, height, std::vector<unsigned char>(size_t(width) * height, index),
                    palette);
}

} // namespace lndtest
