// Demo files: the byte layout written, the round trip through a file, damaged
// images refused without touching the tables, and saving a recording.
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game_state.h"
#include "engine/lnd_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test gets the engine test setup plus demo tables made before it and freed after it, so
// player_movement_table and rand_table exist.
class DemoFileTest : public lndtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(demo_tables_init(), 1);
    }
    void TearDown() override {
        demo_tables_free();
        EngineTest::TearDown();
    }
    // The whole file is read as bytes; a missing file yields an empty vector.
    static std::vector<uint8_t> slurp(const char* name) {
        std::ifstream f(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
};

// The layout is three little-endian 32-bit values (level 7, key count 2, random count 2), then one
// byte per key, then four bytes per random value, so -2 is FE FF FF FF; entry 2 lies past the key
// count and is not written.
TEST_F(DemoFileTest, WritesLittleEndianFieldsAndReadsThemBack) {
    player_movement_table[0] = 0x05;
    player_movement_table[1] = 0x90;
    player_movement_table[2] = 0x77; // past the saved count
    rand_table[0] = 0x01020304;
    rand_table[1] = -2;
    ASSERT_EQ(demo_file_write("demo7.dat", 7, 2, 2), 1);
    const std::vector<uint8_t> expected = {7,    0,    0,    0,    2,    0,    0,    0,    2,   0,
                                           0,    0,    0x05, 0x90, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF,
                                           0xFF, 0xFF};
    EXPECT_EQ(slurp("demo7.dat"), expected);

    // The tables are cleared so that the values checked below can only come from the read.
    std::memset(player_movement_table, 0, DEMO_MOVEMENT_STEPS);
    std::memset(rand_table, 0, sizeof(int32_t) * DEMO_RAND_VALUES);
    int level = -1, steps = -1, values = -1;
    char why[200] = "";
    // The upper-case name is expected to find the lower-case file written above.
    ASSERT_EQ(demo_file_read("DEMO7.DAT", &level, &steps, &values, why, sizeof why), 1) << why;
    EXPECT_EQ(level, 7);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(values, 2);
    EXPECT_EQ(player_movement_table[1], 0x90);
    EXPECT_EQ(rand_table[0], 0x01020304);
    EXPECT_EQ(rand_table[1], -2);
}

// Every entry of both tables is filled; the key values i * 7 wrap around within an unsigned char.
TEST_F(DemoFileTest, FullTablesRoundTrip) {
    for (int i = 0; i < DEMO_MOVEMENT_STEPS; i++)
        player_movement_table[i] = static_cast<unsigned char>(i * 7);
    for (int i = 0; i < DEMO_RAND_VALUES; i++)
        rand_table[i] = i * 31 - 5;
    ASSERT_EQ(demo_file_write("full.dat", 29, DEMO_MOVEMENT_STEPS, DEMO_RAND_VALUES), 1);
    std::memset(player_movement_table, 0, DEMO_MOVEMENT_STEPS);
    int level, steps, values;
    ASSERT_EQ(demo_file_read("full.dat", &level, &steps, &values, nullptr, 0), 1);
    EXPECT_EQ(steps, DEMO_MOVEMENT_STEPS);
    EXPECT_EQ(values, DEMO_RAND_VALUES);
    EXPECT_EQ(player_movement_table[DEMO_MOVEMENT_STEPS - 1],
              static_cast<unsigned char>((DEMO_MOVEMENT_STEPS - 1) * 7));
    EXPECT_EQ(rand_table[DEMO_RAND_VALUES - 1], (DEMO_RAND_VALUES - 1) * 31 - 5);
    // Counts beyond the tables are refused by the writer too.
    EXPECT_EQ(demo_file_write("over.dat", 1, DEMO_MOVEMENT_STEPS + 1, 0), 0);
    // A negative random count is refused just like one past the table.
    EXPECT_EQ(demo_file_write("over.dat", 1, 0, -1), 0);
}

TEST_F(DemoFileTest, DamagedImagesAreRefusedAndLeaveTheTablesAlone) {
    // image builds the three-value header followed by body bytes of 0xAB, so the body length alone
    // decides whether the size matches the counts.
    auto image = [](int32_t level, int32_t m, int32_t r, size_t body) {
        std::vector<uint8_t> b;
        for (int32_t v : {level, m, r})
            for (int i = 0; i < 4; i++)
                b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        b.resize(b.size() + body, 0xAB);
        return b;
    };
    // A valid image is 12 + keys + 4 * randoms bytes: for 10 keys and 3 randoms that is 34, so 33
    // and 35 bytes are both refused.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(11, 0)},
        {"negative key count", image(1, -1, 0, 0)},
        {"key count past the table", image(1, DEMO_MOVEMENT_STEPS + 1, 0, DEMO_MOVEMENT_STEPS + 1)},
        {"negative random count", image(1, 0, -5, 0)},
        {"random count past the table", image(1, 0, DEMO_RAND_VALUES + 1, 4 * (DEMO_RAND_VALUES + 1))},
        {"huge counts that overflow a size", image(1, 0x7FFFFFFF, 0x7FFFFFFF, 16)},
        {"one byte short", image(1, 10, 3, 10 + 12 - 1)},
        {"one byte too many", image(1, 10, 3, 10 + 12 + 1)},
    };
    // Sentinel values a refused image must leave in place; each case also expects level to stay -7
    // and a reason to be written.
    player_movement_table[0] = 0x11;
    rand_table[0] = 4242;
    for (const auto& c : cases) {
        int level = -7, steps = -7, values = -7;
        char why[200] = "";
        EXPECT_EQ(demo_image_read(c.data.data(), c.data.size(), &level, &steps, &values, why,
                                  sizeof why),
                  0)
            << c.what;
        EXPECT_NE(why[0], '\0') << c.what;
        EXPECT_EQ(level, -7) << c.what;
        EXPECT_EQ(player_movement_table[0], 0x11) << c.what;
        EXPECT_EQ(rand_table[0], 4242) << c.what;
    }
    // The smallest sound image: a level and no steps at all.
    const std::vector<uint8_t> empty = image(3, 0, 0, 0);
    int level, steps, values;
    // A null reason buffer with size 0 is accepted on success.
    EXPECT_EQ(demo_image_read(empty.data(), empty.size(), &level, &steps, &values, nullptr, 0), 1);
    EXPECT_EQ(level, 3);
    char why[64];
    // A file that cannot be opened reports the reason "cant open file".
    EXPECT_EQ(demo_file_read("missing.dat", &level, &steps, &values, why, sizeof why), 0);
    EXPECT_STREQ(why, "cant open file");
}

