// Keyboard vector: validation through the engine error log and the key table.
#include "engine/gen_mem.h"
#include "input/gen_keyboard.h"
#include "toolkit/wt_hooks.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Reads the whole error log; if the file is missing, the stream fails and the result is empty, so
// every find on it returns npos.
std::string error_log() {
    std::ifstream in("error.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gen_mem_reset_run();
        // Clears the close-request count so that the count checked after the calls before init
        // starts from zero in each test.
        wt_clear_close_requests();
    }
    void TearDown() override {
        gen_keyboard_free();
    }
    kwtest::TempDir dir_{"kbd"};
};

} // namespace

TEST_F(KeyboardTest, UseBeforeInitIsAnEngineError) {
    gen_keyboard_set(30, 1);
    EXPECT_EQ(gen_keyboard_get(30), 0);
    EXPECT_NE(error_log().find("Error: gen_keyboard hasnt been inited!\n"), std::string::npos);
    // Between them, the set and the get made before init are expected to raise two close requests.
    EXPECT_EQ(wt_close_requests(), 2);
}

TEST_F(KeyboardTest, SetAndGetWithinRange) {
    ASSERT_EQ(gen_keyboard_init(), 1);
    EXPECT_EQ(gen_keyboard_get(0), 0);
    gen_keyboard_set(42, 1);
    gen_keyboard_set(255, 0x85);
    EXPECT_EQ(gen_keyboard_get(42), 1);
    EXPECT_EQ(gen_keyboard_vector[255], 0x85);
    // In-range calls, including the bounds 0 and 255, write no error log at all.
    EXPECT_FALSE(std::filesystem::exists("error.txt"));

    // 256 and -1 lie just past each end of 0..255: each write is rejected, each read gives 0, and
    // each logs its value.
    for (int code : {256, -1}) {
        gen_keyboard_set(code, 1);
        EXPECT_EQ(gen_keyboard_get(code), 0);
        EXPECT_NE(error_log().find("Error: wrong keyboard value : " + std::to_string(code)),
                  std::string::npos);
    }
    // The rejected writes left entry 255 as it was.
    EXPECT_EQ(gen_keyboard_get(255), 0x85); // nothing changed
}

TEST_F(KeyboardTest, KeyMessageTable) {
    // Each pair holds a virtual-key code and the scan code expected for it; 0x70 is expected to
    // give 0.
    const std::pair<int, int> keys[] = {{'A', 30},  {'Q', 16},  {'Z', 44},  {'0', 11},  {'9', 10},
                                        {0x09, 15}, {0x1B, 1},  {0x21, 73}, {0x22, 81}, {0x23, 79},
                                        {0x24, 71}, {0x2D, 82}, {0x2E, 83}, {0x6B, 78}, {0x6D, 74},
                                        {0xBC, 52}, {0xBE, 51}, {0xC0, 41}, {0x70, 0}};
    // Streaming vk names the entry that failed.
    for (auto [vk, scan] : keys)
        EXPECT_EQ(gen_keyboard_scan_for_vk(vk), scan) << vk;
}
