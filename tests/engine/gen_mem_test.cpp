// Engine named allocations and the error.txt log with its close request.
#include "engine/gen_mem.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string DASHES(63, '-');

std::string block(const std::string& text) {
    return "* * * E R R O R ! * * *\n" + DASHES + "\n" + text + "\n" + DASHES + "\n";
}

int boxes = 0;
std::string last_box;
int count_box(const char* text, const char*, unsigned) {
    ++boxes;
    last_box = text;
    return 1;
}

class GenMemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wt_error_init(&alerts_);
        wt_list_init(&alerts_);
        wt_mem_init(&alerts_);
        wt_string_init(&alerts_);
        boxes = 0;
        wt_set_message_box_hook(count_box);
        wt_clear_close_requests();
        gen_mem_reset_run();
    }
    void TearDown() override {
        wt_set_message_box_hook(nullptr);
    }
    int alerts_ = 0;
    kwtest::TempDir dir_{"gen-mem"};
};

} // namespace

// The file already holds "old run" text, so the first report of a run has to truncate it rather
// than append.
TEST_F(GenMemTest, FirstReportOfARunTruncatesLaterOnesAppend) {
    { std::ofstream("error.txt") << "old run\n"; }
    gen_error("first %d", 1);
    EXPECT_EQ(read_file("error.txt"), block("Error: first 1"));
    // Each report makes one close request, so the counter follows the number of gen_error calls: 1
    // here, 2 after the second report.
    EXPECT_EQ(wt_close_requests(), 1);
    EXPECT_EQ(gen_error_reported(), 1);
    gen_error("second %s", "x");
    EXPECT_EQ(read_file("error.txt"), block("Error: first 1") + block("Error: second x"));
    EXPECT_EQ(wt_close_requests(), 2);

    gen_mem_reset_run(); // a new run replaces the log
    // The log line is capped: "Error: " is 7 characters, and 493 'z's bring the text to 500, so
    // the rest of the 600-character message is dropped.
    gen_error("%s", std::string(600, 'z').c_str());
    EXPECT_EQ(read_file("error.txt"), block("Error: " + std::string(493, 'z')));
}

TEST_F(GenMemTest, CloseRequestGoesThroughTheInstalledHook) {
    // The counter is static so the lambda can use it without a capture and still convert to the
    // plain function pointer the hook takes.
    static int real = 0;
    wt_set_close_request([] { ++real; });
    // A directory named error.txt makes opening the log fail, so the report is lost but the rest
    // of gen_error still runs.
    std::filesystem::create_directory("error.txt"); // the log cannot be opened
    gen_error("lost");
    EXPECT_EQ(real, 1); // the close request is made anyway
    // With a hook installed, the request goes to the hook, and the built-in counter stays at zero.
    EXPECT_EQ(wt_close_requests(), 0);
    wt_set_close_request(nullptr);
}

TEST_F(GenMemTest, NamedAllocationsAndBadFrees) {
    const auto total = wt_mem_total();
    void* p = gen_mem_alloc(100, "lnd_sort");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(wt_mem_name(p), "lnd_sort");
    // Block, its name, and the tracked copy of the name with its own name.
    EXPECT_EQ(wt_mem_total(), total + (100 + 12 + 9) + (18 + 12 + 9));
    gen_mem_free(p);
    EXPECT_EQ(wt_mem_total(), total);
    // A matching alloc and free writes nothing, so no log file is created.
    EXPECT_FALSE(std::filesystem::exists("error.txt"));

    // Freeing null is reported to the log only, and boxes is still 0 at the end of the test.
    gen_mem_free(nullptr);
    EXPECT_EQ(read_file("error.txt"), block("Error: Trying to free a NULL pointer"));

    // The block comes straight from wt_mem_alloc, so it has no entry in the gen_mem table.
    void* foreign = wt_mem_alloc(8);
    gen_mem_free(foreign); // reported, and still freed
    EXPECT_EQ(
        read_file("error.txt"),
        block("Error: Trying to free a NULL pointer") +
            block("Error: trying to free a pointer that was not allocated with wt_mem_alloc"));
    // The total returning to its start shows that the unregistered block was still freed after the
    // report.
    EXPECT_EQ(wt_mem_total(), total);
    EXPECT_EQ(boxes, 0);
}

TEST_F(GenMemTest, TableFullIsReportedButTheBlockReturned) {
    // Entries that are already live use up slots, so the loop allocates exactly enough to fill
    // GEN_MEM_SLOTS.
    const int live = gen_mem_live();
    std::vector<void*> blocks;
    for (int i = live; i < GEN_MEM_SLOTS; ++i)
        blocks.push_back(gen_mem_alloc(1, "b"));
    EXPECT_FALSE(std::filesystem::exists("error.txt"));
    // One allocation past the full table is reported but still returns a usable block.
    void* extra = gen_mem_alloc(1, "extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(read_file("error.txt"), block("Error: Cant handle more gen_memory pointers..."));
    for (void* b : blocks)
        gen_mem_free(b);
    gen_mem_free(extra); // not in the table: reported, still freed
    // The live count returning to its start shows that every table entry was released.
    EXPECT_EQ(gen_mem_live(), live);
}

TEST_F(GenMemTest, MessageGoesToABox) {
    // gen_message formats like printf and goes through the message-box hook, which count_box
    // records.
    gen_message("value %d", 42);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(last_box, "value 42");
}
