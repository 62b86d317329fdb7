// Test fixture for the engine's data side: a temporary working folder
// (error.txt lands there), the engine started, and helpers to read
// the reports and to write files.
#pragma once

#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class EngineDataTest : public ::testing::Test {
  protected:
    kwtest::TempDir dir_{"engdata"};

    void SetUp() override {
        gen_mem_reset_run();
        lnd_init();
    }

    void TearDown() override {
        lnd_deinit();
    }

    // Everything reported to error.txt so far.
    static std::string reports() {
        std::ifstream in("error.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static int count_reports(const std::string& text) {
        const std::string all = reports();
        int n = 0;
        for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1))
            n++;
        return n;
    }
    // Empties error.txt; later reports of the run are appended to it.
    static void clear_reports() { std::ofstream("error.txt", std::ios::binary | std::ios::trunc); }
    static void write_file(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
};