// With no recording running, saving returns 0 and creates no file.
TEST_F(DemoFileTest, SavingWritesTheRecordingOnlyWhileRecording) {
    current_level = 2;
    EXPECT_EQ(demo_saving_stop_and_save("none.dat"), 0);
    EXPECT_FALSE(std::ifstream("none.dat").good());

    demo_recording_start();
    for (int step = 0; step < 5; step++) {
        // Each step takes one random value and one key, so five steps give 12 + 5 + 4 * 5 = 37
        // bytes.
        game_random();
        get_next_key();
    }
    ASSERT_EQ(demo_saving_stop_and_save("demo2.dat"), 1);
    EXPECT_EQ(demo_recording, 0);
    std::vector<uint8_t> data = slurp("demo2.dat");
    ASSERT_EQ(data.size(), 12u + 5 + 4 * 5);
    // Only the low byte of each little-endian header value is checked: level 2, 5 keys, 5 random
    // values.
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[4], 5);
    EXPECT_EQ(data[8], 5);
    // Saved once: a second call has nothing to save.
    EXPECT_EQ(demo_saving_stop_and_save("demo2b.dat"), 0);

    // A recording that filled the key table stopped by itself and is still saved whole.
    demo_recording_start();
    // Three keys past the table end the recording by itself; with no random values taken, the file
    // is the 12-byte header plus one byte per table entry.
    for (int step = 0; step < DEMO_MOVEMENT_STEPS + 3; step++)
        get_next_key();
    EXPECT_EQ(demo_recording, 0);
    ASSERT_EQ(demo_saving_stop_and_save("long.dat"), 1);
    EXPECT_EQ(slurp("long.dat").size(), 12u + DEMO_MOVEMENT_STEPS);

    // A file that cannot be created is reported.
    demo_recording_start();
    // The folder does not exist, so the file cannot be created; the report names the file and is
    // expected exactly once.
    EXPECT_EQ(demo_saving_stop_and_save("no_such_folder/demo.dat"), 0);
    EXPECT_EQ(lndtest::count_reports("demo_saving_stop_and_save: cant create file no_such_folder/demo.dat"), 1);
}

} // namespace
